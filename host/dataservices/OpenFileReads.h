// Reads, seeks and the id of a file already open, as every file stream of the
// data services answers them, whenever its file was opened.
#pragma once
#include <windows.h>
#include <objidl.h>

// Reads into buffer at the file's position; S_FALSE for a short read. Fails
// while the process's reading is stopped (FileStreamReadStop.h).
HRESULT ReadOpenFile(HANDLE file, void* buffer, ULONG size, ULONG* read) noexcept;
// IStream::Seek on the file's position.
HRESULT SeekOpenFile(HANDLE file, LARGE_INTEGER move, DWORD origin, ULARGE_INTEGER* position) noexcept;
// IStream::CopyTo: up to size bytes of source, read through its own Read, written to target.
HRESULT CopyStreamTo(ISequentialStream* source, IStream* target, ULARGE_INTEGER size, ULARGE_INTEGER* read,
                     ULARGE_INTEGER* written) noexcept;
// The file's id on its volume.
HRESULT ReadOpenFileId(HANDLE file, LONGLONG* fileId) noexcept;
