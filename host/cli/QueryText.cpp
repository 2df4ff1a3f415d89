#include "QueryText.h"
#include <windows.h>
#include "support/UniqueResource.h"

namespace {

bool ReadAll(HANDLE file, std::string* bytes)
{
    char chunk[64 * 1024];
    for (;;) {
        DWORD read = 0;
        // A pipe whose writer has closed ends with ERROR_BROKEN_PIPE, not with zero bytes.
        if (!::ReadFile(file, chunk, sizeof chunk, &read, nullptr)) return ::GetLastError() == ERROR_BROKEN_PIPE;
        if (read == 0) return true;
        bytes->append(chunk, read);
    }
}

bool Decode(const std::string& bytes, std::wstring* text)
{
    if (bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0xFF &&
        static_cast<unsigned char>(bytes[1]) == 0xFE) {
        text->assign(reinterpret_cast<const wchar_t*>(bytes.data() + 2), (bytes.size() - 2) / sizeof(wchar_t));
        return true;
    }
    size_t start = 0;
    if (bytes.compare(0, 3, "\xEF\xBB\xBF") == 0) start = 3;
    const int length = static_cast<int>(bytes.size() - start);
    if (length == 0) return true;
    const int count = ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, bytes.data() + start, length, nullptr, 0);
    if (count <= 0) return false;
    text->resize(static_cast<size_t>(count));
    ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, bytes.data() + start, length, &(*text)[0], count);
    return true;
}

} // namespace

bool ReadQueryText(const std::wstring& path, std::wstring* query, std::wstring* error)
{
    kx::UniqueHandle opened;
    HANDLE file = ::GetStdHandle(STD_INPUT_HANDLE);
    if (path != L"-") {
        opened.Reset(::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                   OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
        if (opened.Get() == INVALID_HANDLE_VALUE) {
            static_cast<void>(opened.Release());
            *error = L"cannot open the query file '" + path + L"'";
            return false;
        }
        file = opened.Get();
    }
    std::string bytes;
    if (!ReadAll(file, &bytes)) {
        *error = L"cannot read the query from '" + path + L"'";
        return false;
    }
    if (!Decode(bytes, query)) {
        *error = L"the query in '" + path + L"' is not UTF-8 text";
        return false;
    }
    while (!query->empty() && (query->back() == L'\n' || query->back() == L'\r')) query->pop_back();
    return true;
}
