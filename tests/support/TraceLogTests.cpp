#include <gtest/gtest.h>
#include <string>
#include "SearchComponent/src/Plug-Ins/KXSearchPluginFileSystem/TraceMessages.h"
#include "tests/common/RecordingLogger.h"

using kx::test::LoggerCall;
using kx::test::LoggerMethod;
using kx::test::RecordingLogger;

namespace {

const std::wstring kHandleFile = L"KXSearchPluginFileSystemHandle.cpp";
const std::wstring kResultFile = L"KXSearchPluginFileSystemResult.cpp";

class TraceLogTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_EQ(S_OK, logger.Register()); }

    RecordingLogger logger;
};

TEST(TraceLogWithoutLogger, StatementsDoNothingAndDoNotFail)
{
    RecordingLogger unregistered;
    EXPECT_NO_THROW(TraceStatement(kx::messages::Processing, L"C:\\Music\\", L"song.mp3"));
    EXPECT_NO_THROW(TraceStatement(kx::messages::EnumerateResultsNotImplemented));
    EXPECT_TRUE(unregistered.Calls().empty());
}

TEST_F(TraceLogTest, AnyNonZeroAnswerEnablesTheLevel)
{
    const struct
    {
        VARIANT_BOOL answer;
        bool written;
    } cases[] = {{VARIANT_TRUE, true}, {1, true}, {0x4000, true}, {VARIANT_FALSE, false}};
    for (const auto& c : cases) {
        logger.Clear();
        logger.SetEnabledAnswer(TraceLevel::Warning, c.answer);
        TraceStatement(kx::messages::NoMetaData, L"C:\\a.mp3");
        EXPECT_EQ(c.written, logger.Writes().size() == 1) << "answer " << c.answer;
    }
}

TEST_F(TraceLogTest, FailedQueryThatLeavesTheFlagUntouchedWritesNothing)
{
    logger.SetQueryFailure(E_FAIL);
    TraceStatement(kx::messages::DataServicesUnavailable);
    TraceStatement(kx::messages::Matched, L"a.mp3");
    EXPECT_TRUE(logger.Writes().empty());
    EXPECT_EQ(2u, logger.Calls().size());
}

// A disabled level neither formats (the bogus argument would fault) nor writes;
// the statement still makes and releases its own logger instance.
TEST_F(TraceLogTest, DisabledLevelIsOneQueryOnAFreshInstance)
{
    logger.SetEnabledAnswer(TraceLevel::Trace, VARIANT_FALSE);
    const auto* unreadable = reinterpret_cast<const wchar_t*>(16);
    TraceStatement(kx::messages::Processing, unreadable, unreadable);
    TraceStatement(kx::messages::Refined, unreadable);

    const std::vector<LoggerCall> calls = logger.Calls();
    ASSERT_EQ(2u, calls.size());
    for (const LoggerCall& call : calls) {
        EXPECT_EQ(LoggerMethod::IsTraceEnabled, call.method);
        EXPECT_EQ(L"KXSearchPluginFileSystem", call.module);
    }
    EXPECT_EQ(2, logger.InstancesCreated());
    EXPECT_EQ(0, logger.LiveInstances());
}

TEST_F(TraceLogTest, EveryMessageReachesTheLoggerWithItsLevelFileAndLine)
{
    const struct
    {
        const TraceMessage& message;
        const wchar_t* argument;
        LoggerMethod query;
        LoggerMethod write;
        std::wstring text;
        const std::wstring& file;
        long line;
    } cases[] = {
        {kx::messages::DataServicesUnavailable, nullptr, LoggerMethod::IsErrorEnabled, LoggerMethod::WriteError,
         L"Could not instantiate KXDSMetaDataFactoryRegistry, KXDSUriAccessFactory or "
         L"KXCFMediaObjectMetaDataFactory. KXDataServices not available?",
         kHandleFile, 323},
        {kx::messages::EnumerateResultsNotImplemented, nullptr, LoggerMethod::IsErrorEnabled, LoggerMethod::WriteError,
         L"CKXSearchPluginFileSystemHandle::EnumerateResults() not implemented.", kHandleFile, 437},
        {kx::messages::NoMetaData, L"C:\\x.ogg", LoggerMethod::IsWarningEnabled, LoggerMethod::WriteWarning,
         L"No meta data could be extracted from 'C:\\x.ogg'!", kHandleFile, 629},
        {kx::messages::Matched, L"x.ogg", LoggerMethod::IsTraceEnabled, LoggerMethod::WriteTrace, L"Matched \"x.ogg\".",
         kHandleFile, 728},
        {kx::messages::Refined, L"C:\\x.ogg", LoggerMethod::IsTraceEnabled, LoggerMethod::WriteTrace,
         L"Refined \"C:\\x.ogg\".", kHandleFile, 794},
        {kx::messages::NoUriAccessFactory, nullptr, LoggerMethod::IsWarningEnabled, LoggerMethod::WriteWarning,
         L"No UriAccessFactory given. GetObject() will not be able to return a DirEntry object.", kResultFile, 32},
        {kx::messages::GetObjectWithoutFactory, nullptr, LoggerMethod::IsErrorEnabled, LoggerMethod::WriteError,
         L"GetObject() failed. UriAccessFactory not available.", kResultFile, 81},
    };
    for (const auto& c : cases) {
        logger.Clear();
        if (c.argument == nullptr) TraceStatement(c.message);
        else TraceStatement(c.message, c.argument);

        const std::vector<LoggerCall> calls = logger.Calls();
        ASSERT_EQ(2u, calls.size()) << c.message.line;
        EXPECT_EQ(c.query, calls[0].method) << c.message.line;
        EXPECT_EQ(c.write, calls[1].method) << c.message.line;
        EXPECT_EQ(L"KXSearchPluginFileSystem", calls[1].module);
        EXPECT_EQ(c.text, calls[1].message);
        EXPECT_EQ(c.file, calls[1].sourceFile);
        EXPECT_EQ(c.line, calls[1].line);
    }
}

