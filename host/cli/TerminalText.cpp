#include "TerminalText.h"
#include <cctype>
#include <cstdio>

namespace {

std::string Folded(const std::string& text)
{
    std::string folded = text;
    for (char& c : folded) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return folded;
}

// Only digits and semicolons: a colour, never another escape sequence.
bool IsColour(const std::string& value)
{
    return !value.empty() && value.find_first_not_of("0123456789;") == std::string::npos;
}

std::string InColour(const std::string& text, const std::string& colour)
{
    if (colour.empty() || text.empty()) return text;
    return "\x1b[" + colour + "m" + text + "\x1b[0m";
}

} // namespace

std::string EscapeControls(const std::string& bytes, bool keepTabs)
{
    std::string shown;
    shown.reserve(bytes.size());
    for (size_t i = 0; i < bytes.size(); ++i) {
        const auto c = static_cast<unsigned char>(bytes[i]);
        char escape[8] = {};
        if (c == '\t' && keepTabs) shown.push_back('\t');
        else if (c == '\t') shown.append("\\t");
        else if (c == '\n') shown.append("\\n");
        else if (c == '\r') shown.append("\\r");
        else if (c < 0x20 || c == 0x7F) {
            std::snprintf(escape, sizeof escape, "\\x%02x", c);
            shown.append(escape);
        } else if (c == 0xC2 && i + 1 < bytes.size() && static_cast<unsigned char>(bytes[i + 1]) >= 0x80 &&
                   static_cast<unsigned char>(bytes[i + 1]) <= 0x9F) {
            std::snprintf(escape, sizeof escape, "\\u%04x", static_cast<unsigned char>(bytes[++i]));
            shown.append(escape);
        } else {
            shown.push_back(static_cast<char>(c));
        }
    }
    return shown;
}

LsColors::LsColors(const std::string& lsColors)
{
    for (size_t start = 0; start < lsColors.size();) {
        const size_t end = std::min(lsColors.find(':', start), lsColors.size());
        const std::string entry = lsColors.substr(start, end - start);
        start = end + 1;
        const size_t equals = entry.find('=');
        if (equals == std::string::npos || !IsColour(entry.substr(equals + 1))) continue;
        const std::string key = entry.substr(0, equals);
        const std::string colour = entry.substr(equals + 1);
        if (key == "di") m_folder = colour;
        else if (key == "fi") m_file = colour;
        else if (key.size() > 1 && key[0] == '*') m_endings.emplace_back(Folded(key.substr(1)), colour);
    }
}

std::string LsColors::Paint(const std::string& path, bool folder) const
{
    const size_t slash = path.rfind('/');
    const std::string parent = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
    const std::string name = path.substr(parent.size());
    std::string colour = folder ? m_folder : m_file;
    size_t longest = 0;
    const std::string folded = Folded(name);
    for (const auto& [ending, endingColour] : m_endings) {
        if (folder || ending.size() <= longest || ending.size() > folded.size()) continue;
        if (folded.compare(folded.size() - ending.size(), ending.size(), ending) != 0) continue;
        longest = ending.size();
        colour = endingColour;
    }
    return InColour(parent, m_folder) + InColour(name, colour);
}
