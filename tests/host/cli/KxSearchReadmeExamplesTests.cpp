// Every example of host/cli/README.md, read from the README itself so that
// the documentation cannot drift from what kxsearch does.
#include <gtest/gtest.h>
#include <windows.h>
#include <fstream>
#include <regex>
#include <sstream>
#include "KxSearchProcess.h"
#include "OutputStream.h"
#include "UnixPaths.h"

namespace {

struct Example
{
    std::wstring command;
    int status = -1;
    std::wstring prints;
};

std::wstring ReadReadme()
{
    std::ifstream stream(FromUnixPath(KXSEARCH_SOURCE_DIR L"/host/cli/README.md").c_str(), std::ios::binary);
    std::ostringstream bytes;
    bytes << stream.rdbuf();
    return FromUtf8ForDisplay(bytes.str());
}

// The rows of the table under "## Examples": | `command` | status | `prints` |
std::vector<Example> ReadExamples()
{
    const std::wstring readme = ReadReadme();
    const size_t section = readme.find(L"\n## Examples\n");
    const size_t end = readme.find(L"\n## ", section + 1);
    std::wistringstream lines(readme.substr(section, end - section));
    const std::wregex row(L"^\\| `(scripts/kxsearch[^`]*)` \\| (\\d+) \\| (?:`([^`]*)`)? ?\\|$");
    std::vector<Example> examples;
    std::wstring line;
    while (std::getline(lines, line)) {
        std::wsmatch match;
        if (!std::regex_match(line, match, row)) continue;
        std::wstring prints = match[3].str();
        for (size_t at = prints.find(L"\\t"); at != std::wstring::npos; at = prints.find(L"\\t", at + 1)) {
            prints.replace(at, 2, L"\t");
        }
        examples.push_back({match[1].str(), std::stoi(match[2].str()), prints});
    }
    return examples;
}

// The shell's words: '...' as it is, "..." with \" and \\, adjacent parts joined.
std::vector<std::wstring> ShellWords(const std::wstring& command)
{
    std::vector<std::wstring> words;
    std::wstring word;
    bool inWord = false;
    for (size_t i = 0; i < command.size(); ++i) {
        const wchar_t c = command[i];
        if (c == L' ') {
            if (inWord) words.push_back(word);
            word.clear();
            inWord = false;
            continue;
        }
        inWord = true;
        if (c == L'\'') {
            const size_t close = command.find(L'\'', i + 1);
            word += command.substr(i + 1, close - i - 1);
            i = close;
        } else if (c == L'"') {
            for (++i; i < command.size() && command[i] != L'"'; ++i) {
                if (command[i] == L'\\' && i + 1 < command.size() && std::wcschr(L"\"\\$`", command[i + 1])) ++i;
                word.push_back(command[i]);
            }
        } else {
            word.push_back(c);
        }
    }
    if (inWord) words.push_back(word);
    return words;
}

TEST(KxSearchReadmeTest, ShellWordsAsTheExamplesUseThem)
{
    EXPECT_EQ((std::vector<std::wstring>{L"a", L"title contains \"x\"", L"b/c d", L"\"\\"}),
              ShellWords(L"a 'title contains \"x\"' b/'c d' \"\\\"\\\\\""));
}

TEST(KxSearchReadmeTest, EveryExampleRunsAsDocumented)
{
    const std::vector<Example> examples = ReadExamples();
    ASSERT_GE(examples.size(), 5u) << "the README's example table was not found";
    ChildOptions child;
    child.folder = WindowsPathFromUnix(ToUtf8(KXSEARCH_SOURCE_DIR));
    // What scripts/kxsearch gives kxsearch.exe: the folder it runs in as the
    // folder without -f, and --unix-paths below.
    for (const Example& example : examples) {
        std::vector<std::wstring> args = ShellWords(example.command);
        args.front() = L"--unix-paths";
        const KxSearchRun run = RunKxSearch(args, child);
        EXPECT_EQ(example.status, run.exitCode) << example.command << "\n" << run.err;
        if (example.prints.empty()) {
            EXPECT_EQ(L"", run.out) << example.command;
            continue;
        }
        bool found = false;
        for (const std::wstring& line : run.OutLines()) {
            found =
                found || (line.size() >= example.prints.size() &&
                          line.compare(line.size() - example.prints.size(), std::wstring::npos, example.prints) == 0);
        }
        EXPECT_TRUE(found) << example.command << " printed\n" << run.out;
    }
}

} // namespace
