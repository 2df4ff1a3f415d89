// A read-only IStream over one file, opened so that other programs may still
// read, write, rename or delete it while it is open: searching never locks a
// user's file. Reads fail while the process's reading is stopped
// (FileStreamReadStop.h). A stream may also start unopened: its Stat answers
// from the file's attributes, and the first Read, Seek or Clone opens the file.
#pragma once
#include <windows.h>
#include <objidl.h>
#include <wrl/client.h>
#include "support/UniqueResource.h"
#include "support/com/ComObject.h"

class CFileStream : public CComObjectRootEx<CComMultiThreadModel>, public IStream
{
public:
    BEGIN_COM_MAP(CFileStream)
        COM_INTERFACE_ENTRY(IStream)
        COM_INTERFACE_ENTRY(ISequentialStream)
    END_COM_MAP()

    CFileStream() noexcept = default;
    virtual ~CFileStream() = default;

    STDMETHOD(Read)(void* buffer, ULONG size, ULONG* read) noexcept override;
    STDMETHOD(Write)(const void* buffer, ULONG size, ULONG* written) noexcept override;
    STDMETHOD(Seek)(LARGE_INTEGER move, DWORD origin, ULARGE_INTEGER* position) noexcept override;
    STDMETHOD(SetSize)(ULARGE_INTEGER size) noexcept override;
    STDMETHOD(CopyTo)(IStream* target, ULARGE_INTEGER size, ULARGE_INTEGER* read,
                      ULARGE_INTEGER* written) noexcept override;
    STDMETHOD(Commit)(DWORD flags) noexcept override;
    STDMETHOD(Revert)() noexcept override;
    STDMETHOD(LockRegion)(ULARGE_INTEGER offset, ULARGE_INTEGER size, DWORD type) noexcept override;
    STDMETHOD(UnlockRegion)(ULARGE_INTEGER offset, ULARGE_INTEGER size, DWORD type) noexcept override;
    STDMETHOD(Stat)(STATSTG* stat, DWORD flags) noexcept override;
    STDMETHOD(Clone)(IStream** clone) noexcept override;

private:
    friend HRESULT OpenFileStream(const wchar_t* path, IStream** stream) noexcept;
    // The same stream, opened only when read: Stat costs no open. A path whose
    // attributes cannot be read, or a folder, is opened at once, so that the
    // failure is the open's.
    HRESULT OpenFileStreamOnFirstRead(const wchar_t* path, IStream** stream) noexcept;
    friend HRESULT OpenFileStreamOnFirstRead(const wchar_t* path, IStream** stream) noexcept;

    // A stream of path, not yet opened.
    static HRESULT Make(const wchar_t* path, Microsoft::WRL::ComPtr<CFileStream>* object) noexcept;
    // Opens the file of an unopened stream; the open's failure as an HRESULT.
    HRESULT EnsureOpen() noexcept;

    kx::UniqueFileHandle m_file;              // null until the first Read, Seek or Clone of an unopened stream
    kx::UniqueBstr m_path;                    // as the caller named the file
    WIN32_FILE_ATTRIBUTE_DATA m_attributes{}; // what Stat gives while unopened
};

// Opens path for reading, in the long form where it is a plain absolute path
// (so that aux.flac is the file, not a device); the failure of the open as an
// HRESULT.
HRESULT OpenFileStream(const wchar_t* path, IStream** stream) noexcept;
// The same stream, opened only when read: Stat costs no open. A path whose
// attributes cannot be read, or a folder, is opened at once, so that the
// failure is the open's.
HRESULT OpenFileStreamOnFirstRead(const wchar_t* path, IStream** stream) noexcept;
