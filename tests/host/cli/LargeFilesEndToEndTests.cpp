// A file past the 2 GiB that TagLib's offsets reach keeps its tags and size
// through kxsearch, and the length it loses is named in a warning; the file
// is sparse, so it costs no disk.
#include <gtest/gtest.h>
#include <windows.h>
#include <filesystem>
#include "KxSearchFixture.h"
#include "KxSearchProcess.h"
#include "support/UniqueResource.h"

namespace fs = std::filesystem;

TEST(LargeFilesEndToEnd, OggPast2GiBKeepsItsTagsAndSize)
{
    const fs::path folder = LibraryCopy().parent_path() / L"large";
    fs::create_directories(folder);
    const fs::path ogg = folder / L"long.ogg";
    fs::copy_file(LibraryCopy() / L"Rock" / L"Copper Sky.ogg", ogg, fs::copy_options::overwrite_existing);
    {
        const kx::UniqueHandle file(
            ::CreateFileW(ogg.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
        LARGE_INTEGER end{};
        end.QuadPart = 2049ll << 20;
        ASSERT_TRUE(::SetFilePointerEx(file.Get(), end, nullptr, FILE_BEGIN));
        ASSERT_TRUE(::SetEndOfFile(file.Get()));
    }
    const KxSearchRun run = RunKxSearch({L"--unix-paths", L"-f", LinuxPathOf(folder), L"--format", L"json", L"--fields",
                                         L"title,size,duration", L"--trace", L"warning", L"has size"});
    EXPECT_EQ(0, run.exitCode) << run.err;
    EXPECT_NE(std::wstring::npos, run.out.find(L"\"title\":\"Copper Sky\",\"size\":2148532224,\"duration\":null}"))
        << run.out;
    EXPECT_NE(std::wstring::npos,
              run.err.find(L"The length of '" + LinuxPathOf(ogg) + L"' is not known: it is larger than the 2 GiB"))
        << run.err;
    fs::remove(ogg);
}
