// The evaluator's property callback: the file name from the path, every other
// property from the file's metadata, read at most once per entry when it succeeds.
#include "KXSearchPluginFileSystemHandle.h"
#include <cstdlib>
#include <vector>
#include "evaluation/AsciiCase.h"
#include "evaluation/ValueMakers.h"
#include "support/ComException.h"
#include "support/HResult.h"
#include "support/TraceLog.h"

using Microsoft::WRL::ComPtr;

namespace {

constexpr const wchar_t* kFileNameProperty = L"KXSEARCH.Property.FileName";
constexpr const wchar_t* kStreamAccessorKind = L"KXDS.Accessor.Stream";

// The last path component (name and extension) by the runtime's path rules.
// Every part gets room for the whole path, so no path is too long to split.
std::wstring FileNameOf(const wchar_t* path)
{
    if (path == nullptr) return std::wstring();
    const size_t room = std::char_traits<wchar_t>::length(path) + 1;
    std::vector<wchar_t> parts(room * 4);
    wchar_t* drive = parts.data();
    wchar_t* directory = drive + room;
    wchar_t* name = directory + room;
    wchar_t* extension = name + room;
    if (_wsplitpath_s(path, drive, room, directory, room, name, room, extension, room) != 0) return std::wstring();
    return std::wstring(name) + extension;
}

} // namespace

HRESULT CKXSearchPluginFileSystemHandle::ResolvePropertyValue(BSTR name, FileEvaluationContext* context,
                                                              IKXValue** value) noexcept
{
    RETURN_HR_IF_NULL(E_POINTER, value);
    *value = nullptr;
    RETURN_HR_IF(E_POINTER, name == nullptr || context == nullptr);
    return kx::GuardedCall([&]() -> HRESULT {
        // No file is opened for the name.
        if (EqualsIgnoringAsciiCase(name, kFileNameProperty)) return ResolveFileName(context->path.Get(), value);
        const bool haveDataServices = m_uriAccessFactory != nullptr && m_mediaObjectMetaDataFactory != nullptr &&
                                      m_metaDataFactoryRegistry != nullptr;
        if (context->metaData == nullptr && haveDataServices) RETURN_IF_FAILED(ExtractMetaData(*context));
        if (context->metaData == nullptr) return S_OK;
        return LookUpProperty(context->metaData.Get(), name, value);
    });
}

HRESULT CKXSearchPluginFileSystemHandle::ResolveFileName(const wchar_t* path, IKXValue** value)
{
    const std::wstring fileName = FileNameOf(path);
    kx::UniqueBstr text(::SysAllocStringLen(fileName.data(), static_cast<UINT>(fileName.size())));
    RETURN_IF_NULL_ALLOC(text.Get());
    *value = MakeStringValue(m_valueFactory.Get(), text.Get()).Detach();
    return S_OK;
}

// A file that cannot be opened as a stream leaves no metadata and no failure;
// making or filling the metadata object can fail. Either way the entry keeps
// no metadata, and the next property asked tries again.
HRESULT CKXSearchPluginFileSystemHandle::ExtractMetaData(FileEvaluationContext& context)
{
    HRESULT status = S_OK;
    kx::UniqueBstr kind(::SysAllocString(kStreamAccessorKind));
    RETURN_IF_NULL_ALLOC(kind.Get());
    kx::UniqueVariant accessor;
    ComPtr<IStream> stream;
    if (SUCCEEDED(m_uriAccessFactory->GetAccessor(context.path.Get(), kind.Get(), &accessor)) &&
        accessor.vt == VT_UNKNOWN && accessor.punkVal != nullptr) {
        accessor.punkVal->QueryInterface(IID_PPV_ARGS(&stream));
    }
    if (stream != nullptr) {
        ComPtr<IKXCFMediaObjectMetaData> metaData;
        status = m_mediaObjectMetaDataFactory->CreateMetaData(&metaData);
        if (SUCCEEDED(status)) status = m_metaDataFactoryRegistry->ReadMetaData(0, stream.Get(), metaData.Get());
        if (SUCCEEDED(status)) context.metaData = metaData;
    }
    stream.Reset();
    accessor.Clear();
    if (context.metaData == nullptr) TraceStatement(kx::messages::NoMetaData, static_cast<const wchar_t*>(context.path.Get()));
    return status;
}

HRESULT CKXSearchPluginFileSystemHandle::LookUpProperty(IKXCFMediaObjectMetaData* metaData, BSTR name,
                                                        IKXValue** value)
{
    ComPtr<IKXCFPropertyCollection> collection;
    RETURN_IF_FAILED(metaData->GetProperties(&collection));
    if (collection == nullptr) return S_OK;
    // Collections are asked for their owner and their keys before each lookup;
    // the answers are not used.
    ComPtr<IKXCFMediaObjectMetaData> owner;
    collection->GetOwner(&owner);
    ComPtr<IKXCFPropertyKeys> keys;
    collection->QueryInterface(IID_PPV_ARGS(&keys));
    kx::UniqueBstr key(::SysAllocStringLen(name, ::SysStringLen(name)));
    RETURN_IF_NULL_ALLOC(key.Get());
    collection->GetProperty(key.Get(), value);
    return S_OK;
}
