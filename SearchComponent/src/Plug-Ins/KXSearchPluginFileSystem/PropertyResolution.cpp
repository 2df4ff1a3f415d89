// The evaluator's property callback: the file name from the path, every other
// property from the file's metadata, read at most once per entry when it succeeds.
#include "KXSearchPluginFileSystemHandle.h"
#include <cwchar>
#include "evaluation/AsciiCase.h"
#include "evaluation/ValueMakers.h"
#include "support/ComException.h"
#include "support/HResult.h"
#include "support/InlineBstr.h"
#include "TraceMessages.h"

using Microsoft::WRL::ComPtr;

namespace {

constexpr kx::InlineBstr<24> kStreamAccessor(kStreamAccessorKind);
// Room for any one name of a directory listing (255 units) with its NUL.
using FileNameBstr = kx::InlineBstr<MAX_PATH>;

// The last path component (name and extension) by the runtime's path rules:
// what follows the drive ("X:") and the last backslash or slash. A pointer
// into path, so nothing is copied.
const wchar_t* FileNameOf(const wchar_t* path) noexcept
{
    if (path == nullptr) return L"";
    const wchar_t* name = path[0] != L'\0' && path[1] == L':' ? path + 2 : path;
    for (const wchar_t* unit = name; *unit != L'\0'; ++unit) {
        if (*unit == L'\\' || *unit == L'/') name = unit + 1;
    }
    return name;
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
        if (EqualsIgnoringAsciiCase(name, kSearchPropertyFileName)) return ResolveFileName(*context, value);
        const bool haveDataServices = m_uriAccessFactory != nullptr && m_mediaObjectMetaDataFactory != nullptr &&
                                      m_metaDataFactoryRegistry != nullptr;
        if (context->metaData == nullptr && haveDataServices) RETURN_IF_FAILED(ExtractMetaData(*context));
        if (context->metaData == nullptr) return S_OK;
        return LookUpProperty(context->metaData.Get(), name, value);
    });
}

HRESULT CKXSearchPluginFileSystemHandle::ResolveFileName(const FileEvaluationContext& context, IKXValue** value)
{
    const wchar_t* fileName = context.name != nullptr ? context.name : FileNameOf(context.path.Get());
    const size_t length = context.name != nullptr ? ::SysStringLen(context.name) : std::wcslen(fileName);
    // The host's Set copies the text: a name that fits is handed over from the stack.
    if (length <= FileNameBstr::kMaxLength) {
        const FileNameBstr text(fileName, length);
        *value = MakeStringValueOfBstr(m_valueFactory.Get(), text.Get()).Detach();
        return S_OK;
    }
    kx::UniqueBstr text(::SysAllocStringLen(fileName, static_cast<UINT>(length)));
    RETURN_IF_NULL_ALLOC(text.Get());
    *value = MakeStringValueOfBstr(m_valueFactory.Get(), text.Get()).Detach();
    return S_OK;
}

// A file that cannot be opened as a stream leaves no metadata and no failure;
// making or filling the metadata object can fail. Either way the entry keeps
// no metadata, and the next property asked tries again.
HRESULT CKXSearchPluginFileSystemHandle::ExtractMetaData(FileEvaluationContext& context)
{
    HRESULT status = S_OK;
    kx::UniqueVariant accessor;
    ComPtr<IStream> stream;
    if (SUCCEEDED(m_uriAccessFactory->GetAccessor(context.path.Get(), kStreamAccessor.Get(), &accessor)) &&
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
    if (context.metaData == nullptr)
        TraceStatement(kx::messages::NoMetaData, static_cast<const wchar_t*>(context.path.Get()));
    return status;
}

HRESULT CKXSearchPluginFileSystemHandle::LookUpProperty(IKXCFMediaObjectMetaData* metaData, BSTR name, IKXValue** value)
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
