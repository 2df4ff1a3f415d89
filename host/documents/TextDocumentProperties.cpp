/*
 * Reads properties from HTML pages and Markdown front matter by scanning the text, without a full
 * parser for either. Both readers take the start of the file from Head and pass what they find
 * through helpers that resolve references, quotes and lists. The HTML search runs over a
 * lower-case copy while values are cut from the text as written, which relies on Lower keeping
 * every byte at its offset.
 */
#include "TextDocumentProperties.h"
#include "Utf8.h"
#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

// An empty or unreadable file gives an empty string, in which the callers find none of their
// markers, so they return false without a case of their own.
std::string Head(ByteSource& source)
{
    std::string head(static_cast<size_t>(std::min<uint64_t>(source.Size(), kTextDocumentHead)), '\0');
    size_t read = 0;
    if (!source.ReadAt(0, &head[0], head.size(), &read)) read = 0;
    head.resize(read);
    // A byte order mark is no part of the text.
    if (head.compare(0, 3, "\xEF\xBB\xBF") == 0) head.erase(0, 3);
    return head;
}

std::string Lower(std::string text)
{
    // tolower is defined only for unsigned char values and EOF; the cast keeps bytes from 0x80 up
    // in that range.
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// HTML's text with its character references resolved (the numeric ones and
// the few that titles use) and runs of white space made one space.
std::string HtmlText(std::string_view raw)
{
    static const struct
    {
        const char* name;
        const char* text;
    } kNamed[] = {{"amp", "&"}, {"lt", "<"}, {"gt", ">"}, {"quot", "\""}, {"apos", "'"}, {"nbsp", " "}};
    std::string text;
    bool space = false;
    for (size_t i = 0; i < raw.size(); ++i) {
        const char c = raw[i];
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
            // A run is only noted here and written before the next other character, so white space
            // at either end vanishes: " a  b " gives "a b".
            space = !text.empty();
            continue;
        }
        if (space) text += ' ';
        space = false;
        const size_t end = c == '&' ? raw.find(';', i) : std::string_view::npos;
        // The semicolon must lie within 10 bytes of the ampersand; otherwise the ampersand is
        // plain text, as in "Q & A".
        if (end == std::string_view::npos || end - i > 10) {
            text += c;
            continue;
        }
        const std::string name(raw.substr(i + 1, end - i - 1));
        bool resolved = false;
        if (name.size() > 1 && name[0] == '#') {
            const bool hex = name[1] == 'x' || name[1] == 'X';
            char* stop = nullptr;
            const unsigned long code = std::strtoul(name.c_str() + (hex ? 2 : 1), &stop, hex ? 16 : 10);
            // The number must use up the whole name: "&#x41;" gives A, while "&#4z;" stays as
            // written.
            if (stop != nullptr && *stop == '\0') {
                // Tested before the cast, which could cut a 64-bit value down to some valid code
                // point.
                AppendUtf8(text, code > 0x10FFFF ? 0xFFFD : static_cast<uint32_t>(code));
                resolved = true;
            }
        }
        for (const auto& named : kNamed) {
            if (!resolved && name == named.name) {
                text += named.text;
                resolved = true;
            }
        }
        if (!resolved) {
            // Only the ampersand is copied; the rest of an unknown reference then passes through
            // the loop as ordinary text.
            text += c;
            continue;
        }
        // The loop's own increment then steps past the semicolon.
        i = end;
    }
    return text;
}

// The value of attribute in the tag's text (from after its name up to its '>'), or empty.
std::string AttributeOf(const std::string& tag, const std::string& lowerTag, const char* attribute)
{
    const std::string wanted = attribute;
    for (size_t at = lowerTag.find(wanted); at != std::string::npos; at = lowerTag.find(wanted, at + 1)) {
        // A match counts only after white space and before an equals sign, so a search for "name"
        // passes over "data-name" and goes on to the next match.
        const bool starts = at > 0 && std::isspace(static_cast<unsigned char>(lowerTag[at - 1]));
        size_t cursor = at + wanted.size();
        while (cursor < tag.size() && std::isspace(static_cast<unsigned char>(tag[cursor]))) ++cursor;
        if (!starts || cursor >= tag.size() || tag[cursor] != '=') continue;
        ++cursor;
        while (cursor < tag.size() && std::isspace(static_cast<unsigned char>(tag[cursor]))) ++cursor;
        if (cursor >= tag.size()) return std::string();
        const char quote = tag[cursor];
        if (quote == '"' || quote == '\'') {
            const size_t end = tag.find(quote, cursor + 1);
            return end == std::string::npos ? std::string()
                                            : HtmlText(std::string_view(tag).substr(cursor + 1, end - cursor - 1));
        }
        size_t end = cursor;
        while (end < tag.size() && !std::isspace(static_cast<unsigned char>(tag[end])) && tag[end] != '>') ++end;
        return HtmlText(std::string_view(tag).substr(cursor, end - cursor));
    }
    return std::string();
}

