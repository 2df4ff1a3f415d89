// Source information: a builder that a search source fills, and the
// read-only snapshot it hands to the engine (a new one on every GetInfo).
#pragma once
#include <windows.h>
#include "KXSearchQuery.h"
#include "support/UniqueResource.h"
#include "support/com/ComObject.h"

struct SourceInfoTexts
{
    kx::UniqueBstr name;
    kx::UniqueBstr description;
    kx::UniqueBstr sourceType;
};

class CKXSearchSourceInfo : public CComObjectRootEx<CComMultiThreadModel>, public IKXSearchSourceInfo
{
public:
    BEGIN_COM_MAP(CKXSearchSourceInfo)
        COM_INTERFACE_ENTRY(IKXSearchSourceInfo)
    END_COM_MAP()

    virtual ~CKXSearchSourceInfo() = default;
    // Takes copies; E_OUTOFMEMORY when one cannot be made.
    HRESULT Initialize(const SourceInfoTexts& texts) noexcept;

    STDMETHOD(GetSourceType)(BSTR* sourceType) noexcept override;
    STDMETHOD(GetName)(BSTR* name) noexcept override;
    STDMETHOD(GetDescription)(BSTR* description) noexcept override;

private:
    SourceInfoTexts m_texts;
};

class CKXSearchSourceInfoBuilder : public CComObjectRootEx<CComMultiThreadModel>,
                                   public CComCoClass<CKXSearchSourceInfoBuilder, &CLSID_KXSearchSourceInfo>,
                                   public IKXSearchSourceInfoBuilder
{
public:
    BEGIN_COM_MAP(CKXSearchSourceInfoBuilder)
        COM_INTERFACE_ENTRY(IKXSearchSourceInfoBuilder)
    END_COM_MAP()

    virtual ~CKXSearchSourceInfoBuilder() = default;

    // A null text clears the field; texts are copied with their counted length.
    STDMETHOD(SetName)(BSTR name) noexcept override;
    STDMETHOD(SetDescription)(BSTR description) noexcept override;
    STDMETHOD(GetName)(BSTR* name) noexcept override;
    STDMETHOD(GetDescription)(BSTR* description) noexcept override;
    STDMETHOD(GetSourceType)(BSTR* sourceType) noexcept override;
    STDMETHOD(SetSourceType)(BSTR sourceType) noexcept override;
    STDMETHOD(Reset)() noexcept override;
    // Complete once a non-empty source type is set.
    STDMETHOD(IsComplete)(VARIANT_BOOL* complete) noexcept override;
    // A new snapshot of the present texts.
    STDMETHOD(GetInfo)(IKXSearchSourceInfo** info) noexcept override;

private:
    HRESULT Store(kx::UniqueBstr& field, BSTR text) noexcept;
    HRESULT Read(const kx::UniqueBstr& field, BSTR* text) noexcept;

    SourceInfoTexts m_texts;
};
