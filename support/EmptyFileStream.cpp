#include "EmptyFileStream.h"
#include <wrl/client.h>
#include "support/HResult.h"

using Microsoft::WRL::ComPtr;

STDMETHODIMP CEmptyFileStream::Read(void* buffer, ULONG size, ULONG* read) noexcept
{
    if (read != nullptr) *read = 0;
    RETURN_HR_IF(STG_E_INVALIDPOINTER, buffer == nullptr && size != 0);
    return size == 0 ? S_OK : S_FALSE;
}

STDMETHODIMP CEmptyFileStream::Seek(LARGE_INTEGER move, DWORD origin, ULARGE_INTEGER* position) noexcept
{
    RETURN_HR_IF(STG_E_INVALIDFUNCTION, origin > STREAM_SEEK_END);
    // Every origin is the position 0, as in any empty file.
    RETURN_HR_IF(STG_E_INVALIDFUNCTION, move.QuadPart < 0);
    if (position != nullptr) position->QuadPart = static_cast<ULONGLONG>(move.QuadPart);
    return S_OK;
}

STDMETHODIMP CEmptyFileStream::CopyTo(IStream* target, ULARGE_INTEGER, ULARGE_INTEGER* read,
                                      ULARGE_INTEGER* written) noexcept
{
    if (read != nullptr) read->QuadPart = 0;
    if (written != nullptr) written->QuadPart = 0;
    RETURN_HR_IF_NULL(STG_E_INVALIDPOINTER, target);
    return S_OK;
}

STDMETHODIMP CEmptyFileStream::Stat(STATSTG* stat, DWORD flags) noexcept
{
    return StatAsListed(m_path.Get(), static_cast<ULONGLONG>(m_size), m_lastWrite, flags, stat);
}

STDMETHODIMP CEmptyFileStream::Clone(IStream** clone) noexcept
{
    RETURN_HR_IF_NULL(STG_E_INVALIDPOINTER, clone);
    return OpenUnreadFileStream(m_path.Get(), m_size, m_lastWrite, clone);
}

HRESULT OpenEmptyFileStream(const wchar_t* path, const FILETIME& lastWrite, IStream** stream) noexcept
{
    return OpenUnreadFileStream(path, 0, lastWrite, stream);
}

HRESULT OpenUnreadFileStream(const wchar_t* path, LONGLONG size, const FILETIME& lastWrite, IStream** stream) noexcept
{
    RETURN_HR_IF_NULL(E_POINTER, stream);
    *stream = nullptr;
    RETURN_HR_IF_NULL(E_INVALIDARG, path);
    ComPtr<CEmptyFileStream> object;
    RETURN_IF_FAILED(MakeObject(object));
    object->m_path.Reset(::SysAllocString(path));
    RETURN_IF_NULL_ALLOC(object->m_path.Get());
    object->m_size = size;
    object->m_lastWrite = lastWrite;
    *stream = object.Detach();
    return S_OK;
}
