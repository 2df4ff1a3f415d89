#include "QueryText.h"
#include <windows.h>
#include "UnixPaths.h"
#include "support/LongPathForm.h"
#include "support/UniqueResource.h"

namespace {

bool ReadAll(HANDLE file, std::string* bytes, DWORD* error)
{
    char chunk[64 * 1024];
    for (;;) {
        DWORD read = 0;
        if (!::ReadFile(file, chunk, sizeof chunk, &read, nullptr)) {
            *error = ::GetLastError();
            // A pipe whose writer has closed ends with ERROR_BROKEN_PIPE, not with zero bytes.
            return *error == ERROR_BROKEN_PIPE;
        }
        if (read == 0) return true;
        bytes->append(chunk, read);
    }
}

bool DecodeUtf16(const std::string& bytes, bool bigEndian, std::wstring* text)
{
    if (bytes.size() % 2 != 0) return false;
    text->resize((bytes.size() - 2) / 2);
    for (size_t i = 0; i < text->size(); ++i) {
        const unsigned char first = static_cast<unsigned char>(bytes[2 + 2 * i]);
        const unsigned char second = static_cast<unsigned char>(bytes[3 + 2 * i]);
        (*text)[i] = static_cast<wchar_t>(bigEndian ? (first << 8) | second : (second << 8) | first);
    }
    return true;
}

bool Decode(const std::string& bytes, std::wstring* text)
{
    const auto startsWith = [&](const char* mark, size_t length) { return bytes.compare(0, length, mark, length) == 0; };
    if (startsWith("\xFF\xFE", 2)) return DecodeUtf16(bytes, false, text);
    if (startsWith("\xFE\xFF", 2)) return DecodeUtf16(bytes, true, text);
    const size_t start = startsWith("\xEF\xBB\xBF", 3) ? 3 : 0;
    const int length = static_cast<int>(bytes.size() - start);
    if (length == 0) return true;
    const int count = ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, bytes.data() + start, length, nullptr, 0);
    if (count <= 0) return false;
    text->resize(static_cast<size_t>(count));
    ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, bytes.data() + start, length, &(*text)[0], count);
    return true;
}

} // namespace

std::wstring DescribeFileError(unsigned long error, const std::wstring& path)
{
    const DWORD attributes = ::GetFileAttributesW(kx::LongPathForm(path).c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return L"is a folder";
    switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_NAME:
        return L"no such file or folder";
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
        return L"permission denied";
    case ERROR_GEN_FAILURE:
        // Wine's answer to a Linux path past 4,095 bytes.
        if (UnixPathFromWindows(path).size() > 4095) {
            return L"path too long (Wine opens no Linux path of more than 4,095 bytes)";
        }
        break;
    }
    wchar_t* text = nullptr;
    const DWORD length = ::FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                                              FORMAT_MESSAGE_IGNORE_INSERTS,
                                          nullptr, error, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    std::wstring reason = length > 0 ? std::wstring(text, length) : L"error " + std::to_wstring(error);
    ::LocalFree(text);
    while (!reason.empty() && (reason.back() == L'\n' || reason.back() == L'\r' || reason.back() == L'.')) {
        reason.pop_back();
    }
    return reason;
}

bool ReadQueryText(const std::wstring& path, const std::wstring& shownPath, std::wstring* query,
                   std::wstring* error)
{
    kx::UniqueHandle opened;
    HANDLE file = ::GetStdHandle(STD_INPUT_HANDLE);
    if (path != L"-") {
        // The long form keeps a name such as nul.txt from meaning a device.
        opened.Reset(::CreateFileW(kx::LongPathForm(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                   nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
        if (opened.Get() == INVALID_HANDLE_VALUE) {
            const DWORD code = ::GetLastError();
            static_cast<void>(opened.Release());
            *error = L"cannot open the query file '" + shownPath + L"': " + DescribeFileError(code, path);
            return false;
        }
        file = opened.Get();
    }
    std::string bytes;
    DWORD code = ERROR_SUCCESS;
    if (!ReadAll(file, &bytes, &code)) {
        *error = L"cannot read the query from '" + shownPath + L"': " + DescribeFileError(code, path);
        return false;
    }
    if (!Decode(bytes, query)) {
        *error = L"the query in '" + shownPath + L"' is neither UTF-8 nor UTF-16 with a byte order mark";
        return false;
    }
    // A NUL would end the query early without a word; UTF-16 without its mark shows as NULs too.
    const size_t nul = query->find(L'\0');
    if (nul != std::wstring::npos) {
        *error = L"the query in '" + shownPath + L"' holds a NUL character (character " + std::to_wstring(nul + 1) +
                 L"); UTF-16 needs its byte order mark";
        return false;
    }
    while (!query->empty() && (query->back() == L'\n' || query->back() == L'\r')) query->pop_back();
    return true;
}
