#include "ResultFormat.h"
#include <cwchar>

namespace {

void AppendJsonString(std::wstring* out, const std::wstring& text)
{
    out->push_back(L'"');
    for (const wchar_t c : text) {
        switch (c) {
        case L'"': out->append(L"\\\""); break;
        case L'\\': out->append(L"\\\\"); break;
        case L'\n': out->append(L"\\n"); break;
        case L'\r': out->append(L"\\r"); break;
        case L'\t': out->append(L"\\t"); break;
        default:
            if (c < 0x20) {
                wchar_t escape[8] = {};
                std::swprintf(escape, 8, L"\\u%04x", static_cast<unsigned>(c));
                out->append(escape);
            } else {
                out->push_back(c);
            }
        }
    }
    out->push_back(L'"');
}

} // namespace

std::wstring FormatResultLine(OutputFormat format, const ResultFields& fields)
{
    std::wstring line;
    switch (format) {
    case OutputFormat::Paths:
        line = fields.path;
        break;
    case OutputFormat::Long:
        line = fields.name + L'\t' + fields.path + L'\t' + fields.sourceType;
        break;
    case OutputFormat::Json:
        line = L"{\"name\":";
        AppendJsonString(&line, fields.name);
        line += L",\"path\":";
        AppendJsonString(&line, fields.path);
        line += L",\"sourceType\":";
        AppendJsonString(&line, fields.sourceType);
        line += L'}';
        break;
    }
    line += L'\n';
    return line;
}

std::wstring ToUnixPath(const std::wstring& windowsPath)
{
    const bool onZ = windowsPath.size() >= 2 && (windowsPath[0] == L'Z' || windowsPath[0] == L'z') &&
                     windowsPath[1] == L':';
    if (!onZ) return windowsPath;
    std::wstring path = windowsPath.substr(2);
    for (wchar_t& c : path) {
        if (c == L'\\') c = L'/';
    }
    return path.empty() ? L"/" : path;
}

std::wstring FromUnixPath(const std::wstring& unixPath)
{
    std::wstring path = L"Z:" + unixPath;
    for (wchar_t& c : path) {
        if (c == L'/') c = L'\\';
    }
    return path;
}
