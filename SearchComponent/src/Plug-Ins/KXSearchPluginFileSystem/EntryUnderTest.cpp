#include "EntryUnderTest.h"
#include <cwchar>
#include "support/EmptyFileStream.h"
#include "EntryPaths.h"
#include "evaluation/AsciiCase.h"
#include "evaluation/ValueMakers.h"
#include "support/ComException.h"
#include "support/HResult.h"
#include "support/InlineBstr.h"
#include "TraceMessages.h"

using Microsoft::WRL::ComPtr;

namespace {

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

// The entry by its listed name and its folder: its path may spell it otherwise.
void TraceNotAsListed(const FileEvaluationContext& context, DWORD error)
{
    TraceStatement(kx::messages::EntryNotAsListed, static_cast<const wchar_t*>(context.name),
                   ShownFolder(context.listed->folderPrefix).c_str(), error);
}

// How the open of a stream that opens its file at its first read went; S_OK
// for any other stream.
HRESULT LateOpenOutcome(IStream* stream) noexcept
{
    ComPtr<IKXDSListedStream> listed;
    HRESULT opened = S_OK;
    if (stream == nullptr || FAILED(stream->QueryInterface(IID_PPV_ARGS(&listed))) ||
        FAILED(listed->GetOpenOutcome(&opened))) {
        return S_OK;
    }
    return opened;
}

} // namespace

HRESULT EntryUnderTest::ResolvePropertyValue(BSTR name, IKXValue** value) noexcept
{
    RETURN_HR_IF_NULL(E_POINTER, value);
    *value = nullptr;
    RETURN_HR_IF_NULL(E_POINTER, name);
    return kx::GuardedCall([&]() -> HRESULT {
        // No file is opened for the name.
        if (EqualsIgnoringAsciiCase(name, kSearchPropertyFileName)) return ResolveFileName(value);
        if (m_context.metaData == nullptr && m_reader.IsAvailable()) RETURN_IF_FAILED(ExtractMetaData());
        if (m_context.metaData == nullptr) return S_OK;
        return LookUpProperty(m_context.metaData.Get(), name, value);
    });
}

HRESULT EntryUnderTest::ResolveFileName(IKXValue** value)
{
    const FileEvaluationContext& context = m_context;
    const wchar_t* fileName = context.name != nullptr ? context.name : FileNameOf(context.path.Get());
    const size_t length = context.name != nullptr ? ::SysStringLen(context.name) : std::wcslen(fileName);
    // The host's Set copies the text: a name that fits is handed over from the stack.
    if (length <= FileNameBstr::kMaxLength) {
        const FileNameBstr text(fileName, length);
        *value = MakeStringValueOfBstr(m_valueFactory, text.Get()).Detach();
        return S_OK;
    }
    kx::UniqueBstr text(::SysAllocStringLen(fileName, static_cast<UINT>(length)));
    RETURN_IF_NULL_ALLOC(text.Get());
    *value = MakeStringValueOfBstr(m_valueFactory, text.Get()).Detach();
    return S_OK;
}

// A file that cannot be opened as a stream leaves no metadata and no failure;
// making or filling the metadata object can fail. Either way the entry keeps
// no metadata, and the next property asked tries again, unless the entry was
// named as one that cannot be read.
HRESULT EntryUnderTest::ExtractMetaData()
{
    FileEvaluationContext& context = m_context;
    if (context.named) return S_OK;
    HRESULT status = S_OK;
    ComPtr<IStream> stream;
    RETURN_IF_FAILED(OpenEntryStream(stream));
    if (stream != nullptr) status = m_reader.Read(stream.Get(), context.metaData);
    // A stream that opened its file at the first read: an open that failed
    // there is judged as one that failed before the read, whatever was read.
    const HRESULT lateOpen = LateOpenOutcome(stream.Get());
    stream.Reset();
    if (FAILED(lateOpen)) {
        context.metaData.Reset();
        NameFailedOpen(lateOpen);
        status = S_OK;
    }
    if (context.metaData == nullptr)
        TraceStatement(kx::messages::NoMetaData, static_cast<const wchar_t*>(context.path.Get()));
    return status;
}

