#include "QueryLanguageHelp.h"
#include <sstream>
#include "SearchOperatorTable.h"

namespace {

// Where the text of an item starts, and the width its lines keep to.
constexpr size_t kItemColumn = 25;
constexpr size_t kLineWidth = 95;

// The operators a comparison names, as the operator table lists them; exists has its own item (has genre).
std::string ComparisonOperators()
{
    std::string list;
    for (const SearchOperatorDescriptor& op : kSearchOperators) {
        if (op.support != SearchOperatorSupport::Answered || op.id == SearchOperatorId::Exists) continue;
        if (!list.empty()) list += ", ";
        list += op.name;
    }
    return list;
}

// An item: its term (kItemColumn wide), then text wrapped at kLineWidth, continued at kItemColumn.
std::string Wrapped(const std::string& term, const std::string& text)
{
    std::string item = term;
    size_t lineLength = term.size();
    bool lineStarts = true;
    std::istringstream words(text);
    for (std::string word; words >> word;) {
        if (!lineStarts && lineLength + 1 + word.size() > kLineWidth) {
            item += "\n" + std::string(kItemColumn, ' ');
            lineLength = kItemColumn;
            lineStarts = true;
        }
        if (!lineStarts) {
            item += ' ';
            ++lineLength;
        }
        item += word;
        lineLength += word.size();
        lineStarts = false;
    }
    return item + "\n";
}

} // namespace

const std::string& QueryLanguageHelpText()
{
    static const std::string text =
        std::string("Query language:\n"
                    "  Search terms and comparisons, joined by \"and\" (also between terms side by side) and \"or\";\n"
                    "  \"and\" binds tighter, parentheses group, texts match in any letter case.\n"
                    "  bach, \"two words\"      a search term: files whose name or one of the tags title, artist,\n"
                    "                         album, summary, keywords and comment holds the text\n"
                    "  tags:bach, name:bach   the tags only (tags contains bach), the file name only\n") +
        Wrapped("  title contains night   ", "PROPERTY OPERATOR VALUE, with " + ComparisonOperators() +
                                                 "; artist:queen is artist contains queen, year:1999 is year = 1999") +
        "  has genre              the files that have the property (also: genre exists)\n"
        "  not genre = rock       the opposite comparison, genre != rock (also written !genre = rock,\n"
        "                         or with a leading minus: -genre=rock); not (a and b) is not a or\n"
        "                         not b, not (a or b) is not a and not b. Like every comparison, the\n"
        "                         opposite is false for a file without the property: a file without\n"
        "                         a genre is found by neither genre = rock nor not genre = rock. A\n"
        "                         search term, tags and has cannot be negated (a file without a tag\n"
        "                         cannot be asked for): name the property, as in\n"
        "                         name doesNotContain live.\n"
        "  Joins are words: && and || are refused, and so is | in a word.\n"
        "  A duration or a date names a span at the precision written: duration = 0:04 is 4.000 s up\n"
        "  to 5 s, 4.25s is 4.250 s up to 4.251 s, 2m a whole minute, date = 1975 the whole year; < is\n"
        "  before the span, > after it. long and json show milliseconds (0:04.250). Dates are in the\n"
        "  local zone (TZ): date literals, tag dates without a zone, and shown dates, which long and\n"
        "  json write with their offset (2024-06-01T02:00:00+09:00); a time written with one, as\n"
        "  shown, keeps it.\n"
        "  * and ? are no wildcards. contains finds a text anywhere, so a star at either end of its text\n"
        "  is dropped (title contains night* is title contains night); name = \"*text*\" is name contains\n"
        "  text, name = \"text*\" finds the names that start with text, and name = \"*.flac\" is name\n"
        "  contains .flac, which kxsearch notes. Any other * or ? is looked for as written, with a\n"
        "  warning on standard error.\n"
        "  Quote a text that holds white space, quotes, parentheses or = ! < >, or that is and, or or\n"
        "  not, in double quotes (single quotes quote nothing); inside them \\\" is a quote and \\\\ a\n"
        "  backslash. A query given as several arguments (kxsearch title = \"Silent Night\", which the\n"
        "  shell hands over without its quotes) takes each argument as one token: one that holds white\n"
        "  space or a quote is a quoted text, so kxsearch 'genre = rock' 'year > 1990' looks for two\n"
        "  texts (with a warning): write kxsearch 'genre = rock and year > 1990'.\n";
    return text;
}
