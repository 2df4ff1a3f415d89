#include "KXDSMetaDataFactoryRegistry.h"
#include <memory>
#include <optional>
#include <string>
#include <wrl/client.h>
#include "BlockReadStream.h"
#include "DataServicesTrace.h"
#include "DocumentFormatReaders.h"
#include "KXDataServicesErrors.h"
#include "KXPropertyTable.h"
#include "KXCFMediaObjectMetaData.h"
#include "MediaFormatReaders.h"
#include "MetaDataPropertyReader.h"
#include "NamesNoReaderReads.h"
#include "PathName.h"
#include "StreamByteSource.h"
#include "TagLibStreamAdapter.h"
#include "ThreadBlockCache.h"
#include "support/ComException.h"
#include "support/HResult.h"
#include "support/UniqueResource.h"

using Microsoft::WRL::ComPtr;

namespace {

// A file gives each stored key at most once.
constexpr size_t kMostRecordsPerFile = StoredKeyCount();

// What the stream's Stat reports: the name (often a full path; empty when it
// has none), the size and the last-write time. known is false when Stat fails.
struct StreamFacts
{
    bool known = false;
    std::wstring name;
    ULONGLONG size = 0;
    FILETIME modified{};
};

StreamFacts StatStream(IStream* stream)
{
    StreamFacts facts;
    STATSTG stat{};
    if (FAILED(stream->Stat(&stat, STATFLAG_DEFAULT))) return facts;
    const kx::UniqueCoTaskMemPtr<wchar_t> name(stat.pwcsName);
    facts.known = true;
    if (name) facts.name = name.Get();
    facts.size = stat.cbSize.QuadPart;
    facts.modified = stat.mtime;
    return facts;
}

// A metadata object of this module takes the records as they are; any other
// gets a host value for each through its property collection.
HRESULT StoreRecords(IKXCFMediaObjectMetaData* metaData, MetaDataPropertyRecords& records)
{
    ComPtr<IKXMetaDataRecordSink> sink;
    if (SUCCEEDED(metaData->QueryInterface(IID_PPV_ARGS(&sink)))) return sink->StoreRecords(records);

    ComPtr<IKXCFPropertyCollection> properties;
    RETURN_IF_FAILED(metaData->GetProperties(&properties));
    RETURN_HR_IF_NULL(E_POINTER, properties.Get());
    for (const MetaDataPropertyRecord& record : records) {
        ComPtr<IKXValue> value;
        RETURN_IF_FAILED(MakeMetaDataPropertyValue(record, &value));
        kx::UniqueBstr key(::SysAllocString(record.key));
        RETURN_IF_NULL_ALLOC(key.Get());
        RETURN_IF_FAILED(properties->SetProperty(key.Get(), value.Get()));
    }
    return S_OK;
}

// Only a metadata object of this module answers the full-text property.
HRESULT KeepContentPath(IKXCFMediaObjectMetaData* metaData, const std::wstring& path)
{
    ComPtr<IKXMetaDataRecordSink> sink;
    if (FAILED(metaData->QueryInterface(IID_PPV_ARGS(&sink)))) return S_OK;
    return sink->SetContentPath(path.c_str());
}

// The media formats' names, then the documents'.
const wchar_t* FormatNameAt(size_t index) noexcept
{
    if (index < MediaFormatCount()) return GetMediaFormat(index).name;
    return GetDocumentFormat(index - MediaFormatCount()).name;
}

// What one reader made of the stream: the records of its properties and the
// format's name, null when no reader took it.
struct ReadOutcome
{
    const wchar_t* formatName = nullptr;
    HRESULT readFailure = S_OK;
};

ReadOutcome ReadDocument(const DocumentFormat& format, IStream* stream, const StreamFacts& facts,
                         const wchar_t* fileName, MetaDataPropertyRecords& records)
{
    StreamByteSource source(stream, facts.size);
    BudgetedByteSource budgeted(source, kDocumentReadBudget);
    DocumentFields fields;
    const DocumentRead read = format.read(budgeted, fields);
    if (FAILED(source.ReadFailure())) return ReadOutcome{nullptr, source.ReadFailure()};
    if (read == DocumentRead::PasswordRequired) TraceDocumentLocked(facts.name.c_str());
    if (read != DocumentRead::Read) return ReadOutcome{};
    ReadDocumentProperties(fields, fileName, records);
    return ReadOutcome{format.name};
}

ReadOutcome ReadMedia(IStream* stream, const StreamFacts& facts, const std::wstring& fileName,
                      MetaDataPropertyRecords& records)
{
    // Nothing of a file no reader reads is read (its stream may not even be open).
    if (NoReaderReadsName(fileName.c_str())) return ReadOutcome{};
    const std::optional<ULONGLONG> size = facts.known ? std::optional<ULONGLONG>(facts.size) : std::nullopt;
    TagLibStreamAdapter adapter(stream, fileName, size);
    const OpenedMediaFile opened = OpenMediaFile(adapter, fileName.c_str());
    // A stopped search, or a file that fails mid-way: what was read is not trusted.
    if (FAILED(adapter.ReadFailure())) return ReadOutcome{nullptr, adapter.ReadFailure()};
    // A length that cannot be read costs the length, not the file.
    const LengthLoss lengthLoss = LengthLossOf(opened, adapter);
    if (lengthLoss != LengthLoss::None) TraceLengthNotRead(facts.name.c_str(), lengthLoss);
    if (!opened.file) return ReadOutcome{};
    ReadMediaProperties(MediaTags(opened), opened.file->audioProperties(), lengthLoss == LengthLoss::None,
                        fileName.empty() ? nullptr : fileName.c_str(), records);
    return ReadOutcome{opened.format->name};
}

// The records of one read, with the format's record and the file's size and
// time after the reader's (document: the format its name gives, null for media);
// KXDS_E_UNREADABLEMEDIA when there is nothing to store.
HRESULT ReadRecords(IStream* stream, const StreamFacts& facts, const std::wstring& fileName,
                    const DocumentFormat* document, MetaDataPropertyRecords& records, ReadOutcome& outcome)
{
    ComPtr<IStream> blocks;
    RETURN_IF_FAILED(OpenBlockReadStream(stream, &blocks));
    outcome = document != nullptr
                  ? ReadDocument(*document, blocks.Get(), facts, fileName.empty() ? nullptr : fileName.c_str(), records)
                  : ReadMedia(blocks.Get(), facts, fileName, records);
    RETURN_IF_FAILED(outcome.readFailure);
    // The format the content was read as, whichever reader took it.
    if (outcome.formatName != nullptr) {
        records.push_back(
            {kMetaDataKey<kMetaDataFormat>, MetaDataPropertyRecord::Kind::String, std::wstring(outcome.formatName), 0});
    }
    if (facts.known) ReadFileProperties(facts.size, facts.modified, records);
    RETURN_HR_IF(KXDS_E_UNREADABLEMEDIA, records.empty() && outcome.formatName == nullptr);
    return S_OK;
}

#ifdef KX_KEEPS_METADATA_CACHE
// The cache's key of a stream that answers IKXDSListedStream; none for any
// other stream, for a file of which nothing would be read, and for a listing
// without a change time (a file system that keeps none would hide a tag edit
// that restored the write time).
std::optional<MetaDataCacheKey> CacheKeyOf(IStream* stream, const StreamFacts& facts, const std::wstring& fileName)
{
    ComPtr<IKXDSListedStream> listed;
    if (!facts.known || facts.name.empty() || NoReaderReadsName(fileName.c_str()) ||
        FAILED(stream->QueryInterface(IID_PPV_ARGS(&listed)))) {
        return std::nullopt;
    }
    MetaDataCacheKey key{facts.name, {}, ReadersIdentity()};
    if (FAILED(listed->GetListedFile(&key.listed)) || FileTimeTicks(key.listed.changeTime) == 0) return std::nullopt;
    return key;
}

// Whether what was read is the file listed (a read that opened nothing is).
bool ReadAsListed(IStream* stream)
{
    ComPtr<IKXDSListedStream> listed;
    HRESULT opened = E_FAIL;
    return SUCCEEDED(stream->QueryInterface(IID_PPV_ARGS(&listed))) && SUCCEEDED(listed->GetOpenOutcome(&opened)) &&
           opened == S_OK;
}

// The reader's own constant for a format's name; null for a name no reader has now.
const wchar_t* KnownFormatName(const std::wstring& name) noexcept
{
    for (size_t i = 0; i < MediaFormatCount() + DocumentFormatCount(); ++i) {
        if (name == FormatNameAt(i)) return FormatNameAt(i);
    }
    return nullptr;
}

// The records from the cache, or from a read that the cache then keeps,
// unless the read traced a warning: that must come again next time.
HRESULT ReadThroughCache(MetaDataCache& cache, IStream* stream, const StreamFacts& facts, const std::wstring& fileName,
                         const DocumentFormat* document, MetaDataPropertyRecords& records, ReadOutcome& outcome)
{
    const std::optional<MetaDataCacheKey> key = cache.InUse() ? CacheKeyOf(stream, facts, fileName) : std::nullopt;
    if (!key) return ReadRecords(stream, facts, fileName, document, records, outcome);
    std::wstring formatName;
    bool hasFormatName = false;
    if (cache.Find(*key, records, formatName, hasFormatName)) {
        outcome = ReadOutcome{hasFormatName ? KnownFormatName(formatName) : nullptr};
        if (!hasFormatName || outcome.formatName != nullptr) return S_OK;
        records.clear();
    }
    const unsigned traces = DataServicesTracesOnThread();
    RETURN_IF_FAILED(ReadRecords(stream, facts, fileName, document, records, outcome));
    if (DataServicesTracesOnThread() == traces && ReadAsListed(stream)) cache.Keep(*key, records, outcome.formatName);
    return S_OK;
}
#endif

} // namespace

