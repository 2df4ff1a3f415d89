#include <gtest/gtest.h>
#include "UnreadableEntries.h"
#include "dataservices/DataServicesTrace.h"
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
        RecordArguments read;
        ASSERT_TRUE(ReadRecordArguments(kx::messages::FolderNotListed, message.Get(), &read)) << message.Get();
        EXPECT_EQ(std::vector<std::wstring>{c.folder}, read.strings);
        EXPECT_EQ(c.error, read.error);
    }
    RecordArguments read;
    EXPECT_FALSE(
        ReadRecordArguments(kx::messages::FolderNotListed, L"No meta data could be extracted from 'Z:\\a'!", &read));
    // Without an error; with a name and its folder.
    const kx::UniqueBstr loop(FormatBstr(kx::messages::FolderLoop.format, L"Z:\\t\\mnt"));
    ASSERT_TRUE(ReadRecordArguments(kx::messages::FolderLoop, loop.Get(), &read));
    EXPECT_EQ(std::vector<std::wstring>{L"Z:\\t\\mnt"}, read.strings);
    EXPECT_EQ(0u, read.error);
    const kx::UniqueBstr entry(FormatBstr(kx::messages::EntryUnreachable.format, L"a\\b.mp3", L"Z:\\t"));
    ASSERT_TRUE(ReadRecordArguments(kx::messages::EntryUnreachable, entry.Get(), &read));
    EXPECT_EQ((std::vector<std::wstring>{L"a\\b.mp3", L"Z:\\t"}), read.strings);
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
    // Known by its statement, not by its text.
    state.Write(TraceLevel::Warning, kTraceModuleName, message.Get(), L"x.cpp", 1);
    EXPECT_FALSE(AnythingUnreadable());
    state.Write(TraceLevel::Warning, kTraceModuleName, message.Get(), L"KXSearchPluginFileSystemHandle.cpp",
                kx::messages::FolderNotListed.line);
    EXPECT_TRUE(AnythingUnreadable());
    state.SetRecordWatch(TraceLevel::Error, nullptr);
    EXPECT_EQ(written, state.IsEnabled(TraceLevel::Warning, kTraceModuleName));
}

} // namespace
