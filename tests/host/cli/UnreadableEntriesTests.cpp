#include <gtest/gtest.h>
#include "UnreadableEntries.h"
#include "dataservices/FileOpenFailures.h"
#include "host/logger/TraceLoggerState.h"
#include "support/TraceLog.h"
#include "SearchComponent/src/Plug-Ins/KXSearchPluginFileSystem/TraceMessages.h"
#include "support/UniqueResource.h"

namespace {

TEST(UnreadableEntriesTest, TheFolderAndErrorOfThePluginsRecord)
{
    const struct
    {
        const wchar_t* folder;
        unsigned long error;
    } cases[] = {
        {L"Z:\\srv\\media\\locked", 5},
        // A name may hold the text that follows the path.
        {L"Z:\\odd\\x': error 7", 3},
    };
    for (const auto& c : cases) {
        const kx::UniqueBstr message(FormatBstr(kx::messages::FolderNotListed.format, c.folder, c.error));
        std::wstring path;
        unsigned long error = 0;
        ASSERT_TRUE(ReadFolderNotListed(message.Get(), &path, &error)) << message.Get();
        EXPECT_EQ(c.folder, path);
        EXPECT_EQ(c.error, error);
    }
    std::wstring path;
    unsigned long error = 0;
    EXPECT_FALSE(ReadFolderNotListed(L"No meta data could be extracted from 'Z:\\a'!", &path, &error));
}

// The warning reaches kxsearch even when the logger writes errors only.
TEST(UnreadableEntriesTest, TheWarningIsSeenAtEveryLevel)
{
    TraceLoggerState& state = TraceLoggerState::Process();
    const bool written = state.IsEnabled(TraceLevel::Warning, kTraceModuleName);
    WatchUnreadableEntries(false);
    EXPECT_TRUE(state.IsEnabled(TraceLevel::Warning, kTraceModuleName));
    EXPECT_FALSE(AnythingUnreadable());
    const kx::UniqueBstr message(FormatBstr(kx::messages::FolderNotListed.format, L"Z:\\locked", 5ul));
    state.Write(TraceLevel::Warning, kTraceModuleName, message.Get(), L"x.cpp", 1);
    EXPECT_TRUE(AnythingUnreadable());
    state.SetRecordWatch(TraceLevel::Error, nullptr);
    SetFileOpenFailureReport(nullptr);
    EXPECT_EQ(written, state.IsEnabled(TraceLevel::Warning, kTraceModuleName));
}

} // namespace
