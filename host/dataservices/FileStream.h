// A read-only IStream over one file, opened so that other programs may still
// read, write, rename or delete it while it is open: searching never locks a
// user's file. Reads fail while the process's reading is stopped
// (FileStreamReadStop.h).
#pragma once
#include <windows.h>
#include <objidl.h>
#include "KXDataServices.h"
#include "support/ReadOnlyStream.h"
#include "support/UniqueResource.h"
#include "support/com/ComObject.h"

class CFileStream : public CComObjectRootEx<CComMultiThreadModel>, public kx::ReadOnlyStream, public IKXDSOpenedFile
{
public:
    BEGIN_COM_MAP(CFileStream)
        COM_INTERFACE_ENTRY(IStream)
        COM_INTERFACE_ENTRY(ISequentialStream)
        COM_INTERFACE_ENTRY(IKXDSOpenedFile)
    END_COM_MAP()

    CFileStream() noexcept = default;
    virtual ~CFileStream() = default;

    STDMETHOD(Read)(void* buffer, ULONG size, ULONG* read) noexcept override;
    STDMETHOD(Seek)(LARGE_INTEGER move, DWORD origin, ULARGE_INTEGER* position) noexcept override;
    STDMETHOD(CopyTo)(IStream* target, ULARGE_INTEGER size, ULARGE_INTEGER* read,
                      ULARGE_INTEGER* written) noexcept override;
    STDMETHOD(Stat)(STATSTG* stat, DWORD flags) noexcept override;
    STDMETHOD(Clone)(IStream** clone) noexcept override;

    // IKXDSOpenedFile
    STDMETHOD(GetFileId)(LONGLONG* fileId) noexcept override;

private:
    friend HRESULT MakeFileStream(kx::UniqueFileHandle file, const wchar_t* path, IStream** stream) noexcept;

    kx::UniqueFileHandle m_file;
    kx::UniqueBstr m_path; // as the caller named the file
};

// Opens path for reading, in the long form where it is a plain absolute path
// (so that aux.flac is the file, not a device); the failure of the open as an
// HRESULT.
HRESULT OpenFileStream(const wchar_t* path, IStream** stream) noexcept;
// Opens the file name in the open folder (a name no Windows path need hold
// but for a backslash); path names it for Stat and in what a failure says.
HRESULT OpenFileStreamInFolder(HANDLE folder, const wchar_t* name, const wchar_t* path, IStream** stream) noexcept;
// The open of OpenFileStreamInFolder, with its refusal of what is no file and
// its trace of a failure, for a stream that opens its file late.
HRESULT OpenFileInFolder(HANDLE folder, const wchar_t* name, const wchar_t* path, kx::UniqueFileHandle& file) noexcept;
// A new stream of the file at path, at the position of the open file
// positionOf (at the start when it is null): a clone by path.
HRESULT CloneFileStream(const wchar_t* path, HANDLE positionOf, IStream** clone) noexcept;
