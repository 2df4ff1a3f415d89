// Streams over sample files and memory, and readers of what ReadMetaData stored.
#pragma once
#include <windows.h>
#include <objidl.h>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <memory>
#include <vector>
#include <wrl/client.h>
#include "KXDataServices.h"

namespace mediatest {

// A Windows path for a folder of this machine's file system (Wine's Z: drive).
std::wstring WindowsPath(const std::string& unixPath);
std::wstring SampleLibraryFile(const std::wstring& relativePath);
std::wstring TagLibTestDataFolder();

// A read-only stream over a file, as the data services open one.
Microsoft::WRL::ComPtr<IStream> OpenFileStream(const std::wstring& path);
// An unnamed stream over bytes.
Microsoft::WRL::ComPtr<IStream> MemoryStream(const std::vector<BYTE>& bytes);

// Counts the bytes read through it. Stat fails when failStat is set; afterRead
// (may be empty) is called after every read with the bytes read so far.
struct CountedStream
{
    Microsoft::WRL::ComPtr<IStream> stream;
    std::shared_ptr<unsigned long long> bytesRead;
};
CountedStream CountReads(IStream* inner, bool failStat = false,
                         std::function<void(unsigned long long bytesRead)> afterRead = {});
// The same, answering as the stream of a listed file named name: Stat and
// IKXDSListedStream from the listing, and an open that never fails.
struct ListedAs
{
    std::wstring name;
    KXDSListedFile file;
};
CountedStream CountListedReads(IStream* inner, ListedAs listed);

// Every byte of a (small) file.
std::vector<BYTE> FileBytes(const std::wstring& path);

// A new file of size bytes that holds prefix, zeros and suffix at its end; the
// zeros are a hole, so a large file costs no disk space or writing time.
void MakeSparseFile(const std::wstring& path, const std::vector<BYTE>& prefix, ULONGLONG size,
                    const std::vector<BYTE>& suffix = {});

// An ID3v2.4 frame's header (its id, the sync-safe size of its body, no flags), and the whole frame.
std::vector<BYTE> Id3v24FrameHeader(const char* id, uint32_t bodySize);
std::vector<BYTE> Id3v24Frame(const char* id, const std::vector<BYTE>& body);
// An ID3v2.4 tag around the frames, then the audio of an MP3 without a tag (TagLib's xing.mp3).
std::vector<BYTE> Id3v24Mp3(const std::vector<BYTE>& frames);

struct ReadOutcome
{
    HRESULT hr = E_FAIL;
    Microsoft::WRL::ComPtr<IKXCFMediaObjectMetaData> metaData;
};

// A new metadata object filled by a new registry, both made through COM.
ReadOutcome ReadMetaData(IStream* stream);
ReadOutcome ReadMetaDataOfFile(const std::wstring& path);

// The stored value as the host's typed interface gives it, or nothing.
std::optional<std::wstring> StringProperty(IKXCFMediaObjectMetaData* metaData, const wchar_t* key);
std::optional<long> LongProperty(IKXCFMediaObjectMetaData* metaData, const wchar_t* key);
std::optional<LONGLONG> Int64Property(IKXCFMediaObjectMetaData* metaData, const wchar_t* key);
std::optional<double> DoubleProperty(IKXCFMediaObjectMetaData* metaData, const wchar_t* key);
std::optional<LONGLONG> DateTimeTicks(IKXCFMediaObjectMetaData* metaData, const wchar_t* key);
long PropertyCount(IKXCFMediaObjectMetaData* metaData);
std::wstring FormatName(IKXCFMediaObjectMetaData* metaData);

// The ticks of a date and time of the tests' local zone (TZ=JST-9, CMakeLists.txt).
LONGLONG TokyoTicks(int64_t year, int64_t month = 1, int64_t day = 1, int64_t hour = 0, int64_t minute = 0,
                    int64_t second = 0);

// A fresh folder under the temporary folder, removed with its files on destruction.
class TemporaryFolder
{
public:
    TemporaryFolder();
    ~TemporaryFolder();
    TemporaryFolder(const TemporaryFolder&) = delete;
    TemporaryFolder& operator=(const TemporaryFolder&) = delete;
    const std::wstring& Path() const { return m_path; }

private:
    std::wstring m_path;
};

} // namespace mediatest