STDMETHODIMP CKXDSMetaDataFactoryRegistry::GetFormatCount(long* count) noexcept
{
    RETURN_HR_IF_NULL(E_POINTER, count);
    *count = static_cast<long>(MediaFormatCount() + DocumentFormatCount());
    return S_OK;
}

STDMETHODIMP CKXDSMetaDataFactoryRegistry::GetFormatName(long index, BSTR* name) noexcept
{
    RETURN_HR_IF_NULL(E_POINTER, name);
    *name = nullptr;
    RETURN_HR_IF(E_INVALIDARG, index < 0 || static_cast<size_t>(index) >= MediaFormatCount() + DocumentFormatCount());
    *name = ::SysAllocString(FormatNameAt(static_cast<size_t>(index)));
    RETURN_IF_NULL_ALLOC(*name);
    return S_OK;
}

STDMETHODIMP CKXDSMetaDataFactoryRegistry::CanRead(BSTR fileName, VARIANT_BOOL* canRead) noexcept
{
    RETURN_HR_IF_NULL(E_POINTER, canRead);
    *canRead = AReaderListsName(fileName) ? VARIANT_TRUE : VARIANT_FALSE;
    return S_OK;
}

STDMETHODIMP CKXDSMetaDataFactoryRegistry::GetReadCount(long* count) noexcept
{
    RETURN_HR_IF_NULL(E_POINTER, count);
    *count = ::InterlockedCompareExchange(&m_readCount, 0, 0);
    return S_OK;
}

