/*
 * Tests the host trace logger from its parts up to its use through COM. The first tests build
 * their own TraceLoggerState or call FormatTraceRecord directly, so they leave the process
 * settings alone. The HostTraceLoggerTest cases create IKXTraceLogger instances, which all work on
 * one process-wide state, so the fixture resets levels and output after each case. Records sent to
 * a temporary file are read back as lines and compared, mostly without their time stamp.
 */
#include <gtest/gtest.h>
#include <windows.h>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>
#include <wrl/client.h>
#include "host/logger/KXHostTraceLogger.h"
#include "host/logger/TraceRecordFormat.h"
#include "SearchComponent/src/Plug-Ins/KXSearchPluginFileSystem/TraceMessages.h"
#include "support/ScopedComApartment.h"
#include "support/UniqueResource.h"
#include "support/com/ClassObjectRegistration.h"

using Microsoft::WRL::ComPtr;

namespace {

// The braces list trace, warning, error in that order: {false, true, true} means warnings and
// errors without traces.
struct Levels
{
    bool trace;
    bool warning;
    bool error;
    bool operator==(const Levels& o) const { return trace == o.trace && warning == o.warning && error == o.error; }
};

Levels LevelsOf(TraceLoggerState& state, const wchar_t* module)
{
    return {state.IsEnabled(TraceLevel::Trace, module), state.IsEnabled(TraceLevel::Warning, module),
            state.IsEnabled(TraceLevel::Error, module)};
}

// In a call written Bstr(...).Get() the owner is a temporary that lives until the full expression
// ends, so the pointer must not be kept beyond that call.
kx::UniqueBstr Bstr(const wchar_t* text)
{
    return kx::UniqueBstr(::SysAllocString(text));
}

// Deletes what an earlier run may have left, since the tests count lines from an empty start. The
// names are fixed, so each test needs its own.
std::wstring TempFilePath(const wchar_t* name)
{
    wchar_t directory[MAX_PATH] = {};
    ::GetTempPathW(MAX_PATH, directory);
    const std::wstring path = std::wstring(directory) + name;
    ::DeleteFileW(path.c_str());
    return path;
}

// Binary mode keeps a stray carriage return visible to the comparisons. A file that cannot be
// opened gives no lines.
std::vector<std::string> ReadLines(const std::wstring& path)
{
    std::ifstream file(path.c_str(), std::ios::binary);
    std::vector<std::string> lines;
    for (std::string line; std::getline(file, line);) lines.push_back(line);
    return lines;
}

ComPtr<IKXTraceLogger> NewLogger()
{
    ComPtr<IKXTraceLogger> logger;
    // EXPECT rather than ASSERT, because a failing ASSERT returns without a value and this
    // function must return one.
    EXPECT_EQ(S_OK, CreateHostTraceLogger(nullptr, IID_PPV_ARGS(&logger)));
    return logger;
}

// The process-wide state goes back to error-only on standard error after each test.
class HostTraceLoggerTest : public ::testing::Test
{
protected:
    // GoogleTest also runs this after an ASSERT has left the test body early, so a failed case
    // does not pass its levels or output on to the next. A null module stands for every module.
    void TearDown() override
    {
        ComPtr<IKXTraceLogger> logger = NewLogger();
        logger->EnableTrace(nullptr, VARIANT_FALSE);
        logger->EnableWarning(nullptr, VARIANT_FALSE);
        logger->EnableError(nullptr, VARIANT_TRUE);
        logger->SetOutput(Bstr(L"stderr").Get());
    }
};

TEST(TraceLoggerConfiguration, LevelFromTheEnvironmentDefaultsToErrorOnly)
{
    const struct
    {
        // Null removes the variable.
        const wchar_t* value;
        Levels expected;
    } cases[] = {
        {nullptr, {false, false, true}}, {L"error", {false, false, true}},   {L"Warning", {false, true, true}},
        {L"TRACE", {true, true, true}},  {L"verbose", {false, false, true}}, {L"", {false, false, true}},
    };
    for (const auto& c : cases) {
        ::SetEnvironmentVariableW(L"KXSEARCH_TRACE_LEVEL", c.value);
        // Built anew for each case, after the variable is set, because the configuration is read
        // at this moment.
        TraceLoggerState state(ReadTraceConfigurationFromEnvironment());
        EXPECT_TRUE(c.expected == LevelsOf(state, L"Any")) << (c.value ? c.value : L"(unset)");
    }
    ::SetEnvironmentVariableW(L"KXSEARCH_TRACE_LEVEL", nullptr);
}

TEST(TraceLoggerConfiguration, FileFromTheEnvironmentReceivesTheRecords)
{
    const std::wstring path = TempFilePath(L"kx_logger_environment.log");
    ::SetEnvironmentVariableW(L"KXSEARCH_TRACE_FILE", path.c_str());
    TraceLoggerState state(ReadTraceConfigurationFromEnvironment());
    ::SetEnvironmentVariableW(L"KXSEARCH_TRACE_FILE", nullptr);

    EXPECT_EQ(S_OK, state.Write(TraceLevel::Error, L"M", L"broken", L"F.cpp", 3));
    // The state is still alive here, so the record must be in the file once Write has returned,
    // not only when the state is destroyed.
    const std::vector<std::string> lines = ReadLines(path);
    ASSERT_EQ(1u, lines.size());
    EXPECT_NE(std::string::npos, lines[0].find("[Error] M F.cpp:3 broken"));
    ::DeleteFileW(path.c_str());
}

TEST(TraceLevelTable, SingleModulesOverrideEveryModuleUntilEveryModuleIsSetAgain)
{
    TraceLoggerState state(TraceLoggerConfiguration{});
    state.Enable(TraceLevel::Trace, L"Plugin", true);
    state.Enable(TraceLevel::Error, L"Quiet", false);
    // The extra parentheses keep the preprocessor from taking the commas inside the braces as
    // macro argument separators.
    EXPECT_TRUE((Levels{true, false, true}) == LevelsOf(state, L"Plugin"));
    EXPECT_TRUE((Levels{false, false, false}) == LevelsOf(state, L"Quiet"));
    EXPECT_TRUE((Levels{false, false, true}) == LevelsOf(state, L"Other"));

    // Setting a level for every module drops the single-module settings of that level only. Plugin
    // therefore keeps its own trace setting, while Quiet gets its errors back from the next call.
    state.Enable(TraceLevel::Warning, L"", true);
    state.Enable(TraceLevel::Error, nullptr, true);
    EXPECT_TRUE((Levels{true, true, true}) == LevelsOf(state, L"Plugin"));
    EXPECT_TRUE((Levels{false, true, true}) == LevelsOf(state, L"Quiet"));
}

TEST(TraceRecordFormat, OneUtf8LinePerRecord)
{
    SYSTEMTIME time{};
    time.wYear = 2026;
    time.wMonth = 12;
    time.wDay = 2;
    time.wHour = 8;
    time.wMinute = 5;
    time.wSecond = 1;
    time.wMilliseconds = 23;
    // Numbers are padded (day 2 gives 02, 23 milliseconds give 023), and the carriage return and
    // line feed become one space each, hence the two spaces before "on". U+00C4 is written as C3
    // 84 and U+20AC as E2 82 AC.
    EXPECT_EQ("2026-12-02 08:05:01.023 [Warning] KXSearchPluginFileSystem Handle.cpp:629 "
              "No meta data from 'C:\\\xC3\x84rger\xE2\x82\xAC.mp3'  on two lines\n",
              FormatTraceRecord(time, TraceLevel::Warning, L"KXSearchPluginFileSystem",
                                L"No meta data from 'C:\\\u00c4rger\u20ac.mp3'\r\non two lines", L"Handle.cpp", 629));
    // Null texts count as empty but their separators stay, which leaves two spaces before the
    // colon.
    EXPECT_EQ("2026-12-02 08:05:01.023 [Trace]  :-1 \n",
              FormatTraceRecord(time, TraceLevel::Trace, nullptr, nullptr, nullptr, -1));
}

TEST_F(HostTraceLoggerTest, InstancesShareTheProcessSettings)
{
    ComPtr<IKXTraceLogger> first = NewLogger();
    ComPtr<IKXTraceLogger> second = NewLogger();
    const kx::UniqueBstr module = Bstr(L"KXSearchPluginFileSystem");
    ASSERT_EQ(S_OK, first->EnableTrace(module.Get(), VARIANT_TRUE));

    VARIANT_BOOL enabled = VARIANT_FALSE;
    EXPECT_EQ(S_OK, second->IsTraceEnabled(module.Get(), &enabled));
    EXPECT_EQ(VARIANT_TRUE, enabled);
    // The variable still holds VARIANT_TRUE from the call before, so the false answer must have
    // been written by this one.
    EXPECT_EQ(S_OK, second->IsTraceEnabled(Bstr(L"Other").Get(), &enabled));
    EXPECT_EQ(VARIANT_FALSE, enabled);
    EXPECT_EQ(E_POINTER, second->IsWarningEnabled(module.Get(), nullptr));
}

TEST_F(HostTraceLoggerTest, FileOutputAppendsEnabledRecordsOnly)
{
    const std::wstring path = TempFilePath(L"kx_logger_output.log");
    {
        // The temporary stream closes the file at the end of this statement, before the logger
        // opens it. The line must survive as the first one, which shows that output is appended.
        std::ofstream(path.c_str(), std::ios::binary) << "earlier line\n";
    }
    ComPtr<IKXTraceLogger> logger = NewLogger();
    ASSERT_EQ(S_OK, logger->SetOutput(Bstr(path.c_str()).Get()));
    ASSERT_EQ(S_OK, logger->EnableWarning(nullptr, VARIANT_TRUE));

    const kx::UniqueBstr module = Bstr(L"Mod");
    const kx::UniqueBstr file = Bstr(L"Result.cpp");
    EXPECT_EQ(S_OK, logger->WriteWarning(module.Get(), Bstr(L"missing").Get(), file.Get(), 32));
    // A disabled level answers S_FALSE, still a success code, and adds no line.
    EXPECT_EQ(S_FALSE, logger->WriteTrace(module.Get(), Bstr(L"not wanted").Get(), file.Get(), 1));
    EXPECT_EQ(S_OK, NewLogger()->WriteError(module.Get(), Bstr(L"failed").Get(), file.Get(), 81));

    const std::vector<std::string> lines = ReadLines(path);
    ASSERT_EQ(3u, lines.size());
    EXPECT_EQ("earlier line", lines[0]);
    // The groups are level, line number and message. regex_match must cover the whole line, so
    // anything extra at either end fails.
    const std::regex record(R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{3} \[(\w+)\] Mod Result\.cpp:(\d+) (.*))");
    std::smatch match;
    ASSERT_TRUE(std::regex_match(lines[1], match, record)) << lines[1];
    EXPECT_EQ("Warning", match[1].str());
    EXPECT_EQ("32", match[2].str());
    EXPECT_EQ("missing", match[3].str());
    ASSERT_TRUE(std::regex_match(lines[2], match, record)) << lines[2];
    EXPECT_EQ("Error", match[1].str());
    EXPECT_EQ("failed", match[3].str());

    // Moves the shared output off the file first, since Windows may refuse to delete a file that
    // is still open.
    logger->SetOutput(Bstr(L"stderr").Get());
    ::DeleteFileW(path.c_str());
}

TEST_F(HostTraceLoggerTest, UnusableTargetIsRefusedAndTheOutputKept)
{
    const std::wstring path = TempFilePath(L"kx_logger_kept.log");
    ComPtr<IKXTraceLogger> logger = NewLogger();
    ASSERT_EQ(S_OK, logger->SetOutput(Bstr(path.c_str()).Get()));
    EXPECT_EQ(E_INVALIDARG, logger->SetOutput(nullptr));
    EXPECT_TRUE(FAILED(logger->SetOutput(Bstr(L"C:\\no such folder\\x\\trace.log").Get())));
    EXPECT_EQ(S_OK, logger->WriteError(Bstr(L"M").Get(), Bstr(L"still here").Get(), Bstr(L"F.cpp").Get(), 1));
    // The one line shows that neither refused target replaced the file set before.
    EXPECT_EQ(1u, ReadLines(path).size());
    logger->SetOutput(Bstr(L"stderr").Get());
    ::DeleteFileW(path.c_str());
}

// Every thread makes a fresh instance per record, as the plug-in does.
TEST_F(HostTraceLoggerTest, ConcurrentWritesStayWholeLines)
{
    constexpr int kThreads = 8;
    constexpr int kRecords = 200;
    const std::wstring path = TempFilePath(L"kx_logger_threads.log");
    ASSERT_EQ(S_OK, NewLogger()->SetOutput(Bstr(path.c_str()).Get()));

    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([t] {
            const kx::ScopedComApartment apartment;
            // Lengths run from 100 to 359 and differ per thread, so a cut or mixed line shows in
            // its length.
            const std::wstring padding(100 + t * 37, L'x');
            for (int i = 0; i < kRecords; ++i) {
                const std::wstring message = std::to_wstring(t) + L"/" + std::to_wstring(i) + L" " + padding;
                ComPtr<IKXTraceLogger> logger;
                // A failed creation is not reported here; its missing record makes the line count
                // below fall short.
                if (FAILED(CreateHostTraceLogger(nullptr, IID_PPV_ARGS(&logger)))) continue;
                // The thread number is also passed as the line number, so each record carries it
                // twice for the check below.
                logger->WriteError(Bstr(L"M").Get(), Bstr(message.c_str()).Get(), Bstr(L"F.cpp").Get(), t);
            }
        });
    }
    // All threads must finish before the output is switched, or late records would go to standard
    // error.
    for (std::thread& thread : threads) thread.join();
    NewLogger()->SetOutput(Bstr(L"stderr").Get());

