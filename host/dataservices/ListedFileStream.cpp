#include "ListedFileStream.h"
#include <wrl/client.h>
#include "FileStream.h"
#include "OpenFileReads.h"
#include "support/HResult.h"

using Microsoft::WRL::ComPtr;

HRESULT CListedFileStream::EnsureOpen() noexcept
{
    if (m_state != OpenState::NotOpened) return OpenOutcome();
    m_failure = OpenFileInFolder(m_folder, m_name.Get(), m_path.Get(), m_file);
    if (FAILED(m_failure)) {
        m_state = OpenState::Failed;
        return m_failure;
    }
    // A file system without ids (0) leaves the listing's word, and so does a
    // file that cannot say its id.
    LONGLONG fileId = 0;
    const bool asListed =
        m_listed.fileId == 0 || FAILED(ReadOpenFileId(m_file.Get(), &fileId)) || fileId == m_listed.fileId;
    if (!asListed) {
        m_file.Reset();
        m_state = OpenState::NotAsListed;
        return KXDS_E_NOTASLISTED;
    }
    m_state = OpenState::Open;
    return S_OK;
}

HRESULT CListedFileStream::OpenOutcome() const noexcept
{
    switch (m_state) {
    case OpenState::Failed: return m_failure;
    case OpenState::NotAsListed: return KXDS_E_NOTASLISTED;
    case OpenState::NotOpened:
    case OpenState::Open: break;
    }
    return S_OK;
}

STDMETHODIMP CListedFileStream::Read(void* buffer, ULONG size, ULONG* read) noexcept
{
    if (read != nullptr) *read = 0;
    RETURN_IF_FAILED(EnsureOpen());
    return ReadOpenFile(m_file.Get(), buffer, size, read);
}

STDMETHODIMP CListedFileStream::Seek(LARGE_INTEGER move, DWORD origin, ULARGE_INTEGER* position) noexcept
{
    RETURN_IF_FAILED(EnsureOpen());
    return SeekOpenFile(m_file.Get(), move, origin, position);
}

STDMETHODIMP CListedFileStream::CopyTo(IStream* target, ULARGE_INTEGER size, ULARGE_INTEGER* read,
                                       ULARGE_INTEGER* written) noexcept
{
    // Its Read opens the file.
    return CopyStreamTo(this, target, size, read, written);
}

STDMETHODIMP CListedFileStream::Stat(STATSTG* stat, DWORD flags) noexcept
{
    return StatAsListed(m_path.Get(), static_cast<ULONGLONG>(m_listed.size), m_listed.lastWrite, flags, stat);
}

STDMETHODIMP CListedFileStream::Clone(IStream** clone) noexcept
{
    RETURN_HR_IF_NULL(STG_E_INVALIDPOINTER, clone);
    *clone = nullptr;
    RETURN_IF_FAILED(OpenOutcome());
    return CloneFileStream(m_path.Get(), m_state == OpenState::Open ? m_file.Get() : nullptr, clone);
}

STDMETHODIMP CListedFileStream::GetListedFile(KXDSListedFile* listed) noexcept
{
    RETURN_HR_IF_NULL(E_POINTER, listed);
    *listed = m_listed;
    return S_OK;
}

STDMETHODIMP CListedFileStream::GetOpenOutcome(HRESULT* opened) noexcept
{
    RETURN_HR_IF_NULL(E_POINTER, opened);
    *opened = OpenOutcome();
    return S_OK;
}

HRESULT OpenListedFileStream(HANDLE folder, const wchar_t* name, const wchar_t* path, const KXDSListedFile& listed,
                             IStream** stream) noexcept
{
    RETURN_HR_IF_NULL(E_POINTER, stream);
    *stream = nullptr;
    RETURN_HR_IF(E_INVALIDARG, folder == nullptr || name == nullptr || *name == L'\0' || path == nullptr);
    ComPtr<CListedFileStream> object;
    RETURN_IF_FAILED(MakeObject(object));
    object->m_folder = folder;
    object->m_name.Reset(::SysAllocString(name));
    object->m_path.Reset(::SysAllocString(path));
    RETURN_IF_NULL_ALLOC(object->m_name.Get());
    RETURN_IF_NULL_ALLOC(object->m_path.Get());
    object->m_listed = listed;
    *stream = object.Detach();
    return S_OK;
}
