// What every read-only stream of the system answers alike: writes, size
// changes and locks refused, commit and revert with nothing to do, and the
// name Stat hands out.
#pragma once
#include <windows.h>
#include <objidl.h>
#include <oleauto.h>

namespace kx {

class ReadOnlyStream : public IStream
{
public:
    STDMETHOD(Write)(const void*, ULONG, ULONG* written) noexcept override
    {
        if (written != nullptr) *written = 0;
        return STG_E_ACCESSDENIED;
    }
    STDMETHOD(SetSize)(ULARGE_INTEGER) noexcept override { return STG_E_ACCESSDENIED; }
    STDMETHOD(Commit)(DWORD) noexcept override { return S_OK; } // nothing is ever written
    STDMETHOD(Revert)() noexcept override { return S_OK; }
    STDMETHOD(LockRegion)(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) noexcept override { return STG_E_INVALIDFUNCTION; }
    STDMETHOD(UnlockRegion)(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) noexcept override { return STG_E_INVALIDFUNCTION; }

protected:
    ~ReadOnlyStream() = default;

    // Stat's name: a copy of name for the caller, unless flags ask for none.
    static HRESULT CopyStatName(BSTR name, DWORD flags, STATSTG* stat) noexcept
    {
        if ((flags & STATFLAG_NONAME) != 0) return S_OK;
        const size_t bytes = (::SysStringLen(name) + 1) * sizeof(wchar_t);
        stat->pwcsName = static_cast<LPOLESTR>(::CoTaskMemAlloc(bytes));
        if (stat->pwcsName == nullptr) return STG_E_INSUFFICIENTMEMORY;
        if (name == nullptr) {
            stat->pwcsName[0] = L'\0';
        } else {
            ::CopyMemory(stat->pwcsName, name, bytes);
        }
        return S_OK;
    }

    // Stat of a stream that answers from what a listing said of its file, without an open.
    static HRESULT StatAsListed(BSTR name, ULONGLONG size, const FILETIME& lastWrite, DWORD flags,
                                STATSTG* stat) noexcept
    {
        if (stat == nullptr) return STG_E_INVALIDPOINTER;
        *stat = STATSTG{};
        const HRESULT named = CopyStatName(name, flags, stat);
        if (FAILED(named)) return named;
        stat->type = STGTY_STREAM;
        stat->mtime = lastWrite;
        stat->cbSize.QuadPart = size;
        stat->grfMode = STGM_READ | STGM_SHARE_DENY_NONE;
        return S_OK;
    }
};

} // namespace kx
