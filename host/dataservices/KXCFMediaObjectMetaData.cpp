#include "KXCFMediaObjectMetaData.h"
#include <cwchar>
#include <string>
#include "FileContentText.h"
#include "KXPropertyKeys.h"
#include "host/values/HostValues.h"
#include "support/ComException.h"
#include "support/HResult.h"

namespace {

size_t BstrLength(BSTR text) noexcept
{
    return text == nullptr ? 0 : ::SysStringLen(text);
}

} // namespace

HRESULT CKXCFMediaObjectMetaData::Create(IKXCFMediaObjectMetaData** result) noexcept
{
    RETURN_HR_IF_NULL(E_POINTER, result);
    *result = nullptr;
    Microsoft::WRL::ComPtr<CKXCFMediaObjectMetaData> object;
    RETURN_IF_FAILED(MakeObject(object));
    *result = object.Detach();
    return S_OK;
}

STDMETHODIMP CKXCFMediaObjectMetaData::GetProperties(IKXCFPropertyCollection** propertyCollection) noexcept
{
    RETURN_HR_IF_NULL(E_POINTER, propertyCollection);
    *propertyCollection = this;
    AddRef();
    return S_OK;
}

// An unset format name reads as the empty text.
STDMETHODIMP CKXCFMediaObjectMetaData::GetFormatName(BSTR* format) noexcept
{
    RETURN_HR_IF_NULL(E_POINTER, format);
    *format = nullptr;
    kx::SlimLockGuard guard(m_lock);
    RETURN_IF_FAILED(m_store.CopyFormatName(format));
    if (*format != nullptr) return S_OK;
    *format = ::SysAllocString(L"");
    RETURN_IF_NULL_ALLOC(*format);
    return S_OK;
}

STDMETHODIMP CKXCFMediaObjectMetaData::SetFormatName(BSTR format) noexcept
{
    return kx::GuardedCall([&]() -> HRESULT {
        kx::SlimLockGuard guard(m_lock);
        m_store.SetFormatName(format);
        return S_OK;
    });
}

STDMETHODIMP CKXCFMediaObjectMetaData::GetProperty(BSTR key, IKXValue** value) noexcept
{
    RETURN_HR_IF_NULL(E_POINTER, value);
    *value = nullptr;
    if (key != nullptr && std::wcscmp(key, kSearchPropertyFullText) == 0) return GetContentText(value);
    kx::SlimLockGuard guard(m_lock);
    return m_store.GetValue(key, BstrLength(key), value);
}

// The file is read without the lock: reading takes long, and the path does not change once set.
HRESULT CKXCFMediaObjectMetaData::GetContentText(IKXValue** value) noexcept
{
    const wchar_t* path = nullptr;
    {
        kx::SlimLockGuard guard(m_lock);
        path = m_contentPath.Get();
    }
    if (path == nullptr) return S_FALSE;
    std::wstring text;
    const HRESULT hr = ReadFileContentText(path, &text);
    if (hr != S_OK) return FAILED(hr) ? hr : S_FALSE;
    return MakeHostStringValue(text.c_str(), value);
}

STDMETHODIMP CKXCFMediaObjectMetaData::SetProperty(BSTR key, IKXValue* value) noexcept
{
    RETURN_HR_IF(E_INVALIDARG, BstrLength(key) == 0);
    return kx::GuardedCall([&]() -> HRESULT {
        kx::SlimLockGuard guard(m_lock);
        m_store.SetValue(key, value);
        return S_OK;
    });
}

STDMETHODIMP CKXCFMediaObjectMetaData::GetCount(long* count) noexcept
{
    RETURN_HR_IF_NULL(E_POINTER, count);
    kx::SlimLockGuard guard(m_lock);
    *count = static_cast<long>(m_store.Count());
    return S_OK;
}

STDMETHODIMP CKXCFMediaObjectMetaData::GetOwner(IKXCFMediaObjectMetaData** owner) noexcept
{
    RETURN_HR_IF_NULL(E_POINTER, owner);
    *owner = this;
    AddRef();
    return S_OK;
}

STDMETHODIMP CKXCFMediaObjectMetaData::GetKeyCount(long* count) noexcept
{
    return GetCount(count);
}

STDMETHODIMP CKXCFMediaObjectMetaData::GetKey(long index, BSTR* key) noexcept
{
    RETURN_HR_IF_NULL(E_POINTER, key);
    *key = nullptr;
    kx::SlimLockGuard guard(m_lock);
    RETURN_HR_IF(E_INVALIDARG, index < 0 || static_cast<size_t>(index) >= m_store.Count());
    return m_store.CopyKey(static_cast<size_t>(index), key);
}

HRESULT STDMETHODCALLTYPE CKXCFMediaObjectMetaData::StoreRecords(MetaDataPropertyRecords& records) noexcept
{
    return kx::GuardedCall([&]() -> HRESULT {
        kx::SlimLockGuard guard(m_lock);
        m_store.StoreRecords(records);
        return S_OK;
    });
}

HRESULT STDMETHODCALLTYPE CKXCFMediaObjectMetaData::SetContentPath(const wchar_t* path) noexcept
{
    RETURN_HR_IF_NULL(E_INVALIDARG, path);
    kx::SlimLockGuard guard(m_lock);
    // Set once: a reading of the text outside the lock holds the path.
    if (m_contentPath.Get() != nullptr) return S_OK;
    m_contentPath.Reset(::SysAllocString(path));
    RETURN_IF_NULL_ALLOC(m_contentPath.Get());
    return S_OK;
}
