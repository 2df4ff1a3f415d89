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
                    "  \"and\" binds tighter, parentheses group, texts match in any letter case and in either\n"
                    "  Unicode form (composed, or decomposed as copied from a Mac).\n"
                    "  bach, \"two words\"      a search term: files whose name or one of the tags title, artist,\n"
                    "                         album, summary, keywords and comment holds the text\n"
                    "  tags:bach, name:bach   the tags only (tags contains bach), the file name only\n") +
        Wrapped("  tag.mood:calm          ",
                "a tag field by its own name, as a text (an ID3v2 TXXX:MOOD, a Vorbis or APE MOOD, an MP4 freeform "
                "atom MOOD); lyrics, disc, bpm, compilation and format have names of their own, and a search term "
                "does not look in the lyrics (lyrics:lantern does)") +
        Wrapped("  title contains night   ", "PROPERTY OPERATOR VALUE, with " + ComparisonOperators() +
                                                 "; containsWord is contains of whole words (as rg -w: live, "
                                                 "not Alive); artist:queen is artist contains queen, year:1999 "
                                                 "is year = 1999") +
        "  genre = Electronic     one of the tag's several values (shown joined by \"; \") is Electronic;\n"
        "                         genre != Electronic: the file has a genre and none of them is\n"
        "  has genre              the files that have the property (also: genre exists)\n"
        "  not genre = rock       every file that genre = rock does not find, files without a genre\n"
        "                         included (also !genre=rock and -genre=rock; not has genre, not\n"
        "                         night, not tags:live), so a query and its opposite add up to every\n"
        "                         file. genre != rock and doesNotContain are comparisons: the file\n"
        "                         must have the property.\n"
        "  year:1990..1999        a range of a number, size, duration or date, both ends included,\n"
        "                         either open: size:1MB.., duration:3m..5m, date = ..1999\n"
        "  ext = flac, ext:flac   the extension; path contains radiohead: the path as printed\n"
        "  modified > 2weeks      ages relative to now (3d, 12h, 1month; > is since then); today and\n"
        "                         yesterday are those days: modified = today\n"
        "  Joins are words: && and || are refused, and so is | in a word; title::x, ^artist:x and\n"
        "  artist:a,b are refused with the form to write. A ! inside a word is part of it (P!nk).\n"
        "  Durations compare as quantities: duration > 3m is longer than 180 s, duration > 0 any length;\n"
        "  = and != take the span at the precision written: duration = 0:04 is 4.000 s up to 5 s, 4.25s\n"
        "  is 4.250 s up to 4.251 s, so = finds what long shows. A date names a period as precise as\n"
        "  written (date = 1975 is the whole year; < is before it, > after it). long and json show\n"
        "  milliseconds (0:04.250). Dates are in the\n"
        "  local zone (TZ): date literals, tag dates without a zone, and shown dates, which long and\n"
        "  json write with their offset (2024-06-01T02:00:00+09:00); a time written with one, as\n"
        "  shown, keeps it.\n"
        "  * and ? are no wildcards. contains finds a text anywhere, so a star at either end of its text\n"
        "  is dropped (title contains night* is title contains night); name = \"*text*\" is name contains\n"
        "  text, name = \"text*\" finds the names that start with text, and name = \"*.flac\" those that\n"
        "  end with .flac. Any other * or ? is looked for as written, with a warning on standard error.\n"
        "  Cost: where the plug-in cannot say the query (not over a tag, = on a tag, containsWord, the\n"
        "  end of a name, ext, path, a text with two Unicode forms) it is sent a wider query and kxsearch\n"
        "  checks each result: not title contains x reads every file's tags (over 2,035 media files\n"
        "  0.34 s against 0.29 s for title contains x, 1.16x); = on a tag costs what contains does.\n"
        "  Values: an empty tag counts as missing. bitrate is the average over the length where the\n"
        "  format gives the audio's size (FLAC, Ogg, WAV, an MP3 with a VBR header), else the rate its\n"
        "  header states (another MP3's first frame, WMA, M4A). A tag's date may start with spaces; a\n"
        "  field out of range (2004-13, 2004-02-30) makes it no date at all. A WMA attribute held in\n"
        "  two header objects gives its values in the order the header holds the objects.\n"
        "  Quote a text that holds white space, quotes, parentheses or = < >, or that is and, or or\n"
        "  not, in double quotes (single quotes quote nothing); inside them \\\" is a quote and \\\\ a\n"
        "  backslash. A query given as several arguments (kxsearch title = \"Silent Night\", which the\n"
        "  shell hands over without its quotes) takes each argument as one token: one that holds white\n"
        "  space or a quote is a quoted text, so kxsearch 'genre = rock' 'year > 1990' looks for two\n"
        "  texts (with a warning): write kxsearch 'genre = rock and year > 1990'.\n";
    return text;
}
