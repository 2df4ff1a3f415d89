#include "TestDataServices.h"
#include <map>
#include <mutex>
#include <wrl/client.h>
#include "KXDataServices.h"
#include "KXTraceLogger.h"
#include "host/dataservices/KXDSUriAccessFactory.h"
#include "host/server/HostClassTable.h"
#include "host/server/HostRegistration.h"
#include "host/values/HostValues.h"
#include "support/HResult.h"
#include "support/com/ComObject.h"

using Microsoft::WRL::ComPtr;

namespace kx::test {

using PropertyMap = std::map<std::wstring, std::wstring>;

struct TestDataServices::State
{
    mutable std::mutex lock;
    std::map<std::wstring, PropertyMap> properties;
    std::map<std::wstring, HRESULT> readFailures;
    std::map<std::wstring, HRESULT> openFailures;
    std::map<std::wstring, long> opens;
    std::map<std::wstring, long> reads;
};

namespace {

TestDataServices::State* g_state = nullptr;

std::wstring LastComponent(const wchar_t* path)
{
    if (path == nullptr) return std::wstring();
    const std::wstring text(path);
    const size_t slash = text.find_last_of(L"\\/");
    return slash == std::wstring::npos ? text : text.substr(slash + 1);
}

class TestMetaData;

class TestPropertyCollection : public CComObjectRootEx<CComMultiThreadModel>, public IKXCFPropertyCollection
{
public:
    BEGIN_COM_MAP(TestPropertyCollection)
        COM_INTERFACE_ENTRY(IKXCFPropertyCollection)
    END_COM_MAP()
    virtual ~TestPropertyCollection() = default;

    void Initialize(IKXCFMediaObjectMetaData* owner, const PropertyMap& properties)
    {
        m_owner = owner;
        m_properties = properties;
    }

    STDMETHOD(GetProperty)(BSTR key, IKXValue** value) noexcept override
    {
        RETURN_HR_IF_NULL(E_POINTER, value);
        *value = nullptr;
        const auto found = key == nullptr ? m_properties.end() : m_properties.find(key);
        if (found == m_properties.end()) return S_OK;
        return MakeHostStringValue(found->second.c_str(), value);
    }
    STDMETHOD(SetProperty)(BSTR, IKXValue*) noexcept override { return E_NOTIMPL; }
    STDMETHOD(GetCount)(long* count) noexcept override
    {
        RETURN_HR_IF_NULL(E_POINTER, count);
        *count = static_cast<long>(m_properties.size());
        return S_OK;
    }
    STDMETHOD(GetOwner)(IKXCFMediaObjectMetaData** owner) noexcept override
    {
        RETURN_HR_IF_NULL(E_POINTER, owner);
        return m_owner.CopyTo(owner);
    }

    ComPtr<IKXCFMediaObjectMetaData> m_owner;
    PropertyMap m_properties;
};

class TestMetaData : public CComObjectRootEx<CComMultiThreadModel>, public IKXCFMediaObjectMetaData
{
public:
    BEGIN_COM_MAP(TestMetaData)
        COM_INTERFACE_ENTRY(IKXCFMediaObjectMetaData)
    END_COM_MAP()
    virtual ~TestMetaData() = default;

    STDMETHOD(GetProperties)(IKXCFPropertyCollection** collection) noexcept override
    {
        RETURN_HR_IF_NULL(E_POINTER, collection);
        *collection = nullptr;
        return MakeObjectFor<TestPropertyCollection>(IID_PPV_ARGS(collection), this, m_properties);
    }
    STDMETHOD(GetFormatName)(BSTR* format) noexcept override
    {
        RETURN_HR_IF_NULL(E_POINTER, format);
        *format = nullptr;
        return S_OK;
    }
    STDMETHOD(SetFormatName)(BSTR) noexcept override { return S_OK; }

    PropertyMap m_properties;
};

class TestMetaDataFactory : public CComObjectRootEx<CComMultiThreadModel>, public IKXCFMediaObjectMetaDataFactory
{
public:
    BEGIN_COM_MAP(TestMetaDataFactory)
        COM_INTERFACE_ENTRY(IKXCFMediaObjectMetaDataFactory)
    END_COM_MAP()
    virtual ~TestMetaDataFactory() = default;

    STDMETHOD(CreateMetaData)(IKXCFMediaObjectMetaData** metaData) noexcept override
    {
        return MakeObjectFor<TestMetaData>(IID_PPV_ARGS(metaData));
    }
};

class TestMetaDataRegistry : public CComObjectRootEx<CComMultiThreadModel>, public IKXDSMetaDataFactoryRegistry
{
public:
    BEGIN_COM_MAP(TestMetaDataRegistry)
        COM_INTERFACE_ENTRY(IKXDSMetaDataFactoryRegistry)
    END_COM_MAP()
    virtual ~TestMetaDataRegistry() = default;