// An entry listed empty is never opened (see EmptyFileStream.h), nor one
// whose name no reader reads. A path
// reached by the walk must lead to the file it listed: a folder on
// the way may have been swapped for a link since, or the entry renamed; a
// name Windows forbids, reached by its short name, may have had that short
// name taken by a real one. Each is named once and not read.
HRESULT EntryUnderTest::OpenEntryStream(ComPtr<IStream>& stream)
{
    FileEvaluationContext& context = m_context;
    const wchar_t* path = context.path.Get();
    // A folder has no stream: its metadata is missing.
    if (context.listed && context.listed->folder) return S_OK;
    if (context.listed && context.listed->size == 0) {
        return OpenEmptyFileStream(path, context.listed->lastWrite, &stream);
    }
    if (context.listed && !context.listed->reachable) {
        context.named = true;
        TraceStatement(kx::messages::EntryUnreachable, static_cast<const wchar_t*>(context.name),
                       ShownFolder(context.listed->folderPrefix).c_str());
        return S_OK;
    }
    // Nothing of a file no reader reads is read: its listing's size and time are its metadata.
    if (context.listed && context.name != nullptr && m_reader.NoReaderReads(context.name)) {
        return OpenUnreadFileStream(path, context.listed->size, context.listed->lastWrite, &stream);
    }
    // By its name in the folder listed where a name can spell it: what is read
    // is that folder's file whatever became of the folder's path.
    const bool inFolder = context.listed && context.listed->folderHandle != nullptr && context.name != nullptr &&
                          WindowsPathsCanHold({context.name, ::SysStringLen(context.name)});
    // Opened at its first read, and checked against the listing there: a
    // reader that needs none of its bytes opens nothing (see ExtractMetaData).
    if (inFolder && m_reader.OpensListedFiles()) {
        const ListedFile& listed = *context.listed;
        const KXDSListedFile asListed{listed.fileId, listed.size, listed.lastWrite, listed.changeTime};
        NameFailedOpen(
            m_reader.OpenListedFile(listed.folderHandle, context.name, context.path.Get(), asListed, stream));
        return S_OK;
    }
    const HRESULT opened =
        inFolder ? m_reader.OpenStreamInFolder(context.listed->folderHandle, context.name, context.path.Get(), stream)
                 : m_reader.OpenStream(context.path.Get(), stream);
    if (!context.listed) return S_OK;
    NameFailedOpen(opened);
    // A file system without file ids (0) leaves the listing's word; so does a
    // stream that cannot say what it has open.
    ComPtr<IKXDSOpenedFile> file;
    LONGLONG fileId = 0;
    if (stream == nullptr || context.listed->fileId == 0 || FAILED(stream.As(&file)) ||
        FAILED(file->GetFileId(&fileId)) || fileId == context.listed->fileId) {
        return S_OK;
    }
    stream.Reset();
    NameFailedOpen(KXDS_E_NOTASLISTED);
    return S_OK;
}

// A path that leads to no file now, or to another file than the one listed,
// is named once and not tried again; any other failed open leaves the entry
// without metadata, to be tried again.
void EntryUnderTest::NameFailedOpen(HRESULT opened)
{
    const bool gone =
        opened == HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND) || opened == HRESULT_FROM_WIN32(ERROR_PATH_NOT_FOUND);
    if (!gone && opened != KXDS_E_NOTASLISTED) return;
    m_context.named = true;
    TraceNotAsListed(m_context, gone ? static_cast<DWORD>(HRESULT_CODE(opened)) : ERROR_FILE_INVALID);
}

HRESULT EntryUnderTest::LookUpProperty(IKXCFMediaObjectMetaData* metaData, BSTR name, IKXValue** value)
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
