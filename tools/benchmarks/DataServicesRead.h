// The host's data services as the plug-in uses them, for the benchmark
// programs: a file opened as a stream of the URI access factory, a new
// metadata object, and ReadMetaData.
#pragma once
#include <windows.h>
#include <objbase.h>
#include <string>
#include <wrl/client.h>
#include "KXDataServices.h"
#include "support/HResult.h"
#include "support/UniqueResource.h"

struct DataServices
{
    Microsoft::WRL::ComPtr<IKXDSUriAccessFactory> uriAccess;
    Microsoft::WRL::ComPtr<IKXDSMetaDataFactoryRegistry> registry;
    Microsoft::WRL::ComPtr<IKXCFMediaObjectMetaDataFactory> factory;
};

inline HRESULT CreateDataServices(DataServices& services)
{
    RETURN_IF_FAILED(
        ::CoCreateInstance(CLSID_KXDSMetaDataFactoryRegistry, nullptr, CLSCTX_ALL, IID_PPV_ARGS(&services.registry)));
    RETURN_IF_FAILED(
        ::CoCreateInstance(CLSID_KXDSUriAccessFactory, nullptr, CLSCTX_ALL, IID_PPV_ARGS(&services.uriAccess)));
    return ::CoCreateInstance(CLSID_KXCFMediaObjectMetaDataFactory, nullptr, CLSCTX_ALL,
                              IID_PPV_ARGS(&services.factory));
}

// Null when the file cannot be opened.
inline Microsoft::WRL::ComPtr<IStream> OpenDataServicesStream(const DataServices& services, const std::wstring& path)
{
    const kx::UniqueBstr bstrPath(::SysAllocString(path.c_str()));
    const kx::UniqueBstr kind(::SysAllocString(kStreamAccessorKind));
    kx::UniqueVariant accessor;
    Microsoft::WRL::ComPtr<IStream> stream;
    if (FAILED(services.uriAccess->GetAccessor(bstrPath.Get(), kind.Get(), &accessor)) || accessor.vt != VT_UNKNOWN ||
        accessor.punkVal == nullptr || FAILED(accessor.punkVal->QueryInterface(IID_PPV_ARGS(&stream)))) {
        return nullptr;
    }
    return stream;
}

// A new metadata object filled from stream; null when that fails.
inline Microsoft::WRL::ComPtr<IKXCFMediaObjectMetaData> ReadDataServicesMetaData(const DataServices& services,
                                                                                 IStream* stream)
{
    Microsoft::WRL::ComPtr<IKXCFMediaObjectMetaData> metaData;
    if (FAILED(services.factory->CreateMetaData(&metaData)) ||
        FAILED(services.registry->ReadMetaData(0, stream, metaData.Get()))) {
        return nullptr;
    }
    return metaData;
}
