// The stream of a file that its listing or its attributes give the size 0:
// nothing to read, and its time from the same source. Linux gives every
// device, named pipe and socket the size 0, and under Wine no open, whatever
// access it asks, leaves a device untouched (a terminal becomes the server's
// own), so such an entry is read from this stream and never opened. The same
// stream stands for a file whose name no reader reads: its listed size and
// time, and nothing to read, since nothing of it is read.
#pragma once
#include <windows.h>
#include <objidl.h>
#include "support/ReadOnlyStream.h"
#include "support/UniqueResource.h"
#include "support/com/ComObject.h"

class CEmptyFileStream : public CComObjectRootEx<CComMultiThreadModel>, public kx::ReadOnlyStream
{
public:
    BEGIN_COM_MAP(CEmptyFileStream)
        COM_INTERFACE_ENTRY(IStream)
        COM_INTERFACE_ENTRY(ISequentialStream)
    END_COM_MAP()

    CEmptyFileStream() noexcept = default;
    virtual ~CEmptyFileStream() = default;

    STDMETHOD(Read)(void* buffer, ULONG size, ULONG* read) noexcept override;
    STDMETHOD(Seek)(LARGE_INTEGER move, DWORD origin, ULARGE_INTEGER* position) noexcept override;
    STDMETHOD(CopyTo)(IStream* target, ULARGE_INTEGER size, ULARGE_INTEGER* read,
                      ULARGE_INTEGER* written) noexcept override;
    STDMETHOD(Stat)(STATSTG* stat, DWORD flags) noexcept override;
    STDMETHOD(Clone)(IStream** clone) noexcept override;

private:
    friend HRESULT OpenUnreadFileStream(const wchar_t* path, LONGLONG size, const FILETIME& lastWrite,
                                        IStream** stream) noexcept;

    kx::UniqueBstr m_path;
    LONGLONG m_size = 0;
    FILETIME m_lastWrite{};
};

// The stream of the entry at path, last written at lastWrite.
HRESULT OpenEmptyFileStream(const wchar_t* path, const FILETIME& lastWrite, IStream** stream) noexcept;
// The stream of the entry at path that is not read: Stat gives size and lastWrite.
HRESULT OpenUnreadFileStream(const wchar_t* path, LONGLONG size, const FILETIME& lastWrite, IStream** stream) noexcept;
