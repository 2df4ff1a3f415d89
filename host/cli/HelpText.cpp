/*
 * Builds the --help text and the tab-separated option dump from the same option table and property
 * catalogue, so a changed row shows in both. Rows without help text are left out of both, and
 * HelpOf puts the default folder into the rest. Option help and aliases are laid out by
 * AppendWrapped, which appends to a text that already holds the start of the line.
 */
#include "HelpText.h"
#include <cstring>
#include <cwchar>
#include <vector>
#include "OptionTable.h"
#include "OutputStream.h"
#include "ResultValues.h"
#include "UnixPaths.h"
#include "host/query/AsciiText.h"
#include "host/query/PropertyCatalogue.h"
#include "host/query/QueryLanguageHelp.h"

namespace {

constexpr size_t kWidth = 100;
// Leaves 74 of the 100 characters of a line for the help.
constexpr size_t kHelpColumn = 26;

// Words appended to text, wrapped at kWidth; a new line starts with indent.
void AppendWrapped(const std::wstring& words, const std::wstring& indent, std::wstring* text)
{
    // The width used so far is counted from the last newline in text, so option names or a heading
    // already on the line take their share of kWidth.
    size_t lineStart = text->rfind(L'\n');
    lineStart = lineStart == std::wstring::npos ? 0 : lineStart + 1;
    size_t at = 0;
    while (at < words.size()) {
        size_t end = words.find(L' ', at);
        if (end == std::wstring::npos) end = words.size();
        const std::wstring word = words.substr(at, end - at);
        // A line that ends in a space, such as padding or a fresh indent, counts as empty: its
        // next word gets neither a further space nor a line break. A word too long for any line
        // therefore stands whole on its own line and runs past kWidth.
        const bool lineEmpty = text->size() == lineStart || text->back() == L' ';
        // The 1 is the space before the word. A line of 95 characters still takes a word of 4,
        // which makes 100, while a word of 5 moves to the next line.
        if (!lineEmpty && text->size() - lineStart + 1 + word.size() > kWidth) {
            *text += L"\n" + indent;
            // Points just behind the newline, so that the indent counts towards the width of the
            // new line.
            lineStart = text->size() - indent.size();
        } else if (!lineEmpty) {
            *text += L' ';
        }
        *text += word;
        // Steps over the space. After the last word this is one past the end of words, which ends
        // the loop.
        at = end + 1;
    }
}

std::wstring NamesColumn(const OptionRow& row)
{
    // Both forms are six characters wide, so the long names line up whether or not there is a
    // short one.
    std::wstring names = row.shortName != 0 ? std::wstring(L"  -") + row.shortName + L", " : L"      ";
    names += L"--" + std::wstring(row.longName);
    if (row.valueName != nullptr) names += L" " + std::wstring(row.valueName);
    return names;
}

std::wstring HelpOf(const OptionRow& row, const std::wstring& defaultFolder)
{
    std::wstring help = row.help;
    const std::wstring placeholder = L"{default folder}";
    const size_t at = help.find(placeholder);
    // Replaces the first placeholder only; a row that named the folder twice would show the second
    // one unreplaced.
    if (at != std::wstring::npos) help.replace(at, placeholder.size(), defaultFolder);
    return help;
}

const wchar_t kUsageHead[] = L"usage: kxsearch [options] QUERY [FOLDER...]\n"
                             L"Searches folders for files whose name or media tags match QUERY.\n"
                             L"\n";

const wchar_t kExamples[] = L"\n"
                            L"Examples:\n"
                            L"  kxsearch 'title contains \"night\"'\n"
                            L"  kxsearch -f ~/Music 'artist contains \"bach\" and year < 1990'\n"
                            L"  kxsearch -f ~/Music --format long --fields title,duration 'genre contains \"jazz\"'\n"
                            L"  kxsearch -f ~/Music -0 'name contains \".flac\"' | xargs -0 ls -l\n"
                            L"\n";

const wchar_t kExitStatusText[] =
    L"Exit status: 0 when there is at least one result, 1 when there is none, 2 on any error\n"
    L"(also when nothing could be searched, something could not be read or the search was aborted),\n"
    L"130 when interrupted.\n";

// The catalogue's aliases, wrapped, the second of a pair in parentheses; the
// default fields' alias comes last, with what it means.
std::wstring AliasLines()
{
    std::vector<std::wstring> items;
    std::wstring defaultFields;
    for (const PropertyEntry& entry : PropertyCatalogue()) {
        if (entry.aliases[0] == nullptr) continue;
        std::wstring item = FromAscii(entry.aliases[0]);
        // The entry of the default fields is held back here and added after the loop, wherever it
        // stands in the catalogue.
        if (std::strcmp(entry.key, kDefaultFieldsKey) == 0) {
            if (entry.aliases[1] != nullptr) item += L" (" + FromAscii(entry.aliases[1]) + L")";
            defaultFields = L"and " + item + L": the default fields, which a bare word searches besides the name";
            continue;
        }
        if (entry.aliases[1] != nullptr) item += L" (" + FromAscii(entry.aliases[1]) + L")";
        // The comma belongs to the item, so wrapping cannot put it at the start of a line.
        items.push_back(item + L",");
    }
    if (!defaultFields.empty()) items.push_back(defaultFields + L";");
    items.push_back(L"kxsearch --list-properties lists them all.");
    std::wstring text = L"Property aliases:";
    for (const std::wstring& item : items) AppendWrapped(item, L"", &text);
    return text + L"\n\n";
}

// These words are the fifth field of a dump line, so changing one changes what the dump's reader
// has to understand.
const wchar_t* CompletionName(ValueCompletion completion) noexcept
{
    switch (completion) {
    case ValueCompletion::None: return L"none";
    case ValueCompletion::Folder: return L"folder";
    case ValueCompletion::File: return L"file";
    case ValueCompletion::PropertyList: return L"properties";
    case ValueCompletion::Words: return L"words";
    case ValueCompletion::Query: return L"query";
    }
    return L"none";
}

} // namespace

