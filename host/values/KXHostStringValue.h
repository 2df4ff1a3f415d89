// The host's String value: a stored text (null allowed) behind IKXValue and
// IKXStringValue. Set keeps a short text in the object itself: values are
// made and dropped by the thousand (one or two per tested file), and Set must
// copy what it is given anyway.
#pragma once
#include <windows.h>
#include "KXValues.h"
#include "support/SlimLock.h"
#include "support/UniqueResource.h"
#include "support/com/ComObject.h"

class CKXHostStringValue : public CComObjectRootEx<CComMultiThreadModelNoCS>, public IKXStringValue
{
public:
    BEGIN_COM_MAP(CKXHostStringValue)
        COM_INTERFACE_ENTRY_IID(IID_IKXValue, IKXStringValue)
        COM_INTERFACE_ENTRY(IKXStringValue)
    END_COM_MAP()

    using Interface = IKXStringValue;

    virtual ~CKXHostStringValue() = default;

    // A new value that takes over text (which stays null while unset).
    static HRESULT Create(kx::UniqueBstr text, bool isSet, IKXStringValue** result) noexcept;

    STDMETHOD(GetValueType)(IKXValueType** type) noexcept override;
    STDMETHOD(ToText)(BSTR* text) noexcept override;
    STDMETHOD(IsSet)(VARIANT_BOOL* isSet) noexcept override;
    STDMETHOD(Clear)() noexcept override;
    STDMETHOD(Clone)(IKXValue** copy) noexcept override;
    STDMETHOD(Get)(BSTR* value) noexcept override;
    STDMETHOD(Set)(BSTR value) noexcept override;

private:
    // A copy of the stored text under the object lock, so that a concurrent Set
    // never frees the string being copied.
    HRESULT CopyStored(BSTR* copy, bool* isSet) noexcept;

    static constexpr UINT kShortCapacity = 64;

    kx::SlimLock m_lock;
    kx::UniqueBstr m_value; // the text unless it is short
    bool m_isShort = false;
    UINT m_shortLength = 0;
    wchar_t m_short[kShortCapacity];
    bool m_isSet = false;
};
