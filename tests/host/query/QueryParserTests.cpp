/*
 * Checks the host's query language from text to syntax tree: a query string goes through
 * ParseQuery, which either returns true with a filled QueryTree or returns false with a filled
 * QueryError. Two large tables pair queries with the exact printed tree or the exact error
 * message, and the tests walk them row by row, so a new rule of the grammar can be covered by a
 * new row. FormatQueryTree, ToAscii and FormatQueryError turn the results into plain text that
 * gtest can compare and print. Further tests cover the nesting limit, a very long chain,
 * command-line arguments joined by JoinQueryArguments before parsing, and the warnings that a
 * successful parse leaves in the tree. The tests share nothing but constant tables, so they can
 * run in any order.
 */
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include "QueryTreeText.h"
#include "host/query/QueryArguments.h"
#include "host/query/QueryParser.h"

namespace {

// A query that must parse, with the tree it must give. A bare term such as night is expected as an
// "or" of two comparisons, one on the file name and one on the default fields, so even a short
// query of terms prints a long tree. The "or" of that expansion is in lower case, while an "or"
// from the query keeps its letters: in a AND b Or c the outer node prints as Or, the next as AND,
// and the three inner ones as or.
struct AcceptedQuery
{
    // The query as the parser receives it, after C++ has resolved its own escapes. Inside quoted
    // text a backslash keeps the character after it, which is how a quote or a backslash gets into
    // a literal. It does not start a Unicode escape: a backslash followed by u00e9 comes out as
    // the plain letters u00e9, while the row with the real accented character keeps that
    // character.
    const KXCHAR* query;
    // The expected output of FormatQueryTree: the operator first, then its operands from left to
    // right, so the brackets show how the parser grouped the query. Literals are printed between
    // quotes with nothing escaped inside, so quotes within a literal appear bare. Characters
    // outside ASCII appear as a backslash, u and four upper-case hex digits. A mark may follow the
    // literal: word for a whole-word match, end for a match at the end of the value.
    const char* tree;
};

// Tick values can be worked out by hand when a date row is added: they count 100 ns steps from the
// start of 1601, and a day has 864000000000 of them. The year 1975 starts 374 years later, which
// is 374 * 365 + 90 leap days = 136600 days, or 118022400000000000 ticks. Periods are half open,
// so the upper limit for 1975 is the first tick of 1976, 365 days on: 118337760000000000. In the
// same way a minute adds 600000000 ticks and a second 10000000.
const AcceptedQuery g_accepted[] = {
    {KX_TEXT("KXSEARCH.Property.Title contains \"night\""), "(contains KXSEARCH.Property.Title \"night\")"},
    {KX_TEXT("KXDS.MetaData.Album = Abbey"), "(= KXDS.MetaData.Album \"Abbey\")"},
    // Known dotted names match in any letter case and pass on in their proper case.
    {KX_TEXT("kxsearch.property.title != x"), "(!= KXSEARCH.Property.Title \"x\")"},
    {KX_TEXT("kxds.metadata.year > 2010"), "(> KXDS.MetaData.Year \"2010\")"},
    {KX_TEXT("name contains .mp3"), "(contains KXSEARCH.Property.FileName \".mp3\")"},
    {KX_TEXT("Title = \"A\""), "(= KXSEARCH.Property.Title \"A\")"},
    {KX_TEXT("artist contains bach or creator contains bach"),
     "(or (contains KXSEARCH.Property.Creator \"bach\") (contains KXSEARCH.Property.Creator \"bach\"))"},
    // The default fields alone, without the file name.
    {KX_TEXT("any contains live or tags:rain"),
     "(or (contains KXSEARCH.DefaultFields \"live\") (contains KXSEARCH.DefaultFields \"rain\"))"},
    {KX_TEXT("track >= 3"), "(>= KXDS.MetaData.TrackNumber \"3\")"},
    {KX_TEXT("year<1999"), "(< KXDS.MetaData.Year \"1999\")"},
    // A term alone searches the default fields.
    {KX_TEXT("night"),
     "(or (contains KXSEARCH.Property.FileName \"night\") (contains KXSEARCH.DefaultFields \"night\"))"},
    {KX_TEXT("\"two words\""),
     "(or (contains KXSEARCH.Property.FileName \"two words\") (contains KXSEARCH.DefaultFields \"two words\"))"},
    {KX_TEXT("\"say \\\"hi\\\" \\\\ bye\""), "(or (contains KXSEARCH.Property.FileName \"say \"hi\" \\ bye\") "
                                             "(contains KXSEARCH.DefaultFields \"say \"hi\" \\ bye\"))"},
    {KX_TEXT("title contains \"\\u00e9t\\u00e9\""), "(contains KXSEARCH.Property.Title \"u00e9tu00e9\")"},
    {KX_TEXT("title contains \u00e9t\u00e9"), "(contains KXSEARCH.Property.Title \"\\u00E9t\\u00E9\")"},
    // The logical words in any letter case, kept as written; "and" binds tighter; chains fold left.
    {KX_TEXT("a AND b Or c"),
     "(Or (AND (or (contains KXSEARCH.Property.FileName \"a\") (contains KXSEARCH.DefaultFields \"a\")) (or (contains "
     "KXSEARCH.Property.FileName \"b\") (contains KXSEARCH.DefaultFields \"b\"))) "
     "(or (contains KXSEARCH.Property.FileName \"c\") (contains KXSEARCH.DefaultFields \"c\")))"},
    {KX_TEXT("a or b and c"),
     "(or (or (contains KXSEARCH.Property.FileName \"a\") (contains KXSEARCH.DefaultFields \"a\")) (and (or (contains "
     "KXSEARCH.Property.FileName \"b\") (contains KXSEARCH.DefaultFields \"b\")) "
     "(or (contains KXSEARCH.Property.FileName \"c\") (contains KXSEARCH.DefaultFields \"c\"))))"},
    {KX_TEXT("a and b and c"),
     "(and (and (or (contains KXSEARCH.Property.FileName \"a\") (contains KXSEARCH.DefaultFields \"a\")) (or (contains "
     "KXSEARCH.Property.FileName \"b\") (contains KXSEARCH.DefaultFields \"b\"))) "
     "(or (contains KXSEARCH.Property.FileName \"c\") (contains KXSEARCH.DefaultFields \"c\")))"},
    {KX_TEXT(" ( a or b ) and\tc\n"),
     "(and (or (or (contains KXSEARCH.Property.FileName \"a\") (contains KXSEARCH.DefaultFields \"a\")) (or (contains "
     "KXSEARCH.Property.FileName \"b\") (contains KXSEARCH.DefaultFields \"b\"))) "
     "(or (contains KXSEARCH.Property.FileName \"c\") (contains KXSEARCH.DefaultFields \"c\")))"},
    {KX_TEXT("((title=x))"), "(= KXSEARCH.Property.Title \"x\")"},
    // In the literal's place any word is a literal, "and" included.
    {KX_TEXT("title contains and"), "(contains KXSEARCH.Property.Title \"and\")"},
    // Terms side by side are joined with "and"; prop:value is a comparison.
    {KX_TEXT("Bohemian Rhapsody"),
     "(and (or (contains KXSEARCH.Property.FileName \"Bohemian\") (contains KXSEARCH.DefaultFields \"Bohemian\")) (or "
     "(contains KXSEARCH.Property.FileName \"Rhapsody\") (contains KXSEARCH.DefaultFields \"Rhapsody\")))"},
    {KX_TEXT("title contains x \"y z\" or (a)b"),
     "(or (and (contains KXSEARCH.Property.Title \"x\") (or (contains KXSEARCH.Property.FileName \"y z\") (contains "
     "KXSEARCH.DefaultFields \"y z\"))) "
     "(and (or (contains KXSEARCH.Property.FileName \"a\") (contains KXSEARCH.DefaultFields \"a\")) (or (contains "
     "KXSEARCH.Property.FileName \"b\") (contains KXSEARCH.DefaultFields \"b\"))))"},
    {KX_TEXT("artist:queen live.at.vienna"),
     "(and (contains KXSEARCH.Property.Creator \"queen\") (or (contains KXSEARCH.Property.FileName \"live.at.vienna\") "
     "(contains KXSEARCH.DefaultFields \"live.at.vienna\")))"},
    {KX_TEXT("ARTIST:\"the lanterns\" year:2006"),
     "(and (contains KXSEARCH.Property.Creator \"the lanterns\") (= KXDS.MetaData.Year \"2006\"))"},
    {KX_TEXT("2:00 title"),
     "(and (or (contains KXSEARCH.Property.FileName \"2:00\") (contains KXSEARCH.DefaultFields \"2:00\")) (or "
     "(contains KXSEARCH.Property.FileName \"title\") (contains KXSEARCH.DefaultFields \"title\")))"},
    // A property alone asks for a value: true for every text and number the property may hold.
    {KX_TEXT("genre exists true"), "(>= KXDS.MetaData.Genre \"\")"},
    {KX_TEXT("genre exists \"TRUE\" rock"),
     "(and (>= KXDS.MetaData.Genre \"\") (or (contains KXSEARCH.Property.FileName \"rock\") (contains "
     "KXSEARCH.DefaultFields \"rock\")))"},
    {KX_TEXT("genre exists and has year"),
     "(and (>= KXDS.MetaData.Genre \"\") (>= KXDS.MetaData.Year \"-2147483648\"))"},
    {KX_TEXT("has duration or size exists TRUE"),
     "(or (>= KXDS.MetaData.Duration \"-9223372036854775808\") (>= KXDS.MetaData.Size \"-9223372036854775808\"))"},
    {KX_TEXT("genre exists false"), "(not (>= KXDS.MetaData.Genre \"\"))"},
    // Numbers are checked and written in decimal; durations in milliseconds, sizes in bytes.
    {KX_TEXT("year = 0042"), "(= KXDS.MetaData.Year \"42\")"},
    // Degrees are signed decimals, passed on as written; a photo's date taken is the date.
    {KX_TEXT("latitude > -33.86 and long <= +151.2"),
     "(and (> KXDS.MetaData.Latitude \"-33.86\") (<= KXDS.MetaData.Longitude \"+151.2\"))"},
    {KX_TEXT("model contains EOS and pages > 2"),
     "(and (contains KXDS.MetaData.CameraModel \"EOS\") (> KXDS.MetaData.PageCount \"2\"))"},
    // A duration orders as the quantity written ("> 90" is longer than 90 s); "=" and "!=" take the span
    // at the precision written: its last unit when whole, the millisecond it names with a fraction.
    {KX_TEXT("duration > 90"), "(>= KXDS.MetaData.Duration \"90001\")"},
    {KX_TEXT("duration = 0:04"), "(and (>= KXDS.MetaData.Duration \"4000\") (< KXDS.MetaData.Duration \"5000\"))"},
    {KX_TEXT("duration = 4.25s"), "(and (>= KXDS.MetaData.Duration \"4250\") (< KXDS.MetaData.Duration \"4251\"))"},
    {KX_TEXT("duration = 0:04.250"), "(and (>= KXDS.MetaData.Duration \"4250\") (< KXDS.MetaData.Duration \"4251\"))"},
    {KX_TEXT("duration = 1.001"), "(and (>= KXDS.MetaData.Duration \"1001\") (< KXDS.MetaData.Duration \"1002\"))"},
    {KX_TEXT("duration = 1.00051s"), "(and (>= KXDS.MetaData.Duration \"1000\") (< KXDS.MetaData.Duration \"1001\"))"},
    {KX_TEXT("duration >= 1m30s"), "(>= KXDS.MetaData.Duration \"90000\")"},
    {KX_TEXT("duration < 3min or duration > 1hour2minutes"),
     "(or (< KXDS.MetaData.Duration \"180000\") (>= KXDS.MetaData.Duration \"3720001\"))"},
    {KX_TEXT("duration <= 2m"), "(< KXDS.MetaData.Duration \"120001\")"},
    {KX_TEXT("duration < 2:00.5"), "(< KXDS.MetaData.Duration \"120500\")"},
    {KX_TEXT("duration <= 2:00.5"), "(< KXDS.MetaData.Duration \"120501\")"},
    {KX_TEXT("duration < 1:02:03"), "(< KXDS.MetaData.Duration \"3723000\")"},
    {KX_TEXT("duration <= 1.5H"), "(< KXDS.MetaData.Duration \"5400001\")"},
    {KX_TEXT("duration != 1s250ms"), "(or (< KXDS.MetaData.Duration \"1250\") (>= KXDS.MetaData.Duration \"1251\"))"},
    {KX_TEXT("size > 10MB and name contains .flac"),
     "(and (> KXDS.MetaData.Size \"10000000\") (contains KXSEARCH.Property.FileName \".flac\"))"},
    {KX_TEXT("size < 1.5GiB or size <= 500k or size = 7"),
     "(or (or (< KXDS.MetaData.Size \"1610612736\") (<= KXDS.MetaData.Size \"500000\")) "
     "(= KXDS.MetaData.Size \"7\"))"},
    // A date names a period, and so does a tag's date (from DateTicks to DateLastTicks): "=" is inside,
    // "<" wholly before, ">" wholly after. A moment (Modified) is its own first and last tick.
    {KX_TEXT("date = 1975"), "(and (>= KXDS.MetaData.DateTicks \"118022400000000000\") (< KXDS.MetaData.DateLastTicks "
                             "\"118337760000000000\"))"},
    {KX_TEXT("date != 1975"),
     "(or (< KXDS.MetaData.DateTicks \"118022400000000000\") (>= KXDS.MetaData.DateLastTicks \"118337760000000000\"))"},
    {KX_TEXT("date < 2000"), "(< KXDS.MetaData.DateLastTicks \"125911584000000000\")"},
    {KX_TEXT("date >= 1975-11-21"), "(>= KXDS.MetaData.DateTicks \"118302336000000000\")"},
    {KX_TEXT("date > 1975-11-21"), "(>= KXDS.MetaData.DateTicks \"118303200000000000\")"},
    {KX_TEXT("modified <= \"1975-11-21 10:20\""), "(< KXDS.MetaData.Modified \"118302708600000000\")"},
    {KX_TEXT("modified = 2024-02-29T23:59:59"),
     "(and (>= KXDS.MetaData.Modified \"133537247990000000\") (< KXDS.MetaData.Modified \"133537248000000000\"))"},
    // December ends in the next year, a leap day is a day, and years before 1601 have negative ticks.
    {KX_TEXT("date = 1975-12"), "(and (>= KXDS.MetaData.DateTicks \"118310976000000000\") (< "
                                "KXDS.MetaData.DateLastTicks \"118337760000000000\"))"},
    {KX_TEXT("date <= 2000-02-29"), "(< KXDS.MetaData.DateLastTicks \"125963424000000000\")"},
    {KX_TEXT("date < 0001"), "(< KXDS.MetaData.DateLastTicks \"-504911232000000000\")"},
    // "not" is the whole opposite of what follows, files without the property included; two cancel.
    {KX_TEXT("not genre = rock"), "(not (= KXDS.MetaData.Genre \"rock\"))"},
    {KX_TEXT("NOT (genre = rock and year > 2000)"),
     "(not (and (= KXDS.MetaData.Genre \"rock\") (> KXDS.MetaData.Year \"2000\")))"},
    {KX_TEXT("night -artist:quinn"),
     "(and (or (contains KXSEARCH.Property.FileName \"night\") (contains KXSEARCH.DefaultFields \"night\")) "
     "(not (contains KXSEARCH.Property.Creator \"quinn\")))"},
    {KX_TEXT("- (year >= 1990 or ! has genre or -tags:live)"),
     "(not (or (or (>= KXDS.MetaData.Year \"1990\") (not (>= KXDS.MetaData.Genre \"\"))) (not (contains "
     "KXSEARCH.DefaultFields \"live\"))))"},
    {KX_TEXT("not not title = x"), "(= KXSEARCH.Property.Title \"x\")"},
    // A "!" inside a word is part of it.
    {KX_TEXT("artist:P!nk Panic!"),
     "(and (contains KXSEARCH.Property.Creator \"P!nk\") (or (contains KXSEARCH.Property.FileName \"Panic!\") "
     "(contains KXSEARCH.DefaultFields \"Panic!\")))"},
    // Ranges take both ends, either open; an unquoted time after a day is part of the date.
    {KX_TEXT("year:1990..1999"), "(and (>= KXDS.MetaData.Year \"1990\") (<= KXDS.MetaData.Year \"1999\"))"},
    {KX_TEXT("duration:3m..5m"), "(and (>= KXDS.MetaData.Duration \"180000\") (< KXDS.MetaData.Duration \"300001\"))"},
    {KX_TEXT("size:1MB.. and date = ..1999"),
     "(and (>= KXDS.MetaData.Size \"1000000\") (< KXDS.MetaData.DateLastTicks \"125911584000000000\"))"},
    {KX_TEXT("modified = 1975-11-21 10:20"),
     "(and (>= KXDS.MetaData.Modified \"118302708000000000\") (< KXDS.MetaData.Modified \"118302708600000000\"))"},
    // kxsearch's own forms: the extension, whole words, the ends of names.
    {KX_TEXT("ext:.flac or path containsWord live"),
     "(or (= KXSEARCH.Property.Extension \"flac\") (contains KXSEARCH.Property.Path \"live\" word))"},
    {KX_TEXT("title contains \"not\" or title contains -x"),
     "(or (contains KXSEARCH.Property.Title \"not\") (contains KXSEARCH.Property.Title \"-x\"))"},
    // A star at an end of a text that contains looks for anywhere changes nothing; on name, = takes three
    // plain patterns; any other star stays in the literal (with a warning, see below).
    {KX_TEXT("title contains night* or *night*"),
     "(or (contains KXSEARCH.Property.Title \"night\") (or (contains KXSEARCH.Property.FileName \"night\") "
     "(contains KXSEARCH.DefaultFields \"night\")))"},
    {KX_TEXT("name = \"*.flac\" or name != *live"),
     "(or (= KXSEARCH.Property.FileName \".flac\" end) (not (= KXSEARCH.Property.FileName \"live\" end)))"},
    {KX_TEXT("name = *live*"), "(contains KXSEARCH.Property.FileName \"live\")"},
    {KX_TEXT("name = Track*"),
     "(and (>= KXSEARCH.Property.FileName \"Track\") (< KXSEARCH.Property.FileName \"Track\\uFFFF\"))"},
    {KX_TEXT("name != Track*"),
     "(or (< KXSEARCH.Property.FileName \"Track\") (>= KXSEARCH.Property.FileName \"Track\\uFFFF\"))"},
    {KX_TEXT("name doesNotContain *.tmp"), "(doesNotContain KXSEARCH.Property.FileName \".tmp\")"},
    {KX_TEXT("name = * and *"), "(and (>= KXSEARCH.Property.FileName \"\") (>= KXSEARCH.Property.FileName \"\"))"},
    {KX_TEXT("title = night* or name = a*b"),
     "(or (= KXSEARCH.Property.Title \"night*\") (= KXSEARCH.Property.FileName \"a*b\"))"},
    // A tag field by its own name, upper-cased as TagLib names it.
    {KX_TEXT("tag.mood contains calm or TAG.MusicBrainz_TrackId = x"),
     "(or (contains KXDS.MetaData.Tag.MOOD \"calm\") (= KXDS.MetaData.Tag.MUSICBRAINZ_TRACKID \"x\"))"},
    // contains drops the end stars of a text that also holds other wildcards.
    {KX_TEXT("title contains *wh?t* or **a*b"),
     "(or (contains KXSEARCH.Property.Title \"wh?t\") (or (contains KXSEARCH.Property.FileName \"a*b\") "
     "(contains KXSEARCH.DefaultFields \"a*b\")))"},
    {KX_TEXT("date:2024-02"), "(and (>= KXDS.MetaData.DateTicks \"133512192000000000\") (< KXDS.MetaData.DateLastTicks "
                              "\"133537248000000000\"))"},
};

// The comparison is on the whole printed tree, so a row fixes the grouping, the full property
// name, the converted literal and the letter case at once. Warnings are not looked at here: title
// = night* passes although it also gives one, which the warnings test below covers.
TEST(QueryParser, AcceptedQueriesGiveTheirTrees)
{
    for (const AcceptedQuery& row : g_accepted) {
        // Adds the query to the message of a failure in this pass of the loop. Without it a failed
        // row would show only the two trees and not which query led to them. ToAscii keeps the
        // output readable on a console that cannot show the query's characters.
        SCOPED_TRACE(ToAscii(row.query));
        // Tree and error are new for each row, so nothing left by one query can make the next one
        // pass or fail.
        QueryTree tree;
        QueryError error;
        // An assertion and not an expectation, because a tree from a failed parse has nothing
        // worth comparing. It ends the whole test, so rows after the first refused query are not
        // tried. The text after << is built only on failure, which is when the error holds a
        // message.
        ASSERT_TRUE(ParseQuery(row.query, &tree, &error)) << ToAscii(FormatQueryError(error));
        // A mismatch is reported and the loop goes on, so one run lists all the rows whose trees
        // differ. An example of what a row pins down: duration > 90 means 90 s, which is 90000 ms,
        // and "longer than" is expected as >= 90001. For duration = 0:04 the last written unit is
        // the second, so the tree holds the span from 4000 up to but not including 5000, and 4.25s
        // narrows that to 4250 up to 4251.
        EXPECT_EQ(row.tree, FormatQueryTree(tree));
    }
}

// A query that must be refused, with the complete message. The wording is part of what is tested,
// so a change to a message, to the list of operators a property takes or to a suggested name has
// to be made in these rows too.
struct MalformedQuery
{
    // Spaces matter in these rows, since they move the reported position and can change the error
    // itself. In genre == rock the two signs touch and are reported as one unknown operator at
    // position 7, while in title = = x the first sign is taken as the operator and the second is
    // found where a literal belongs, at position 9.
    const KXCHAR* query;
    // The output of FormatQueryError after ToAscii. Positions start at 1, and an error at the end
    // of the query is one past its last character: title contains has 14 characters, so the
    // missing literal is at position 15. Trailing spaces count, so three spaces alone give
    // position 4.
    const char* error;
};

// Several rows fix which error wins when a query has more than one. In (a = ) the unknown property
// a is reported at position 2, not the missing literal after it, so names are checked before
// literals. The last row fixes how positions are counted: U+1F600 is 1, a space 2, the accented
// letter 3, a space 4, title 5 to 9, a space 10, and the operator 11. U+1F600 counts as one
// although UTF-16 needs two units for it, so an offset in such units would give 12.
const MalformedQuery g_malformed[] = {
    {KX_TEXT("tag.m\u00f6od contains calm"),
     "position 1: \"tag.m\\u00F6od\" names no tag field: after tag. a field's name takes letters, digits, _ and - "
     "(tag.mood, tag.musicbrainz_trackid), and a process keeps at most 1024 names"},
    {KX_TEXT(""), "position 1: expected a search term, a comparison or \"(\", found the end of the query"},
    {KX_TEXT("   "), "position 4: expected a search term, a comparison or \"(\", found the end of the query"},
    {KX_TEXT("title contains"),
     "position 15: expected a literal (a quoted text, a word or a number) after the operator \"contains\", "
     "found the end of the query"},
    {KX_TEXT("title = )"),
     "position 9: expected a literal (a quoted text, a word or a number) after the operator \"=\", found \")\""},
    {KX_TEXT("title = = x"),
     "position 9: expected a literal (a quoted text, a word or a number) after the operator \"=\", found \"=\""},
    {KX_TEXT("a and"), "position 6: expected a search term, a comparison or \"(\", found the end of the query"},
    {KX_TEXT("or a"), "position 1: expected a search term, a comparison or \"(\", found the word \"or\""},
    {KX_TEXT("a and or b"), "position 7: expected a search term, a comparison or \"(\", found the word \"or\""},
    {KX_TEXT("(a or b"), "position 8: expected \")\", found the end of the query"},
    {KX_TEXT("(a = b"), "position 2: unknown property \"a\": did you mean \"any\"? (expected a property alias or key "
                        "of kxsearch --list-properties)"},
    {KX_TEXT("a)"), "position 2: expected \"and\", \"or\", a search term or the end of the query, found \")\""},
    {KX_TEXT("(a))"), "position 4: expected \"and\", \"or\", a search term or the end of the query, found \")\""},
    {KX_TEXT("(a = )"), "position 2: unknown property \"a\": did you mean \"any\"? (expected a property alias or key "
                        "of kxsearch --list-properties)"},
    {KX_TEXT("(title = x = y)"), "position 12: expected \"and\", \"or\", a search term or \")\", found \"=\""},
    {KX_TEXT("()"), "position 2: expected a search term, a comparison or \"(\", found \")\""},
    {KX_TEXT("title contains \"night"),
     "position 16: unterminated quoted text: expected a closing '\"' before the end of the query"},
    {KX_TEXT("\"ends in a backslash\\\""),
     "position 1: unterminated quoted text: expected a closing '\"' before the end of the query"},
    // "has" before a word that names no property, and the forms of other tools, are refused.
    {KX_TEXT("has no worries"),
     "position 5: unknown property \"no\" after \"has\": did you mean \"any\"? (to search for the words, quote "
     "them: \"has no\")"},
    {KX_TEXT("has length"),
     "position 5: unknown property \"length\" after \"has\": did you mean \"duration\"? (to search for the "
     "words, quote them: \"has length\")"},
    {KX_TEXT("title::android"),
     "position 7: \"title::\" is no form of this language (there are no regular expressions): write "
     "title:android or title = \"android\""},
    {KX_TEXT("^artist:radiohead"),
     "position 1: \"^artist:radiohead\" is no form of this language: to leave out what matches, write "
     "-artist:radiohead or not artist:radiohead"},
    {KX_TEXT("artist:radiohead,bjork"),
     "position 17: a comma does not join values here: write artist:radiohead or artist:bjork (to search for the "
     "comma, quote the text: artist:\"radiohead,bjork\")"},
    {KX_TEXT("year > 1990..1999"),
     "position 8: a range such as \"1990..1999\" is written year:1990..1999 or year = 1990..1999, not after \">\""},
    {KX_TEXT("modified = 2weeks"),
     "position 12: \"2weeks\" names one moment, which \"=\" would almost never find: write modified > 2weeks "
     "(since then) or modified < 2weeks (before it), or modified = today"},
    {KX_TEXT("any doesNotContain live"),
     "position 5: \"doesNotContain\" on the default fields would be true as soon as one tag lacks the text: name "
     "the property, as in \"title doesNotContain live\" or \"genre != rock\""},
    {KX_TEXT("title not love"),
     "position 7: \"not\" stands before what it negates, as in \"not title contains x\"; or use doesNotContain or "
     "!= (title takes contains, doesNotContain, =, !=, <, <=, >, >= or exists)"},
    {KX_TEXT("a not"),
     "position 6: expected a search term, a comparison or \"(\" after the negation (quote a text that holds \"!\" "
     "or starts with \"-\"), found the end of the query"},
    {KX_TEXT("genre = rock && year > 1990"),
     "position 14: \"&&\" joins nothing here: write \"and\" (and quote a text that holds it)"},
    {KX_TEXT("a || b"), "position 3: \"||\" joins nothing here: write \"or\" (and quote a text that holds it)"},
    {KX_TEXT("bach|handel"),
     "position 1: \"bach|handel\" joins nothing here: write \"or\" (and quote a text that holds it)"},
    {KX_TEXT("title Contains love"),
     "position 7: unknown operator \"Contains\": did you mean \"contains\"? (title takes contains, doesNotContain, "
     "=, !=, <, <=, >, >= or exists)"},
    {KX_TEXT("artist like queen"),
     "position 8: unknown operator \"like\": did you mean \"contains\"? (artist takes contains, doesNotContain, =, "
     "!=, <, <=, >, >= or exists)"},
    {KX_TEXT("artist is queen"),
     "position 8: unknown operator \"is\": did you mean \"=\"? (artist takes contains, doesNotContain, =, !=, <, "
     "<=, >, >= or exists)"},
    {KX_TEXT("year contains 19"),
     "position 6: the operator \"contains\" compares texts, and year holds a number (year takes =, !=, <, <=, >, "
     ">= or exists)"},
    {KX_TEXT("album derivedfrom x"),
     "position 7: the operator \"derivedfrom\" is not implemented by the plug-in (album takes contains, "
     "doesNotContain, =, !=, <, <=, >, >= or exists)"},
    {KX_TEXT("title matchPhrase \"a b\""),
     "position 7: the operator \"matchPhrase\" is not implemented by the plug-in (title takes contains, "
     "doesNotContain, =, !=, <, <=, >, >= or exists)"},
    {KX_TEXT("title love"),
     "position 7: unknown operator \"love\"; to search for the word \"title\", quote it (title takes contains, "
     "doesNotContain, =, !=, <, <=, >, >= or exists)"},
    {KX_TEXT("foo.bar contains x"),
     "position 1: unknown property \"foo.bar\": did you mean \"KXDS.MetaData.Year\"? (expected a property alias or "
     "key of kxsearch --list-properties)"},
    {KX_TEXT("KXDS.MetaData.Nope = 1"),
     "position 1: unknown property \"KXDS.MetaData.Nope\": did you mean \"KXDS.MetaData.Size\"? (expected a "
     "property alias or key of kxsearch --list-properties)"},
    {KX_TEXT("foo contains x"),
     "position 1: unknown property \"foo\": did you mean \"tag.foo\"? (expected a property alias or key of kxsearch "
     "--list-properties)"},
    {KX_TEXT("nme:x"),
     "position 1: unknown property \"nme\": did you mean \"name\"? (expected a property alias or key of kxsearch "
     "--list-properties)"},
    {KX_TEXT("KXDS.MetaData.Date < 2000"),
     "position 1: KXDS.MetaData.Date holds a date-time, which no literal compares with: expected date "
     "(KXDS.MetaData.DateTicks) instead"},
    {KX_TEXT("has KXDS.MetaData.Gnre"),
     "position 5: unknown property \"KXDS.MetaData.Gnre\": did you mean \"KXDS.MetaData.Genre\"? (expected a "
     "property alias or key of kxsearch --list-properties)"},
    {KX_TEXT("year > abc"), "position 8: expected a whole number from 0 to 2147483647 for year, found \"abc\""},
    {KX_TEXT("year > -5"), "position 8: expected a whole number from 0 to 2147483647 for year, found \"-5\""},
    {KX_TEXT("lat > 1e3"), "position 7: expected a decimal number (48.85, -2.29) for lat, found \"1e3\""},
    {KX_TEXT("longitude = -"), "position 13: expected a decimal number (48.85, -2.29) for longitude, found \"-\""},
    {KX_TEXT("year<=1.5e3"), "position 7: expected a whole number from 0 to 2147483647 for year, found \"1.5e3\""},
    {KX_TEXT("year = 2147483648"),
     "position 8: expected a whole number from 0 to 2147483647 for year, found \"2147483648\""},
    {KX_TEXT("track = 12abc"), "position 9: expected a whole number from 0 to 2147483647 for track, found \"12abc\""},
    {KX_TEXT("duration > 1x"),
     "position 12: expected a duration (90 or 90s, 1.5s, 500ms, 1m30s, 2:00, 1:02:03, 1h) for duration, found "
     "\"1x\""},
    {KX_TEXT("duration > 1s1m"),
     "position 12: expected a duration (90 or 90s, 1.5s, 500ms, 1m30s, 2:00, 1:02:03, 1h) for duration, found "
     "\"1s1m\""},
    {KX_TEXT("duration > 2:60"),
     "position 12: expected a duration (90 or 90s, 1.5s, 500ms, 1m30s, 2:00, 1:02:03, 1h) for duration, found "
     "\"2:60\""},
    {KX_TEXT("duration > 2:00."),
     "position 12: expected a duration (90 or 90s, 1.5s, 500ms, 1m30s, 2:00, 1:02:03, 1h) for duration, found "
     "\"2:00.\""},
    {KX_TEXT("duration > -1s"),
     "position 12: expected a duration (90 or 90s, 1.5s, 500ms, 1m30s, 2:00, 1:02:03, 1h) for duration, found "
     "\"-1s\""},
    {KX_TEXT("size > 10XB"), "position 8: expected a size (500, 10MB, 500k, 1.5GiB) for size, found \"10XB\""},
    {KX_TEXT("size > 1e3"), "position 8: expected a size (500, 10MB, 500k, 1.5GiB) for size, found \"1e3\""},
    {KX_TEXT("date = 75"), "position 8: expected a date (1975, 1975-11, 1975-11-21, 1975-11-21T10:20 or "
                           "1975-11-21T10:20:30; today, yesterday, or an age such as 2weeks, 3days, 12h) for date, "
                           "found \"75\""},
    {KX_TEXT("date = 1975-13"),
     "position 8: expected a date (1975, 1975-11, 1975-11-21, 1975-11-21T10:20 or 1975-11-21T10:20:30; today, "
     "yesterday, or an age such as 2weeks, 3days, 12h) for date, "
     "found \"1975-13\""},
    {KX_TEXT("date >= 1975-02-29"),
     "position 9: expected a date (1975, 1975-11, 1975-11-21, 1975-11-21T10:20 or 1975-11-21T10:20:30; today, "
     "yesterday, or an age such as 2weeks, 3days, 12h) for date, "
     "found \"1975-02-29\""},
    {KX_TEXT("date = 1900-02-29"),
     "position 8: expected a date (1975, 1975-11, 1975-11-21, 1975-11-21T10:20 or 1975-11-21T10:20:30; today, "
     "yesterday, or an age such as 2weeks, 3days, 12h) for date, "
     "found \"1900-02-29\""},
    {KX_TEXT("date < 1975-11-21T24:00"),
     "position 8: expected a date (1975, 1975-11, 1975-11-21, 1975-11-21T10:20 or 1975-11-21T10:20:30; today, "
     "yesterday, or an age such as 2weeks, 3days, 12h) for date, "
     "found \"1975-11-21T24:00\""},
    {KX_TEXT("date:1975-1"), "position 6: expected a date (1975, 1975-11, 1975-11-21, 1975-11-21T10:20 or "
                             "1975-11-21T10:20:30; today, yesterday, or an age such as 2weeks, 3days, 12h) for date, "
                             "found \"1975-1\""},
    {KX_TEXT("artist:"), "position 8: expected a value right after \"artist:\", found the end of the query"},
    {KX_TEXT("artist: queen"), "position 9: expected a value right after \"artist:\", found the word \"queen\""},
    {KX_TEXT("title contains \"\""),
     "position 16: expected a text to look for after \"contains\", found the empty text"},
    // Symbols of other languages, read as two operators, name the one to write.
    {KX_TEXT("genre == rock"),
     "position 7: unknown operator \"==\": did you mean \"=\"? (genre takes contains, doesNotContain, =, !=, <, <=, >, "
     ">= or exists)"},
    {KX_TEXT("year => 1999"),
     "position 6: unknown operator \"=>\": did you mean \">=\"? (year takes =, !=, <, <=, >, >= or exists)"},
    {KX_TEXT("year =< 1999"),
     "position 6: unknown operator \"=<\": did you mean \"<=\"? (year takes =, !=, <, <=, >, >= or exists)"},
    {KX_TEXT("year <> 1999"),
     "position 6: unknown operator \"<>\": did you mean \"!=\"? (year takes =, !=, <, <=, >, >= or exists)"},
    {KX_TEXT("year =! 1999"),
     "position 6: unknown operator \"=!\": did you mean \"!=\"? (year takes =, !=, <, <=, >, >= or exists)"},
    {KX_TEXT("title doesNotContain *"),
     "position 7: \"title doesNotContain *\" would find no file, since a value holds every text: for the files "
     "without a value, write \"not has title\""},
    {KX_TEXT("night or \"\""), "position 10: expected a text to look for, found the empty text"},
    {KX_TEXT("ext = ."), "position 7: expected an extension, as in ext = flac, found \".\""},
    {KX_TEXT("genre != \"\""),
     "position 10: expected a text to compare with, found the empty text: an empty tag counts as missing (ask "
     "\"not has genre\" or \"has genre\")"},
    {KX_TEXT("size > 10 MB"),
     "position 11: expected the unit right after the number, as in \"10MB\", found \"MB\" apart"},
    {KX_TEXT("duration > 2 minutes"),
     "position 14: expected the unit right after the number, as in \"2minutes\", found \"minutes\" apart"},
    {KX_TEXT("duration < 3 m and title contains x"),
     "position 14: expected the unit right after the number, as in \"3m\", found \"m\" apart"},
    {KX_TEXT("\U0001F600 \u00e9 title Contains x"),
     "position 11: unknown operator \"Contains\": did you mean \"contains\"? (title takes contains, "
     "doesNotContain, =, !=, <, <=, >, >= or exists)"},
};

// Besides the message, each row checks that a refused query leaves no partial tree behind, so a
// caller cannot run half of a query by mistake.
TEST(QueryParser, MalformedQueriesNameThePositionAndWhatWasExpected)
{
    for (const MalformedQuery& row : g_malformed) {
        SCOPED_TRACE(ToAscii(row.query));
        // Starts empty, which gives the check on nodes at the end of the loop its meaning: nodes
        // found there can only come from this parse.
        QueryTree tree;
        QueryError error;
        // If a query is accepted against expectation, the message shows the tree it was given,
        // which tells how the parser understood it. The test then stops, since there is no error
        // text to compare.
        ASSERT_FALSE(ParseQuery(row.query, &tree, &error)) << FormatQueryTree(tree);
        EXPECT_EQ(row.error, ToAscii(FormatQueryError(error)));
        // Matters for queries that fail late. In (a or b both terms have been read before the
        // closing bracket is missed at position 8, and the nodes for them must not stay in the
        // tree.
        EXPECT_TRUE(tree.nodes.empty());
    }
}

// Builds the term a inside depth pairs of brackets, so a depth of 2 gives ((a)). The opening
// brackets come first, which makes the position of the n-th one simply n.
KXString Nested(size_t depth)
{
    return KXString(depth, KXCHAR('(')) + KX_TEXT("a") + KXString(depth, KXCHAR(')'));
}

// Tests both sides of the limit: the deepest nesting allowed must parse, and a far deeper one must
// end in an ordinary error. The depth comes from the query text, so without a limit a parser that
// calls itself for each bracket could use up the stack.
TEST(QueryParser, NestingIsLimitedWithAnError)
{
    QueryTree tree;
    QueryError error;
    // Uses the constant itself, so the boundary stays tested when the limit changes. The message
    // expected further down spells the limit out as 256 and has to be changed along with it.
    EXPECT_TRUE(ParseQuery(Nested(MaxQueryNesting), &tree, &error)) << ToAscii(FormatQueryError(error));
    // The tree is the same as for a without brackets: they steer the grouping and leave no nodes
    // of their own.
    EXPECT_EQ("(or (contains KXSEARCH.Property.FileName \"a\") (contains KXSEARCH.DefaultFields \"a\"))",
              FormatQueryTree(tree));

    // A depth of 100000 is far beyond the limit, not just one above it, so the parser has to stop
    // at the limit and not after reading all the brackets. Tree and error are those of the
    // successful parse above, so this also parses into objects that were already used.
    ASSERT_FALSE(ParseQuery(Nested(100000), &tree, &error));
    // Position 257 is the first bracket over the limit: brackets 1 to 256 are accepted, and the
    // next one is refused where it stands.
    EXPECT_EQ("position 257: parentheses nested deeper than 256 levels", ToAscii(FormatQueryError(error)));
}

// A flat chain has no brackets, so the nesting limit does not apply to it, yet its tree is as deep
// as the chain is long. The parser has to build such a tree with a loop, and code that walks it
// must not call itself once per level. The test follows the same rule and goes down the tree with
// an index.
TEST(QueryParser, LongFlatChainFoldsLeftWithoutRecursion)
{
    const size_t terms = 100000;
    // The terms are written with name: because that gives one comparison node each. A bare t0
    // would expand into three nodes, an "or" with two comparisons, and the node count and the walk
    // below would no longer fit.
    KXString query = KX_TEXT("name:t0");
    // Only the last digit of i goes into the term, which keeps terms at two characters: term 12 is
    // t2. The digits repeat every ten terms, which is still enough to notice a swapped or missing
    // neighbour.
    for (size_t i = 1; i < terms; ++i) query += KX_TEXT(" and name:t") + KXString(1, KXCHAR('0' + i % 10));
    QueryTree tree;
    QueryError error;
    ASSERT_TRUE(ParseQuery(query, &tree, &error)) << ToAscii(FormatQueryError(error));
    // 100000 comparisons are joined by 99999 logical nodes, 199999 in total. A different count
    // means that terms were lost or that extra nodes were made. It is asserted before the walk,
    // which uses node numbers as indices into this vector.
    ASSERT_EQ(2 * terms - 1, tree.nodes.size());

    // Walk down the left spine: every logical node's right child is the next term from the end.
    size_t index = tree.root;
    // Goes from the last term to the second, because folding to the left puts the last term
    // nearest the root: a and b and c is ((a and b) and c), with c as the right child of the root.
    // Term 0 has no logical node of its own and is checked after the loop.
    for (size_t term = terms - 1; term > 0; --term) {
        const QueryNode& node = tree.nodes[index];
        // The checks in the loop are assertions because each step relies on the one before: left
        // and right are followed only once the node is known to be a logical one.
        ASSERT_EQ(QueryNodeKind::Logical, node.kind);
        const QueryNode& right = tree.nodes[node.right];
        // This is where folding to the right would show at once, since the root's right child
        // would then be another logical node and not a comparison.
        ASSERT_EQ(QueryNodeKind::Comparison, right.kind);
        // Skips the t and compares the digit. The first pass has term 99999 and expects 9, the
        // next has 99998 and expects 8, and so on down to term 1.
        ASSERT_EQ(KXString(1, KXCHAR('0' + term % 10)), right.literal.substr(1));
        // Moves on by index, not by reference, since the nodes refer to each other by their place
        // in the vector.
        index = node.left;
    }
    // After 99999 steps to the left the index has reached the first term, the one leaf that is a
    // left child.
    EXPECT_EQ(KX_TEXT("t0"), tree.nodes[index].literal);

    // Negating the whole chain walks it without recursion too.
    ASSERT_TRUE(ParseQuery(KX_TEXT("not (") + query + KX_TEXT(")"), &tree, &error)) << ToAscii(FormatQueryError(error));
    // The root must be the Not node itself, above the whole chain. Reusing the tree is intended:
    // root has to point into the nodes of the second parse, not to the old chain.
    EXPECT_EQ(QueryNodeKind::Not, tree.nodes[tree.root].kind);
}

// The arguments as the shell hands them over: several are one token each, one is a whole query.
TEST(QueryParser, SeveralArgumentsAreOneTokenEach)
{
    const struct
    {
        // What the shell passes on after removing its own quotes. The length of the list decides
        // how it is read: the single argument title = "Silent Night" is a query with its own
        // quotes, while in a list of three Silent Night is one literal without needing any.
        std::vector<KXString> arguments;
        // With several arguments, quotes and backslashes that belong to a text must reach the
        // literal unchanged, so "x" is searched for with its quotes. An argument can still be a
        // comparison by itself, such as year>1990 or artist:queen, and words like not and or keep
        // their meaning.
        const char* tree;
    } rows[] = {
        {{KX_TEXT("title"), KX_TEXT("="), KX_TEXT("Silent Night")}, "(= KXSEARCH.Property.Title \"Silent Night\")"},
        {{KX_TEXT("title = \"Silent Night\"")}, "(= KXSEARCH.Property.Title \"Silent Night\")"},
        {{KX_TEXT("title"), KX_TEXT("contains"), KX_TEXT("say \"hi\" \\o/")},
         "(contains KXSEARCH.Property.Title \"say \"hi\" \\o/\")"},
        {{KX_TEXT("not"), KX_TEXT("genre"), KX_TEXT("="), KX_TEXT("rock"), KX_TEXT("year>1990")},
         "(and (not (= KXDS.MetaData.Genre \"rock\")) (> KXDS.MetaData.Year \"1990\"))"},
        {{KX_TEXT("artist:queen"), KX_TEXT("or"), KX_TEXT("\"x\"")},
         "(or (contains KXSEARCH.Property.Creator \"queen\") (or (contains KXSEARCH.Property.FileName \"\"x\"\") "
         "(contains KXSEARCH.DefaultFields \"\"x\"\")))"},
    };
    for (const auto& row : rows) {
        // Joining gives one query string, which then goes through the same ParseQuery as a typed
        // query. That is why the join has to quote an argument with a space: Silent Night would
        // otherwise be split into a literal and a second search term.
        const KXString query = JoinQueryArguments(row.arguments);
        // Shows the joined text, not the separate arguments, since a failure can lie in the
        // joining as well as in the parsing and the joined text tells which.
        SCOPED_TRACE(ToAscii(query));
        QueryTree tree;
        QueryError error;
        ASSERT_TRUE(ParseQuery(query, &tree, &error)) << ToAscii(FormatQueryError(error));
        EXPECT_EQ(row.tree, FormatQueryTree(tree));
    }
    QueryTree tree;
    QueryError error;
    // Only the refusal is checked, not its message. The argument must not vanish in the joining in
    // a way that lets the query pass.
    EXPECT_FALSE(ParseQuery(JoinQueryArguments({KX_TEXT("title"), KX_TEXT("contains"), KX_TEXT("")}), &tree, &error));
}

// What the query means that was likely not meant is said, and the query still runs.
TEST(QueryParser, WildcardsThatStayInTheLiteralAreWarnedAbout)
{
    const struct
    {
        // Each of these queries has to be accepted, since a warning does not stop it. A row with
        // an empty list is as important as the others: it keeps a harmless query, such as one with
        // an apostrophe inside a word, from being warned about.
        const KXCHAR* query;
        // The expected warnings in the order of their positions. The hint in a wildcard warning
        // uses the text before the first wildcard: track?.flac suggests "track" and wh?t suggests
        // "wh". A lone star has no such text, so genre < * suggests has genre instead. The
        // position is that of the word as typed, stars included, even where the message quotes it
        // without its end stars.
        std::vector<std::string> warnings;
    } rows[] = {
        {KX_TEXT("title contains night* or album contains **night"), {}},
        {KX_TEXT("title contains *wh?t*"),
         {"position 16: \"wh?t\" is looked for as written: * and ? are no wildcards (contains finds a text "
          "anywhere, as in title contains \"wh\")"}},
        {KX_TEXT("name = Track* or *live*"), {}},
        {KX_TEXT("title = night*"),
         {"position 9: \"night*\" is looked for as written: * and ? are no wildcards (contains finds a text "
          "anywhere, as in title contains \"night\")"}},
        {KX_TEXT("ni?ht or name:track?.flac or genre < *"),
         {"position 1: \"ni?ht\" is looked for as written: * and ? are no wildcards (contains finds a text "
          "anywhere, as in \"ni\")",
          "position 15: \"track?.flac\" is looked for as written: * and ? are no wildcards (contains finds a text "
          "anywhere, as in name contains \"track\")",
          "position 38: \"*\" is looked for as written: * and ? are no wildcards (contains finds a text anywhere, "
          "as in has genre)"}},
        {KX_TEXT("artist = 'Mira Solberg' or artist:'quinn'"),
         {"position 10: \"'Mira\" starts with a single quote, which quotes nothing: write a text of several words "
          "in double quotes",
          "position 35: \"'quinn'\" starts with a single quote, which quotes nothing: write a text of several "
          "words in double quotes"}},
        {KX_TEXT("title contains don't"), {}},
        {KX_TEXT("name = \"*.flac\" or *.ogg"),
         {"position 20: \"*.ogg\" is read as contains \".ogg\", which also finds it before the end: for the end "
          "only, write name = \"*.ogg\""}},
        {KX_TEXT("name doesNotContain *.flac"),
         {"position 21: \"*.flac\" is read as doesNotContain \".flac\", which also leaves out a value that holds it "
          "before the end: for the end only, write not name = \"*.flac\""}},
        {KX_TEXT("title = Silent Night or artist != The Lanterns and genre = rock quinn"),
         {"position 16: \"Night\" is a search term of its own, joined with \"and\": to compare with the words "
          "together, quote them, as in title = \"Silent Night\"",
          "position 39: \"Lanterns\" is a search term of its own, joined with \"and\": to compare with the words "
          "together, quote them, as in artist != \"The Lanterns\"",
          "position 65: \"quinn\" is a search term of its own, joined with \"and\": to compare with the words "
          "together, quote them, as in genre = \"rock quinn\""}},
        // Not after a written "and", a quoted text, a number or contains.
        {KX_TEXT("title = Silent and Night or title = Silent \"Night\" or year = 1999 Night or title contains a b"),
         {}},
        // A quoted text that reads as a comparison (a shell's quotes around one argument of several) is said to
        // be a text; a phrase, a property's name or a colon of no property is not.
        {KX_TEXT("\"genre = rock\" \"Silent Night\" \"title\" \"re:birth\""),
         {"position 1: \"genre = rock\" is looked for as a text, since it is quoted (as an argument with a space is, "
          "of a query in several): to compare, drop those quotes, or put the whole query in one pair of shell "
          "quotes ('genre = rock and year > 1990')"}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(ToAscii(row.query));
        QueryTree tree;
        QueryError error;
        // Warnings are read only after a successful parse, so a refused query ends the test here
        // and shows its error.
        ASSERT_TRUE(ParseQuery(row.query, &tree, &error)) << ToAscii(FormatQueryError(error));
        std::vector<std::string> warnings;
        // A warning has the same type as an error, so the same formatting adds its position. The
        // warnings are collected as text first, which lets gtest print both lists in full when
        // they differ.
        for (const QueryError& warning : tree.warnings) warnings.push_back(ToAscii(FormatQueryError(warning)));
        // Comparing whole vectors checks the number, the order and the wording together, so a
        // missing, doubled or additional warning fails the row too.
        EXPECT_EQ(row.warnings, warnings);
    }
}

} // namespace