    const std::vector<std::string> lines = ReadLines(path);
    ASSERT_EQ(static_cast<size_t>(kThreads * kRecords), lines.size());
    // The first 23 characters are the time stamp, as in "2026-12-02 08:05:01.023".
    const std::regex record(R"(.{23} \[Error\] M F\.cpp:(\d+) (\d+)/(\d+) (x+))");
    std::set<std::pair<int, int>> seen;
    for (const std::string& line : lines) {
        std::smatch match;
        ASSERT_TRUE(std::regex_match(line, match, record)) << line;
        const int t = std::stoi(match[2].str());
        EXPECT_EQ(match[1].str(), match[2].str());
        EXPECT_EQ(static_cast<size_t>(100 + t * 37), match[4].length());
        seen.insert({t, std::stoi(match[3].str())});
    }
    // With 1600 lines and 1600 different pairs, no duplicate can hide a lost record.
    EXPECT_EQ(static_cast<size_t>(kThreads * kRecords), seen.size());
    ::DeleteFileW(path.c_str());
}

// The plug-in's own trace statement reaching this logger through COM.
TEST_F(HostTraceLoggerTest, TraceStatementArrivesAsOneRecordLine)
{
    ClassObjectRegistration registration;
    ASSERT_EQ(S_OK, registration.RegisterClassObject(CLSID_KXTraceLogger, CreateHostTraceLogger));
    const std::wstring path = TempFilePath(L"kx_logger_statement.log");
    ComPtr<IKXTraceLogger> logger = NewLogger();
    ASSERT_EQ(S_OK, logger->SetOutput(Bstr(path.c_str()).Get()));

    // Trace is still off for this module, so a.mp3 must leave no line; only b.mp3, sent after
    // enabling, may arrive.
    TraceStatement(kx::messages::Processing, L"C:\\Music\\", L"a.mp3");
    ASSERT_EQ(S_OK, logger->EnableTrace(Bstr(L"KXSearchPluginFileSystem").Get(), VARIANT_TRUE));
    TraceStatement(kx::messages::Processing, L"C:\\Music\\", L"b.mp3");
    registration.Revoke();

    const std::vector<std::string> lines = ReadLines(path);
    ASSERT_EQ(1u, lines.size());
    // The statement above passes no module, file or line, so those expected here do not follow
    // this test's own position. Cutting 23 characters removes the time stamp and keeps the space
    // after it.
    EXPECT_EQ(" [Trace] KXSearchPluginFileSystem KXSearchPluginFileSystemHandle.cpp:707 "
              "Processing \"C:\\Music\\b.mp3\".",
              lines[0].substr(23));
    logger->SetOutput(Bstr(L"stderr").Get());
    ::DeleteFileW(path.c_str());
}

} // namespace