std::string Unquoted(std::string value)
{
    value = Trimmed(std::move(value));
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
        return value.substr(1, value.size() - 2);
    return value;
}

// "[a, b]" or "a, b" as its items.
FieldValues ListItems(const std::string& value)
{
    std::string items = Trimmed(value);
    if (items.size() >= 2 && items.front() == '[' && items.back() == ']') items = items.substr(1, items.size() - 2);
    FieldValues values;
    // Text without a comma is a list of one. An empty item, as in "a,,b", is kept here and dropped
    // later by Offer.
    size_t start = 0;
    for (size_t end; (end = items.find(',', start)) != std::string::npos; start = end + 1)
        values.push_back(Unquoted(items.substr(start, end - start)));
    values.push_back(Unquoted(items.substr(start)));
    return values;
}

} // namespace

bool ReadHtmlProperties(ByteSource& source, DocumentFields& fields)
{
    const std::string head = Head(source);
    const std::string lower = Lower(head);
    if (lower.find("<html") == std::string::npos && lower.find("<head") == std::string::npos &&
        lower.find("<title") == std::string::npos)
        return false;
    // The head ends where the body starts.
    const size_t end = std::min(lower.find("<body"), lower.size());
    const size_t title = lower.find("<title");
    // A failed find gives npos, which is never below end, so this one comparison covers both a
    // missing title and one that starts after the body does. The meta loop below ends by the same
    // test.
    const size_t titleText = title < end ? lower.find('>', title) : std::string::npos;
    const size_t titleEnd = titleText == std::string::npos ? std::string::npos : lower.find("</title", titleText);
    if (titleEnd != std::string::npos)
        Offer(fields.title, HtmlText(std::string_view(head).substr(titleText + 1, titleEnd - titleText - 1)));
    for (size_t meta = lower.find("<meta"); meta < end; meta = lower.find("<meta", meta + 1)) {
        const size_t close = lower.find('>', meta);
        if (close == std::string::npos) break;
        // 5 is the length of the tag's opening, so the text keeps the white space that AttributeOf
        // requires before an attribute's name.
        const std::string tag = head.substr(meta + 5, close - meta - 5);
        const std::string lowerTag = lower.substr(meta + 5, close - meta - 5);
        const std::string name = Lower(AttributeOf(tag, lowerTag, "name"));
        if (name == "author") Offer(fields.creator, AttributeOf(tag, lowerTag, "content"));
        if (name == "keywords") Offer(fields.keywords, AttributeOf(tag, lowerTag, "content"));
    }
    return true;
}

bool ReadMarkdownProperties(ByteSource& source, DocumentFields& fields)
{
    const std::string head = Head(source);
    if (head.compare(0, 4, "---\n") != 0 && head.compare(0, 5, "---\r\n") != 0) return false;
    FieldValues* list = nullptr; // the field that "- item" lines add to
    // Gathered here and offered as a whole after the loop, so that empty items are dropped and
    // keywords already set are kept.
    FieldValues tags;
    bool closed = false;
    // The opening line was matched with its line break, so this find cannot fail.
    for (size_t start = head.find('\n') + 1; start < head.size();) {
        size_t end = head.find('\n', start);
        if (end == std::string::npos) end = head.size();
        std::string line = head.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        start = end + 1;
        if (line == "---" || line == "...") {
            closed = true;
            break;
        }
        const std::string trimmed = Trimmed(line);
        if (list != nullptr && trimmed.compare(0, 2, "- ") == 0) {
            list->push_back(Unquoted(trimmed.substr(2)));
            continue;
        }
        // Any line that is not an item ends the list, a blank one included; later items are then
        // ignored until another key opens a list.
        list = nullptr;
        const size_t colon = line.find(':');
        // Indented lines are skipped, so a title nested under another key is not taken for the
        // document's own.
        if (colon == std::string::npos || line.empty() || std::isspace(static_cast<unsigned char>(line[0]))) continue;
        const std::string key = Lower(Trimmed(line.substr(0, colon)));
        const std::string value = Trimmed(line.substr(colon + 1));
        if (key == "title") Offer(fields.title, Unquoted(value));
        // With nothing after the colon, an empty list is offered, which changes nothing, and the
        // item lines that follow supply the names instead.
        if (key == "author" || key == "authors")
            Offer(fields.creator, value.empty() ? FieldValues() : ListItems(value));
        if (key == "date") Offer(fields.date, Unquoted(value));
        if (key == "tags" || key == "keywords") {
            if (value.empty()) list = &tags;
            else if (tags.empty()) tags = ListItems(value);
        }
        if ((key == "author" || key == "authors") && value.empty()) list = &fields.creator;
    }
    Offer(fields.keywords, std::move(tags));
    // Text that opens with dashes but has no closing line within the head is refused. Values may
    // already have been stored in fields by then, so a false result does not mean they are
    // untouched.
    return closed && !fields.Empty();
}
