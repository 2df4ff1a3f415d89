// A read-only IStream over another that reads it in aligned 4 KB blocks and
// keeps the last two: TagLib reads a file in some 24 small pieces, most of
// them inside the same few pages (a tag's header, then its frames; the last
// bytes twice), and each read of the file is a system call. A read of a block
// or more goes to the stream itself. Every Read still asks whether reading is
// stopped (FileStreamReadStop.h), served from a block or not.
#pragma once
#include <windows.h>
#include <objidl.h>
#include <wrl/client.h>
#include "support/com/ComObject.h"

class CBlockReadStream : public CComObjectRootEx<CComMultiThreadModelNoCS>, public IStream
{
public:
    BEGIN_COM_MAP(CBlockReadStream)
        COM_INTERFACE_ENTRY(IStream)
        COM_INTERFACE_ENTRY(ISequentialStream)
    END_COM_MAP()

    static constexpr ULONG kBlockSize = 4096;

    virtual ~CBlockReadStream() = default;
    void Initialize(IStream* inner) noexcept { m_inner = inner; }

    STDMETHOD(Read)(void* buffer, ULONG size, ULONG* read) noexcept override;
    STDMETHOD(Seek)(LARGE_INTEGER move, DWORD origin, ULARGE_INTEGER* position) noexcept override;
    STDMETHOD(Stat)(STATSTG* stat, DWORD flags) noexcept override;
    STDMETHOD(Write)(const void*, ULONG, ULONG* written) noexcept override;
    STDMETHOD(SetSize)(ULARGE_INTEGER) noexcept override { return STG_E_ACCESSDENIED; }
    STDMETHOD(CopyTo)(IStream*, ULARGE_INTEGER, ULARGE_INTEGER*, ULARGE_INTEGER*) noexcept override;
    STDMETHOD(Commit)(DWORD) noexcept override { return S_OK; }
    STDMETHOD(Revert)() noexcept override { return S_OK; }
    STDMETHOD(LockRegion)(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) noexcept override { return STG_E_INVALIDFUNCTION; }
    STDMETHOD(UnlockRegion)(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) noexcept override { return STG_E_INVALIDFUNCTION; }
    STDMETHOD(Clone)(IStream** clone) noexcept override;

private:
    struct Block
    {
        ULONGLONG start = 0;
        ULONG size = 0; // 0: empty; below kBlockSize only at the stream's end
        BYTE bytes[kBlockSize];
    };

    // The block that holds m_position, read when neither slot does.
    HRESULT BlockAtPosition(const Block** block) noexcept;
    // Reads size bytes at m_position from the inner stream.
    HRESULT ReadInner(void* buffer, ULONG size, ULONG* read) noexcept;

    Microsoft::WRL::ComPtr<IStream> m_inner;
    ULONGLONG m_position = 0;
    // Where the inner stream is; ~0 while unknown.
    ULONGLONG m_innerPosition = ~0ull;
    Block m_blocks[2];
    // The slot read least recently.
    int m_older = 0;
};

// A block-reading stream over inner, with a reference for the caller.
HRESULT OpenBlockReadStream(IStream* inner, IStream** stream) noexcept;
