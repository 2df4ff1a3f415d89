// The stream of a file a walk listed in an open folder: it opens the file by
// its name there only at its first Read, Seek or CopyTo, so that a reader that
// needs none of its bytes (what it knows of the file is still as listed)
// opens nothing. Stat answers from the listing. Once opened it reads as
// CFileStream does, the file checked to be the one listed.
#pragma once
#include <windows.h>
#include <objidl.h>
#include "KXDataServices.h"
#include "support/ReadOnlyStream.h"
#include "support/UniqueResource.h"
#include "support/com/ComObject.h"

// The stream is read by one thread at a time, as any stream with a position,
// and that thread alone moves its open state: no lock.
class CListedFileStream : public CComObjectRootEx<CComMultiThreadModelNoCS>,
                          public kx::ReadOnlyStream,
                          public IKXDSListedStream
{
public:
    BEGIN_COM_MAP(CListedFileStream)
        COM_INTERFACE_ENTRY(IStream)
        COM_INTERFACE_ENTRY(ISequentialStream)
        COM_INTERFACE_ENTRY(IKXDSListedStream)
    END_COM_MAP()

    CListedFileStream() noexcept = default;
    virtual ~CListedFileStream() = default;

    STDMETHOD(Read)(void* buffer, ULONG size, ULONG* read) noexcept override;
    STDMETHOD(Seek)(LARGE_INTEGER move, DWORD origin, ULARGE_INTEGER* position) noexcept override;
    STDMETHOD(CopyTo)(IStream* target, ULARGE_INTEGER size, ULARGE_INTEGER* read,
                      ULARGE_INTEGER* written) noexcept override;
    STDMETHOD(Stat)(STATSTG* stat, DWORD flags) noexcept override;
    STDMETHOD(Clone)(IStream** clone) noexcept override;

    // IKXDSListedStream
    STDMETHOD(GetListedFile)(KXDSListedFile* listed) noexcept override;
    STDMETHOD(GetOpenOutcome)(HRESULT* opened) noexcept override;

private:
    friend HRESULT OpenListedFileStream(HANDLE folder, const wchar_t* name, const wchar_t* path,
                                        const KXDSListedFile& listed, IStream** stream) noexcept;

    // NotOpened -> Open, Failed or NotAsListed, at the first Read, Seek or
    // CopyTo; never again after that. Only Open holds the file.
    enum class OpenState
    {
        NotOpened,
        Open,
        Failed,      // m_failure says why
        NotAsListed, // the name led to another file, closed again unread
    };

    // Opens the file where that was not tried yet; then what GetOpenOutcome says.
    HRESULT EnsureOpen() noexcept;
    HRESULT OpenOutcome() const noexcept;

    HANDLE m_folder = nullptr; // not owned: the caller keeps it open while it reads the stream
    kx::UniqueBstr m_name;
    kx::UniqueBstr m_path;
    KXDSListedFile m_listed{};
    OpenState m_state = OpenState::NotOpened;
    HRESULT m_failure = S_OK;
    kx::UniqueFileHandle m_file;
};

// The stream of the file name in the open folder, as listed; path names it
// for Stat and in what a failure says. Nothing is opened here.
HRESULT OpenListedFileStream(HANDLE folder, const wchar_t* name, const wchar_t* path, const KXDSListedFile& listed,
                             IStream** stream) noexcept;