    STDMETHOD(GetFormatCount)(long*) noexcept override { return E_NOTIMPL; }
    STDMETHOD(GetFormatName)(long, BSTR*) noexcept override { return E_NOTIMPL; }
    STDMETHOD(CanRead)(BSTR, VARIANT_BOOL*) noexcept override { return E_NOTIMPL; }
    STDMETHOD(GetReadCount)(long*) noexcept override { return E_NOTIMPL; }
    STDMETHOD(ReadMetaData)(long, IStream* stream, IKXCFMediaObjectMetaData* metaData) noexcept override
    {
        RETURN_HR_IF(E_POINTER, stream == nullptr || metaData == nullptr);
        STATSTG stat{};
        RETURN_IF_FAILED(stream->Stat(&stat, STATFLAG_DEFAULT));
        const std::wstring fileName = LastComponent(stat.pwcsName);
        ::CoTaskMemFree(stat.pwcsName);
        std::lock_guard<std::mutex> guard(g_state->lock);
        ++g_state->reads[fileName];
        const auto failure = g_state->readFailures.find(fileName);
        if (failure != g_state->readFailures.end()) return failure->second;
        static_cast<TestMetaData*>(metaData)->m_properties = g_state->properties[fileName];
        return S_OK;
    }
};

class CountingUriAccessFactory : public CComObjectRootEx<CComMultiThreadModel>, public IKXDSUriAccessFactory
{
public:
    BEGIN_COM_MAP(CountingUriAccessFactory)
        COM_INTERFACE_ENTRY(IKXDSUriAccessFactory)
    END_COM_MAP()
    virtual ~CountingUriAccessFactory() = default;

    STDMETHOD(GetAccessor)(BSTR path, BSTR kind, VARIANT* accessor) noexcept override
    {
        const std::wstring fileName = LastComponent(path);
        {
            std::lock_guard<std::mutex> guard(g_state->lock);
            ++g_state->opens[fileName];
            const auto failure = g_state->openFailures.find(fileName);
            if (failure != g_state->openFailures.end()) {
                if (accessor != nullptr) ::VariantInit(accessor);
                return failure->second;
            }
        }
        ComPtr<IKXDSUriAccessFactory> real;
        RETURN_IF_FAILED(CreateUriAccessFactory(nullptr, IID_PPV_ARGS(&real)));
        return real->GetAccessor(path, kind, accessor);
    }
};

template <class T>
HRESULT WINAPI CreateTestComponent(IUnknown* outer, REFIID iid, void** ppv) noexcept
{
    if (ppv == nullptr) return E_POINTER;
    *ppv = nullptr;
    if (outer != nullptr) return CLASS_E_NOAGGREGATION;
    return MakeObjectFor<T>(iid, ppv);
}

bool IsReplacedHostClass(const CLSID& clsid) noexcept
{
    return ::IsEqualCLSID(clsid, CLSID_KXTraceLogger) || ::IsEqualCLSID(clsid, CLSID_KXCFMediaObjectMetaDataFactory) ||
           ::IsEqualCLSID(clsid, CLSID_KXDSMetaDataFactoryRegistry) ||
           ::IsEqualCLSID(clsid, CLSID_KXDSUriAccessFactory);
}

} // namespace

TestDataServices::TestDataServices()
{
    g_state = new State();
}

TestDataServices::~TestDataServices()
{
    delete g_state;
    g_state = nullptr;
}

HRESULT TestDataServices::RegisterWithHost(HostClassObjectRegistration& registration) noexcept
{
    for (const HostClassEntry* entry = GetHostClassTable(); entry->clsid != nullptr; ++entry) {
        if (IsReplacedHostClass(*entry->clsid)) continue;
        RETURN_IF_FAILED(registration.RegisterClassObject(*entry->clsid, entry->create));
    }
    RETURN_IF_FAILED(registration.RegisterClassObject(CLSID_KXCFMediaObjectMetaDataFactory,
                                                      CreateTestComponent<TestMetaDataFactory>));
    RETURN_IF_FAILED(
        registration.RegisterClassObject(CLSID_KXDSMetaDataFactoryRegistry, CreateTestComponent<TestMetaDataRegistry>));
    return registration.RegisterClassObject(CLSID_KXDSUriAccessFactory, CreateTestComponent<CountingUriAccessFactory>);
}

void TestDataServices::SetProperty(const std::wstring& fileName, const std::wstring& key, const std::wstring& value)
{
    std::lock_guard<std::mutex> guard(g_state->lock);
    g_state->properties[fileName][key] = value;
}

void TestDataServices::FailReadFor(const std::wstring& fileName, HRESULT hr)
{
    std::lock_guard<std::mutex> guard(g_state->lock);
    g_state->readFailures[fileName] = hr;
}

void TestDataServices::FailOpenFor(const std::wstring& fileName, HRESULT hr)
{
    std::lock_guard<std::mutex> guard(g_state->lock);
    g_state->openFailures[fileName] = hr;
}

long TestDataServices::Opens(const std::wstring& fileName) const
{
    std::lock_guard<std::mutex> guard(g_state->lock);
    const auto found = g_state->opens.find(fileName);
    return found == g_state->opens.end() ? 0 : found->second;
}

long TestDataServices::Reads(const std::wstring& fileName) const
{
    std::lock_guard<std::mutex> guard(g_state->lock);
    const auto found = g_state->reads.find(fileName);
    return found == g_state->reads.end() ? 0 : found->second;
}

long TestDataServices::TotalOpens() const
{
    std::lock_guard<std::mutex> guard(g_state->lock);
    long total = 0;
    for (const auto& entry : g_state->opens) total += entry.second;
    return total;
}

void TestDataServices::ResetCounts()
{
    std::lock_guard<std::mutex> guard(g_state->lock);
    g_state->opens.clear();
    g_state->reads.clear();
}

} // namespace kx::test
