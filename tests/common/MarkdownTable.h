// The body rows of a Markdown table in a document, for the tests that hold a
// README's table against the code's.
#pragma once
#include <sstream>
#include <string>
#include <vector>

namespace markdown {

using Cells = std::vector<std::string>;

inline std::string Trim(const std::string& text)
{
    const size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos) return std::string();
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// The body rows of the first table at or after the line marker (a heading, or the table's own heading row),
// each split into its cells; none when the document has no such line.
inline std::vector<Cells> TableAfter(const std::string& document, const std::string& marker)
{
    std::vector<Cells> rows;
    size_t at = document.find("\n" + marker + "\n");
    if (at == std::string::npos) return rows;
    at = document.find("\n|", at);
    std::istringstream lines(document.substr(at + 1));
    std::string line;
    for (size_t index = 0; std::getline(lines, line) && !line.empty() && line[0] == '|'; ++index) {
        if (index < 2) continue; // the heading row and the separator
        Cells cells;
        std::istringstream parts(line.substr(1));
        for (std::string cell; std::getline(parts, cell, '|');) cells.push_back(Trim(cell));
        rows.push_back(cells);
    }
    return rows;
}

} // namespace markdown
