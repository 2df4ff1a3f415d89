// The one read of a file's metadata through the data services, as the
// plug-in, kxsearch and the benchmarks do it: the URI access factory opens
// the file as a stream ("KXDS.Accessor.Stream"), the media object metadata
// factory makes an empty metadata object, and the registry fills it.
#pragma once
#include <windows.h>
#include <objidl.h>
#include <wrl/client.h>
#include "KXDataServices.h"

class MetaDataReader
{
public:
    // Creates the three components, stopping at the first that cannot be made
    // (its HRESULT); the reader is then not available.
    HRESULT Create() noexcept;
    bool IsAvailable() const noexcept { return m_uriAccess != nullptr && m_maker != nullptr && m_registry != nullptr; }
    // Null when the reader was not created.
    IKXDSUriAccessFactory* UriAccessFactory() const noexcept { return m_uriAccess.Get(); }

    // The file at path as a stream: the open's HRESULT, and a success without
    // a stream when the accessor is none.
    HRESULT OpenStream(BSTR path, Microsoft::WRL::ComPtr<IStream>& stream) const noexcept;
    // The file name in the open folder as a stream (through the URI access
    // factory's IKXDSFolderFileAccess; by path where it has none): the open's
    // HRESULT. path names the file.
    HRESULT OpenStreamInFolder(HANDLE folder, BSTR name, BSTR path,
                               Microsoft::WRL::ComPtr<IStream>& stream) const noexcept;
    // Whether the URI access factory opens a listed file only at its stream's
    // first read (IKXDSListedFileAccess).
    bool OpensListedFiles() const noexcept { return m_listedAccess != nullptr; }
    // The file name in the open folder as a stream that opens it at its first
    // read, checked against listed then; how that went is the stream's
    // IKXDSListedStream::GetOpenOutcome. Only where OpensListedFiles.
    HRESULT OpenListedFile(HANDLE folder, BSTR name, BSTR path, const KXDSListedFile& listed,
                           Microsoft::WRL::ComPtr<IStream>& stream) const noexcept;
    // Whether the name ends in an extension (a dot with units after it, and no
    // dot or space at the end, which Windows drops) that no reader of the
    // registry takes (CanRead): the data services read nothing of such a file
    // (host/dataservices/NamesNoReaderReads.h), so it need not be opened.
    bool NoReaderReads(BSTR name) const noexcept;
    // A new metadata object filled from stream; the failure of making or filling it.
    HRESULT Read(IStream* stream, Microsoft::WRL::ComPtr<IKXCFMediaObjectMetaData>& metaData) const noexcept;
    // The metadata of the file at path, which no listing names: its
    // attributes, read without opening it, say whether there is anything to
    // open. S_FALSE without metadata for a folder, and for a file that cannot
    // be opened or read.
    HRESULT ReadFile(BSTR path, Microsoft::WRL::ComPtr<IKXCFMediaObjectMetaData>& metaData) const noexcept;

private:
    Microsoft::WRL::ComPtr<IKXDSUriAccessFactory> m_uriAccess;
    Microsoft::WRL::ComPtr<IKXDSListedFileAccess> m_listedAccess; // null where the factory has none
    Microsoft::WRL::ComPtr<IKXCFMediaObjectMetaDataFactory> m_maker;
    Microsoft::WRL::ComPtr<IKXDSMetaDataFactoryRegistry> m_registry;
};