TEST_F(TraceLogTest, ProcessingJoinsFolderAndNameInQuotes)
{
    TraceStatement(kx::messages::Processing, L"C:\\Musik\\Ärger\\", L"Lied €.mp3");
    const std::vector<LoggerCall> writes = logger.Writes();
    ASSERT_EQ(1u, writes.size());
    EXPECT_EQ(LoggerMethod::WriteTrace, writes[0].method);
    EXPECT_EQ(L"Processing \"C:\\Musik\\Ärger\\Lied €.mp3\".", writes[0].message);
    EXPECT_EQ(kHandleFile, writes[0].sourceFile);
    EXPECT_EQ(707, writes[0].line);
}

TEST_F(TraceLogTest, LongMessageIsPassedWhole)
{
    const std::wstring path = L"C:\\" + std::wstring(6000, L'd') + L"\\file.mp3";
    TraceStatement(kx::messages::NoMetaData, path.c_str());
    const std::vector<LoggerCall> writes = logger.Writes();
    ASSERT_EQ(1u, writes.size());
    EXPECT_EQ(L"No meta data could be extracted from '" + path + L"'!", writes[0].message);
}

TEST_F(TraceLogTest, SourceFileIsNameAndExtensionOnly)
{
    const struct
    {
        const wchar_t* path;
        const wchar_t* file;
    } cases[] = {
        {L"C:\\work\\src\\Plug-Ins\\Handle.cpp", L"Handle.cpp"},
        {L"\\\\server\\share\\dir\\Result.cpp", L"Result.cpp"},
        {L"src/unix/style.h", L"style.h"},
        {L"Plain.cpp", L"Plain.cpp"},
        {L"C:\\dir.d\\NoExtension", L"NoExtension"},
    };
    CTraceLog log(kTraceModuleName);
    for (const auto& c : cases) log.WriteError(L"m", c.path, 1);
    const std::vector<LoggerCall> writes = logger.Writes();
    ASSERT_EQ(std::size(cases), writes.size());
    for (size_t i = 0; i < writes.size(); ++i) EXPECT_EQ(cases[i].file, writes[i].sourceFile) << cases[i].path;
}

TEST_F(TraceLogTest, NullMessageAndNullModuleArePassedAsNull)
{
    CTraceLog log(nullptr);
    log.WriteWarning(nullptr, L"C:\\x\\File.cpp", 5);
    const std::vector<LoggerCall> writes = logger.Writes();
    ASSERT_EQ(1u, writes.size());
    EXPECT_TRUE(writes[0].messageIsNull);
    EXPECT_TRUE(writes[0].module.empty());
}

TEST(FormatBstr, FormatsWideStringsAndIntegersIntoAnExactlySizedBstr)
{
    const struct
    {
        const wchar_t* expected;
        BSTR actual;
    } cases[] = {
        {L"x=-42 y=\u00c4\u20ac", FormatBstr(L"x=%d y=%s", -42, L"\u00c4\u20ac")},
        {L"", FormatBstr(L"%s", L"")},
        {L"100%", FormatBstr(L"100%%")},
    };
    for (const auto& c : cases) {
        ASSERT_NE(nullptr, c.actual);
        EXPECT_EQ(std::wstring(c.expected), std::wstring(c.actual, ::SysStringLen(c.actual)));
        ::SysFreeString(c.actual);
    }
}

} // namespace