STDMETHODIMP CKXDSMetaDataFactoryRegistry::ReadMetaData(long, IStream* stream,
                                                        IKXCFMediaObjectMetaData* metaData) noexcept
{
    RETURN_HR_IF_NULL(E_POINTER, stream);
    RETURN_HR_IF_NULL(E_POINTER, metaData);
    // This thread reads media: its blocks are kept for the next file.
    UseThreadBlockCache();
    return kx::GuardedCall([&]() -> HRESULT {
        const StreamFacts facts = StatStream(stream);
        const std::wstring fileName = LastPathComponent(facts.name);
        // A document is known by its name alone: the readers of audio need not look at it.
        const DocumentFormat* document = facts.known ? FindDocumentFormatByFileName(fileName.c_str()) : nullptr;
        MetaDataPropertyRecords records;
        records.reserve(kMostRecordsPerFile);
        ReadOutcome outcome;
#ifdef KX_KEEPS_METADATA_CACHE
        RETURN_IF_FAILED(ReadThroughCache(m_cache, stream, facts, fileName, document, records, outcome));
#else
        RETURN_IF_FAILED(ReadRecords(stream, facts, fileName, document, records, outcome));
#endif
        RETURN_IF_FAILED(StoreRecords(metaData, records));
        // A file that is no media may hold text: its path, not its text, is kept for a content query.
        const bool media = document == nullptr && outcome.formatName != nullptr;
        if (!media && facts.size > 0 && !facts.name.empty()) RETURN_IF_FAILED(KeepContentPath(metaData, facts.name));
        if (outcome.formatName == nullptr) return KXDS_S_NOTMEDIA;

        kx::UniqueBstr formatName(::SysAllocString(outcome.formatName));
        RETURN_IF_NULL_ALLOC(formatName.Get());
        RETURN_IF_FAILED(metaData->SetFormatName(formatName.Get()));
        ::InterlockedIncrement(&m_readCount);
        return S_OK;
    });
}

HRESULT WINAPI CreateMetaDataFactoryRegistry(IUnknown* outer, REFIID iid, void** ppv) noexcept
{
    return CKXDSMetaDataFactoryRegistry::CreateInstance(outer, iid, ppv);
}