std::wstring DefaultFolderText()
{
    // An empty variable counts as an unset one.
    const wchar_t* named = ::_wgetenv(L"KXSEARCH_DEFAULT_FOLDER");
    if (named == nullptr || *named == L'\0') return L"the current folder";
    // The launchers name the current folder unless their caller named another.
    const std::string current = UnixPathsAvailable() ? UnixPathFromWindows(CurrentFolder()) : std::string();
    // Compares the spelling, not the folder: another spelling of the current folder is shown as it
    // was given. Without Unix paths current stays empty, and the named folder is shown.
    return !current.empty() && FromUtf8ForDisplay(current) == named ? L"the current folder" : std::wstring(named);
}

std::wstring OptionLines(const std::wstring& defaultFolder)
{
    std::wstring text;
    for (const OptionRow& row : OptionRows()) {
        if (row.help == nullptr) continue;
        std::wstring line = NamesColumn(row);
        // At least two spaces part the names from the help. Names of 20 characters get 6 spaces;
        // names of 25 would leave only one, so their help starts on the next line, behind 26
        // spaces. Either way the line ends in a space, and AppendWrapped adds none.
        line += line.size() + 2 <= kHelpColumn ? std::wstring(kHelpColumn - line.size(), L' ')
                                               : L"\n" + std::wstring(kHelpColumn, L' ');
        AppendWrapped(HelpOf(row, defaultFolder), std::wstring(kHelpColumn, L' '), &line);
        text += line + L"\n";
    }
    return text;
}

const wchar_t* UsageText() noexcept
{
    // Made once, at the first --help.
    static const std::wstring text = kUsageHead + OptionLines(DefaultFolderText()) + kExamples +
                                     FromAscii(QueryLanguageHelpText().c_str()) + L"\n" + AliasLines() +
                                     kExitStatusText;
    // The static string owns the characters, so the pointer stays valid while the program runs and
    // the caller frees nothing. The default folder in it is the one found at the first call.
    return text.c_str();
}

std::wstring OptionTableDump()
{
    std::wstring text;
    for (const OptionRow& row : OptionRows()) {
        if (row.help == nullptr) continue;
        text += L"option\t";
        if (row.shortName != 0) text += std::wstring(L"-") + row.shortName;
        // A missing short name, value name or word list leaves its field empty but keeps the tab,
        // so that each field stays at its place.
        text += L"\t--" + std::wstring(row.longName) + L"\t" + (row.valueName != nullptr ? row.valueName : L"") +
                L"\t" + CompletionName(row.completion) + L"\t" + JoinWords(row.words, L" ") + L"\t" +
                HelpOf(row, DefaultFolderText()) + L"\n";
    }
    std::wstring aliases;
    std::wstring fields; // what --fields takes: the aliases and dotted keys of stored values
    std::wstring keys;
    for (const PropertyEntry& entry : PropertyCatalogue()) {
        DisplayField field;
        // Only the answer matters here, not the field: it tells whether --fields can take this
        // property.
        const bool stored = FindDisplayField(FromAscii(entry.key), &field);
        for (const char* alias : entry.aliases) {
            if (alias == nullptr) continue;
            aliases += (aliases.empty() ? L"" : L" ") + FromAscii(alias);
            if (stored) fields += (fields.empty() ? L"" : L" ") + FromAscii(alias);
        }
        // Each key brings its own leading space, so keys can follow fields directly in the last
        // line: "a b" and " x.y" give "a b x.y".
        if (stored) keys += L" " + FromAscii(entry.key);
    }
    return text + L"properties\t" + aliases + L"\nfields\t" + fields + keys + L"\n";
}
