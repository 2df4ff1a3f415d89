// One entry under test as the evaluator sees it: the file name from its
// path, every other property from the file's metadata, read through the
// run's metadata reader at most once when it succeeds. An entry the walk
// listed is read only as listed: one listed empty is never opened, and a
// path that leads to another file than the one listed is named, not read.
#pragma once
#include <windows.h>
#include <optional>
#include <wrl/client.h>
#include "KXDataServices.h"
#include "KXValues.h"
#include "evaluation/KXSearchASTEvaluator.h"
#include "FolderWalker.h"
#include "support/MetaDataReader.h"
#include "support/UniqueResource.h"

// The entry under test: its full path, its name and its metadata, read lazily.
struct FileEvaluationContext
{
    kx::UniqueBstr path;
    // Not owned. The name as listed: a Linux name may hold a backslash, and a
    // name no Windows path can hold is spelled otherwise in the path.
    BSTR name = nullptr;
    Microsoft::WRL::ComPtr<IKXCFMediaObjectMetaData> metaData;
    // What the walk listed; none for an earlier result under refinement.
    std::optional<ListedFile> listed;
    // The entry was named as one that cannot be read: it is not tried again.
    bool named = false;
};

class EntryUnderTest final : public EntryProperties
{
public:
    // Without an available reader, metadata properties have no value.
    EntryUnderTest(const MetaDataReader& reader, IKXValueFactory* valueFactory, FileEvaluationContext& context) noexcept
        : m_reader(reader), m_valueFactory(valueFactory), m_context(context)
    {}

    HRESULT ResolvePropertyValue(BSTR name, IKXValue** value) noexcept override;

private:
    HRESULT ResolveFileName(IKXValue** value);
    // A file that cannot be opened as a stream leaves no metadata and no
    // failure; making or filling the metadata object can fail.
    HRESULT ExtractMetaData();
    // The stream to read the entry from: none for a folder, and none (the
    // entry named) when its path leads to no file or to another one than
    // the walk listed. A stream that opens the file at its first read is
    // judged so after the read instead.
    HRESULT OpenEntryStream(Microsoft::WRL::ComPtr<IStream>& stream);
    // Names the entry where the open's failure says it is not as listed.
    void NameFailedOpen(HRESULT opened);
    HRESULT LookUpProperty(IKXCFMediaObjectMetaData* metaData, BSTR name, IKXValue** value);

    const MetaDataReader& m_reader;
    IKXValueFactory* m_valueFactory;
    FileEvaluationContext& m_context;
};
