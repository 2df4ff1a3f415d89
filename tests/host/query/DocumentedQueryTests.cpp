// host/README.md's query examples, errors and property table, checked against
// the parser and the catalogue, so that the documents cannot drift from the
// behaviour again.
#include <gtest/gtest.h>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>
#include "QueryTreeText.h"
#include "tests/common/MarkdownTable.h"
#include "host/query/PropertyCatalogue.h"
#include "host/query/QueryLanguageHelp.h"
#include "host/query/QueryParser.h"
#include "host/query/QueryWidening.h"
#include "SearchOperatorTable.h"

namespace {

using markdown::Cells;
using markdown::TableAfter;

// A file of the clone, by its path below the top folder.
std::string ReadSource(const char* path)
{
#ifdef _WIN32
    // Wine reaches the Linux file system through drive Z:.
    std::ifstream file("Z:" KX_SOURCE_DIR + std::string(path), std::ios::binary);
#else
    std::ifstream file(KX_SOURCE_DIR + std::string(path), std::ios::binary);
#endif
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

std::string ReadHostReadme()
{
    return ReadSource("/host/README.md");
}

// `text` without its backticks.
std::string CodeSpan(const std::string& cell)
{
    EXPECT_TRUE(cell.size() >= 2 && cell.front() == '`' && cell.back() == '`') << cell;
    return cell.size() >= 2 ? cell.substr(1, cell.size() - 2) : cell;
}

KXString FromUtf8(const std::string& text)
{
    KXString result;
    for (size_t index = 0; index < text.size();) {
        const unsigned char lead = static_cast<unsigned char>(text[index]);
        const size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        unsigned long point = length == 1 ? lead : lead & (0x3F >> (length - 1));
        for (size_t k = 1; k < length && index + k < text.size(); ++k) {
            point = (point << 6) | (static_cast<unsigned char>(text[index + k]) & 0x3F);
        }
        index += length;
        if (point < 0x10000) {
            result.push_back(static_cast<KXCHAR>(point));
            continue;
        }
        point -= 0x10000;
        result.push_back(static_cast<KXCHAR>(0xD800 + (point >> 10)));
        result.push_back(static_cast<KXCHAR>(0xDC00 + (point & 0x3FF)));
    }
    return result;
}

// Each row of the table after heading is a query and what the parser answers for it: the tree the plug-in
// is sent when parses is true, else its error message.
void ExpectDocumentedAnswers(const char* heading, bool parses)
{
    const std::vector<Cells> rows = TableAfter(ReadHostReadme(), heading);
    ASSERT_FALSE(rows.empty());
    for (const Cells& row : rows) {
        ASSERT_EQ(2u, row.size());
        const std::string query = CodeSpan(row[0]);
        SCOPED_TRACE(query);
        QueryTree tree;
        QueryError error;
        const bool parsed = ParseQuery(FromUtf8(query), &tree, &error);
        EXPECT_EQ(parses, parsed);
        EXPECT_EQ(CodeSpan(row[1]),
                  parsed ? FormatQueryTree(WidenForPlugin(tree, TextForms{}).tree) : ToAscii(FormatQueryError(error)));
    }
}

TEST(DocumentedQueries, EveryExampleGivesItsDocumentedTree)
{
    ExpectDocumentedAnswers("### Examples", true);
}

TEST(DocumentedQueries, EveryDocumentedErrorIsTheParsersMessage)
{
    ExpectDocumentedAnswers("### Errors", false);
}

std::string CodeList(const KXString& aliases)
{
    const std::string list = ToAscii(aliases);
    if (list == "-") return list;
    std::string result = "`";
    for (char c : list) result += c == ' ' ? std::string(" `") : c == ',' ? std::string("`,") : std::string(1, c);
    return result + "`";
}

Cells DocumentedRow(const PropertyEntry& entry)
{
    return {CodeList(PropertyAliasList(entry)),     "`" + std::string(entry.key) + "`",
            PropertyKindName(entry.kind),           *entry.unit == '\0' ? "-" : entry.unit,
            "`" + std::string(entry.example) + "`", entry.description};
}

TEST(DocumentedQueries, PropertyTableIsTheCatalogueAndEveryExampleParses)
{
    const std::vector<Cells> rows = TableAfter(ReadHostReadme(), "### Properties");
    std::vector<Cells> catalogue;
    for (const PropertyEntry& entry : PropertyCatalogue()) catalogue.push_back(DocumentedRow(entry));
    EXPECT_EQ(catalogue, rows);

    for (const PropertyEntry& entry : PropertyCatalogue()) {
        if (entry.kind == PropertyKind::DateTime) continue; // its example shows the property to use instead
        SCOPED_TRACE(entry.example);
        QueryTree tree;
        QueryError error;
        EXPECT_TRUE(ParseQuery(FromUtf8(entry.example), &tree, &error)) << ToAscii(FormatQueryError(error));
    }
}

// kxsearch --help prints the text and the man page is made from it: the generator reads a line that starts
// with white space and "-" as an option, and the terminal and the page have 100 columns.
TEST(DocumentedQueries, QueryLanguageHelpFitsTheHelpAndTheManPage)
{
    std::istringstream text(QueryLanguageHelpText());
    size_t lines = 0;
    for (std::string line; std::getline(text, line); ++lines) {
        SCOPED_TRACE(line);
        EXPECT_LE(line.size(), 100u);
        const size_t first = line.find_first_not_of(' ');
        EXPECT_FALSE(first != std::string::npos && first > 0 && line[first] == '-');
        for (const char c : line) EXPECT_TRUE(c >= 0x20 && c < 0x7F);
    }
    EXPECT_GT(lines, 1u);
}

// The quoted texts of the grammar production that starts with "//   name", up to the next production, but
// for its remarks.
std::vector<std::string> GrammarWords(const std::string& idl, const std::string& name)
{
    std::vector<std::string> words;
    const size_t start = idl.find("//   " + name + " ");
    EXPECT_NE(std::string::npos, start) << name;
    if (start == std::string::npos) return words;
    size_t end = idl.find("\n//   ", start + 1);
    while (end != std::string::npos && idl.compare(end + 6, 1, " ") == 0) end = idl.find("\n//   ", end + 1);
    // The remarks in parentheses quote texts of their own.
    std::string production;
    int depth = 0;
    for (const char c : idl.substr(start, end - start)) {
        depth += c == '(' ? 1 : c == ')' ? -1 : 0;
        if (depth == 0 && c != ')') production += c;
    }
    for (size_t open = production.find('"'); open != std::string::npos;) {
        const size_t close = production.find('"', open + 1);
        words.push_back(production.substr(open + 1, close - open - 1));
        open = production.find('"', close + 1);
    }
    return words;
}

} // namespace

// The IDL's grammar names every operator the plug-in answers and every logical word, as the tables do.
TEST(DocumentedQueries, SyntaxGrammarIsTheOperatorTable)
{
    const std::string idl = ReadSource("/interfaces/KXSearchSyntax.idl");
    std::vector<std::string> operators;
    for (const SearchOperatorDescriptor& op : kSearchOperators) {
        if (op.support == SearchOperatorSupport::Answered) operators.push_back(op.name);
    }
    EXPECT_EQ(operators, GrammarWords(idl, "operator"));
    std::vector<std::string> connectives;
    for (const SearchConnectiveDescriptor& connective : kSearchConnectives) connectives.push_back(connective.word);
    EXPECT_EQ(connectives, GrammarWords(idl, "logical"));
}

// --help (and so the man page) names every operator a query may write and every logical word.
TEST(DocumentedQueries, QueryLanguageHelpNamesEveryOperator)
{
    const std::string help = QueryLanguageHelpText();
    for (const SearchOperatorDescriptor& op : kSearchOperators) {
        if (op.support != SearchOperatorSupport::Answered) continue;
        const std::string name = op.name;
        const bool named = help.find(" " + name + ",") != std::string::npos ||
                           help.find(" " + name + ";") != std::string::npos ||
                           help.find(" " + name + ")") != std::string::npos;
        EXPECT_TRUE(named) << name;
    }
    for (const SearchConnectiveDescriptor& connective : kSearchConnectives) {
        EXPECT_NE(std::string::npos, help.find("\"" + std::string(connective.word) + "\"")) << connective.word;
    }
}
