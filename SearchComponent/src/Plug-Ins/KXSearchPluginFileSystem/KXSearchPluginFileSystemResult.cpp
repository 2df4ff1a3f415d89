#include "KXSearchPluginFileSystemResult.h"
#include <cwchar>
#include <new>
#include "KXSearchQueryResultDirectoryAccessor.h"
#include "support/ComException.h"
#include "support/HResult.h"
#include "TraceMessages.h"

using Microsoft::WRL::ComPtr;

void CResultText::Free() noexcept
{
    if (m_bits & kOwned) delete[] Get();
    m_bits = 0;
}

void CResultText::Borrow(const wchar_t* text) noexcept
{
    Free();
    m_bits = reinterpret_cast<uintptr_t>(text);
}

HRESULT CResultText::Replace(const wchar_t* text) noexcept
{
    if (text == Get()) return S_OK;
    Free();
    if (text == nullptr) return S_OK;
    const size_t length = std::wcslen(text);
    auto* copy = new (std::nothrow) wchar_t[length + 1];
    RETURN_IF_NULL_ALLOC(copy);
    std::wmemcpy(copy, text, length + 1);
    m_bits = reinterpret_cast<uintptr_t>(copy) | kOwned;
    return S_OK;
}

HRESULT CResultText::CopyTo(BSTR* out) const noexcept
{
    RETURN_HR_IF_NULL(E_POINTER, out);
    *out = nullptr;
    if (Get() == nullptr) return S_OK;
    *out = ::SysAllocStringLen(Get(), static_cast<UINT>(std::wcslen(Get())));
    RETURN_IF_NULL_ALLOC(*out);
    return S_OK;
}

CKXSearchPluginFileSystemResult::CKXSearchPluginFileSystemResult() noexcept
{
    m_sourceType.Borrow(kLocalFileSystemSourceType);
}

CKXSearchPluginFileSystemResult::~CKXSearchPluginFileSystemResult() = default;

STDMETHODIMP CKXSearchPluginFileSystemResult::GetName(BSTR* name) noexcept
{
    return m_name.CopyTo(name);
}

STDMETHODIMP CKXSearchPluginFileSystemResult::GetPath(BSTR* path) noexcept
{
    if (m_folder == nullptr) return m_path.CopyTo(path);
    return ComposedPath(path);
}

HRESULT CKXSearchPluginFileSystemResult::ComposedPath(BSTR* path) const noexcept
{
    RETURN_HR_IF_NULL(E_POINTER, path);
    const size_t nameLength = std::wcslen(m_name.Get());
    *path = ::SysAllocStringLen(nullptr, static_cast<UINT>(m_folder->size() + nameLength));
    RETURN_IF_NULL_ALLOC(*path);
    std::wmemcpy(*path, m_folder->data(), m_folder->size());
    std::wmemcpy(*path + m_folder->size(), m_name.Get(), nameLength);
    return S_OK;
}

// Both are copied up to their first NUL.
HRESULT CKXSearchPluginFileSystemResult::SetPathAndName(const wchar_t* path, const wchar_t* name) noexcept
{
    RETURN_IF_FAILED(m_name.Replace(name));
    if (path == nullptr || name == nullptr) return m_path.Replace(path);
    const size_t pathLength = std::wcslen(path);
    const size_t nameLength = std::wcslen(name);
    if (nameLength > pathLength || std::wcscmp(path + pathLength - nameLength, name) != 0) return m_path.Replace(path);
    return kx::GuardedCall([&] {
        m_folder = ShareFolder(path, pathLength - nameLength);
        return S_OK;
    });
}

STDMETHODIMP CKXSearchPluginFileSystemResult::GetSourceType(BSTR* sourceType) noexcept
{
    return m_sourceType.CopyTo(sourceType);
}

STDMETHODIMP CKXSearchPluginFileSystemResult::GetNumber(double* number) noexcept
{
    RETURN_HR_IF_NULL(E_POINTER, number);
    *number = m_number;
    return S_OK;
}

STDMETHODIMP CKXSearchPluginFileSystemResult::GetObject(VARIANT* object) noexcept
{
    RETURN_HR_IF_NULL(E_POINTER, object);
    // Out only: whatever it held before is not ours to release.
    object->vt = VT_EMPTY;
    return kx::GuardedCall([&]() -> HRESULT {
        if (m_uriAccessFactory == nullptr) {
            TraceStatement(kx::messages::GetObjectWithoutFactory);
            return E_FAIL;
        }
        kx::UniqueBstr path;
        RETURN_IF_FAILED(GetPath(path.Receive()));
        ComPtr<IKXSearchQueryResultDirectoryAccessor> accessor;
        RETURN_IF_FAILED(CreateDirectoryAccessor(m_uriAccessFactory.Get(), path.Get(), &accessor));
        RETURN_IF_FAILED(::VariantClear(object));
        object->vt = VT_UNKNOWN;
        object->punkVal = accessor.Detach();
        return S_OK;
    });
}

HRESULT CKXSearchPluginFileSystemResult::GetMetaData(IKXCFMediaObjectMetaData** metaData) noexcept
{
    RETURN_HR_IF_NULL(E_POINTER, metaData);
    *metaData = m_metaData.Get();
    if (*metaData != nullptr) (*metaData)->AddRef();
    return S_OK;
}

HRESULT CKXSearchPluginFileSystemResult::SetPath(const wchar_t* path) noexcept
{
    m_folder.reset();
    return m_path.Replace(path);
}

// A path made of folder and name keeps the old name: it becomes a path of its own first.
HRESULT CKXSearchPluginFileSystemResult::SetName(const wchar_t* name) noexcept
{
    if (name == m_name.Get()) return S_OK;
    if (m_folder != nullptr) {
        kx::UniqueBstr path;
        RETURN_IF_FAILED(ComposedPath(path.Receive()));
        RETURN_IF_FAILED(m_path.Replace(path.Get()));
        m_folder.reset();
    }
    return m_name.Replace(name);
}

HRESULT CKXSearchPluginFileSystemResult::SetSourceType(const wchar_t* sourceType) noexcept
{
    return m_sourceType.Replace(sourceType);
}

HRESULT CKXSearchPluginFileSystemResult::SetNumber(double number) noexcept
{
    m_number = number;
    return S_OK;
}

HRESULT CreateResult(IKXDSUriAccessFactory* uriAccessFactory, const wchar_t* path, const wchar_t* name,
                     IKXCFMediaObjectMetaData* metaData, IKXSearchQueryResult** result) noexcept
{
    RETURN_HR_IF_NULL(E_POINTER, result);
    *result = nullptr;
    return kx::GuardedCall([&]() -> HRESULT {
        if (uriAccessFactory == nullptr) TraceStatement(kx::messages::NoUriAccessFactory);
        ComPtr<CKXSearchPluginFileSystemResult> object;
        RETURN_IF_FAILED(MakeObject(object));
        object->m_uriAccessFactory = uriAccessFactory;
        RETURN_IF_FAILED(object->SetPathAndName(path, name));
        object->m_metaData = metaData;
        *result = static_cast<IKXSearchQueryResult*>(object.Detach());
        return S_OK;
    });
}
