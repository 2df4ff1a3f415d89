#include "QueryText.h"
#include <windows.h>
#include "FileErrorText.h"
#include "support/LongPathForm.h"
#include "support/UniqueResource.h"

namespace {

enum class ReadEnd
{
    Complete,
    Failed,
    TooLong
};

// Reads to the end, or until more than kMaxQueryFileBytes came (-Q /dev/zero must not grow).
ReadEnd ReadAll(HANDLE file, std::string* bytes, DWORD* error)
{
    char chunk[64 * 1024];
    for (;;) {
        DWORD read = 0;
        if (!::ReadFile(file, chunk, sizeof chunk, &read, nullptr)) {
            *error = ::GetLastError();
            // A pipe whose writer has closed ends with ERROR_BROKEN_PIPE, not with zero bytes.
            return *error == ERROR_BROKEN_PIPE ? ReadEnd::Complete : ReadEnd::Failed;
        }
        if (read == 0) return ReadEnd::Complete;
        if (bytes->size() + read > kMaxQueryFileBytes) return ReadEnd::TooLong;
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
    const auto startsWith = [&](const char* mark, size_t length) {
        return bytes.compare(0, length, mark, length) == 0;
    };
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

bool ReadQueryText(const std::wstring& path, const std::wstring& shownPath, std::wstring* query, std::wstring* error)
{
    kx::UniqueFileHandle opened;
    HANDLE file = ::GetStdHandle(STD_INPUT_HANDLE);
    if (path != L"-") {
        // The long form keeps a name such as nul.txt from meaning a device.
        opened.Reset(::CreateFileW(kx::LongPathForm(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                   nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
        if (!opened) {
            const DWORD code = ::GetLastError();
            *error = L"cannot open the query file '" + shownPath + L"': " + DescribeFileError(code, path);
            return false;
        }
        // Under Wine a named pipe reads as empty at once and a device never ends; standard input takes either.
        const DWORD type = ::GetFileType(opened.Get());
        if (type == FILE_TYPE_PIPE || type == FILE_TYPE_CHAR) {
            *error = L"the query file '" + shownPath + L"' " +
                     (type == FILE_TYPE_PIPE ? L"is a named pipe" : L"is a device") +
                     L", not a file (give it on standard input: -Q - < " + shownPath + L")";
            return false;
        }
        file = opened.Get();
    }
    std::string bytes;
    DWORD code = ERROR_SUCCESS;
    const ReadEnd end = ReadAll(file, &bytes, &code);
    if (end == ReadEnd::Failed) {
        *error = L"cannot read the query from '" + shownPath + L"': " + DescribeFileError(code, path);
        return false;
    }
    if (end == ReadEnd::TooLong) {
        *error = L"the query in '" + shownPath + L"' is longer than 1 MiB";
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
