#include "KxSearchFixture.h"
#include <gtest/gtest.h>
#include <windows.h>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <vector>
#include "KxSearchProcess.h"
#include "OutputStream.h"
#include "UnixPaths.h"

namespace fs = std::filesystem;

namespace {

fs::path g_root;
fs::path g_library;
fs::path g_oddNames;
fs::path g_queryFiles;
fs::path g_links;
fs::path g_unreadable;
fs::path g_special;
fs::path g_misnamed;
std::wstring g_prefixCopyFolder;    // a Linux folder of this run's own, outside the prefix it copies
std::wstring g_prefixCopy;          // the copy, in it
std::vector<std::wstring> g_asUser; // the command before kxsearch's arguments
std::wstring g_asUserWhy;

void WriteFile(const fs::path& path, const std::string& bytes)
{
    // The long form, so that nul.txt is a file and no device.
    std::FILE* out = _wfopen((L"\\\\?\\" + path.wstring()).c_str(), L"wb");
    ASSERT_NE(nullptr, out) << path;
    std::fwrite(bytes.data(), 1, bytes.size(), out);
    std::fclose(out);
}

std::string ReadFileBytes(const fs::path& path)
{
    std::ifstream stream(path.c_str(), std::ios::binary);
    std::ostringstream bytes;
    bytes << stream.rdbuf();
    return bytes.str();
}

// Runs script with the Linux shell (sh -c script sh args...) and waits for
// it: Wine does not wait for a Linux program it starts, nor hand it the
// standard handles, so the shell writes its output and status to files.
KxSearchRun RunLinux(const std::wstring& script, const std::vector<std::wstring>& args)
{
    static int runs = 0;
    const fs::path folder = g_root / (L"linux-run-" + std::to_wstring(++runs));
    fs::create_directories(folder);
    std::wstring line = L"/bin/sh -c " +
                        QuoteArgument(L"d=$1; shift; /bin/sh -c \"$@\" >\"$d/out\" 2>\"$d/err\"; "
                                      L"echo $? >\"$d/status.new\"; mv \"$d/status.new\" \"$d/status\"") +
                        L" sh " + QuoteArgument(LinuxPathOf(folder)) + L" " + QuoteArgument(script) + L" sh";
    for (const std::wstring& arg : args) line += L" " + QuoteArgument(arg);
    KxSearchRun run;
    if (RunCommandLine(line).exitCode != 0) return run;
    for (int waited = 0; !fs::exists(folder / L"status") && waited < 120000; waited += 20) ::Sleep(20);
    run.exitCode = std::atoi(ReadFileBytes(folder / L"status").c_str());
    if (!fs::exists(folder / L"status")) run.exitCode = -1;
    run.outBytes = ReadFileBytes(folder / L"out");
    run.out = FromUtf8ForDisplay(run.outBytes);
    run.err = FromUtf8ForDisplay(ReadFileBytes(folder / L"err"));
    return run;
}

// Windows cannot spell these names; the shell can.
void MakeOddNames(const fs::path& source, const fs::path& folder)
{
    const std::wstring script =
        L"cd \"$1\" && for n in 'back\\slash' \"$(printf 'caf\\351')\" \"$(printf 'new\\nline')\" "
        L"\"$(printf 'tab\\tbed')\" \"$(printf 'osc\\033]0;x\\007')\"; do cp \"$2\" \"$n.ogg\" || exit 1; done && "
        L"cp \"$2\" 'trail.ogg.' && cp \"$2\" 'trail.ogg '";
    const KxSearchRun run = RunLinux(script, {LinuxPathOf(folder), LinuxPathOf(source)});
    ASSERT_EQ(0, run.exitCode) << ToUtf8(run.err);
}

// A folder with two links back into itself and one to a sibling, made by the
// Linux shell (Wine shows them as folders with the reparse-point attribute).
void MakeLinks(const fs::path& source, const fs::path& folder)
{
    const std::wstring script = L"cd \"$1\" && mkdir loop sib && cp \"$2\" loop/only.ogg && cp \"$2\" sib/other.ogg && "
                                L"ln -s . loop/a && ln -s . loop/b && ln -s ../sib loop/tosib";
    const KxSearchRun run = RunLinux(script, {LinuxPathOf(folder), LinuxPathOf(source)});
    ASSERT_EQ(0, run.exitCode) << ToUtf8(run.err);
}

// Made by the Linux shell: permissions Windows cannot set, and files that are no files.
void MakeUnreadableAndSpecial(const fs::path& source)
{
    const KxSearchRun run =
        RunLinux(L"mkdir -p \"$1/files\" \"$1/locked\" \"$2\" && cp \"$3\" \"$1/files/a.ogg\" && "
                 L"cp \"$3\" \"$1/files/secret.ogg\" && cp \"$3\" \"$1/files/notes.txt\" && "
                 L"cp \"$3\" \"$1/locked/b.ogg\" && "
                 L"t=\"$1/$(printf 'tab\\tx')\" && mkdir -p \"$t/locked\" && cp \"$3\" \"$t/c.ogg\" && "
                 L"chmod 000 \"$1/files/secret.ogg\" \"$1/files/notes.txt\" \"$1/locked\" \"$t/locked\" && mkfifo "
                 L"\"$2/fifo\" && ln -s loop "
                 L"\"$2/loop\" && "
                 L"python3 -c 'import socket,sys; socket.socket(socket.AF_UNIX).bind(sys.argv[1])' \"$2/sock\"",
                 {LinuxPathOf(g_unreadable), LinuxPathOf(g_special), LinuxPathOf(source)});
    ASSERT_EQ(0, run.exitCode) << ToUtf8(run.err);
}

const std::vector<std::wstring> kDropOverride = {L"/usr/bin/setpriv", L"--inh-caps=-all",
                                                 L"--bounding-set=-dac_override,-dac_read_search"};

// Root reads every file; a user does not. Dropping the override takes a Wine
// server of its own (the server opens the files), so in a copy of the prefix.
void PrepareRunsAsUser()
{
    std::vector<std::wstring> check = kDropOverride;
    check.insert(check.end(), {L"/bin/test", L"!", L"-r", LinuxPathOf(g_unreadable / L"locked")});
    if (RunLinux(L"\"$@\"", check).exitCode != 0) {
        g_asUserWhy = L"setpriv cannot drop the override of file permissions here (not root, or no setpriv)";
        return;
    }
    wchar_t prefix[MAX_PATH] = {};
    if (::GetEnvironmentVariableW(L"WINEPREFIX", prefix, MAX_PATH) == 0) {
        g_asUserWhy = L"WINEPREFIX is not set";
        return;
    }
    // A folder made for this run: a name from the Windows process id is taken again by the same test of another
    // prefix (each server counts its own ids), which would remove or replace this copy while it is in use.
    const KxSearchRun made = RunLinux(L"mktemp -d -t kxsearch-cli-prefix.XXXXXX", {});
    if (made.exitCode != 0 || made.OutLines().size() != 1) {
        g_asUserWhy = L"no folder for the prefix's copy: " + made.err;
        return;
    }
    g_prefixCopyFolder = made.OutLines().front();
    g_prefixCopy = g_prefixCopyFolder + L"/prefix";
    const KxSearchRun copied = RunLinux(L". \"$1/tests/scripts/CopyPrefix.sh\" && kx_copy_prefix \"$2\" \"$3\"",
                                        {KXSEARCH_SOURCE_DIR, prefix, g_prefixCopy});
    if (copied.exitCode != 0) {
        g_asUserWhy = L"the prefix could not be copied: " + copied.err;
        return;
    }
    // The project's server may not have written the registration it just made to the registry's files: the
    // copy registers for itself, with a server of its own that then ends (writing the registry), since the
    // runs as a user need a server without the override.
    const KxSearchRun registered = RunLinux(
        L"export KX_WINEPREFIX=\"$2\" && \"$1/scripts/wine\" regsvr32 /s \"$3\" && "
        L"\"$1/scripts/wine\" regsvr32 /s \"$4\" && \"$1/scripts/wine\" regsvr32 /s /n /i \"$4\" && "
        L"WINEPREFIX=\"$2\" wineserver -k; WINEPREFIX=\"$2\" wineserver -w; "
        // The server's keeper ends the copy's programs once it sees the server gone, which under load can be
        // after the first run as a user has started: wait until nothing of the copy runs, keeper included.
        L"for i in $(seq 600); do grep -qlzxF \"WINEPREFIX=$2\" /proc/[0-9]*/environ 2>/dev/null || exit 0; "
        L"sleep 0.1; done; echo 'the Wine programs of the copy did not end' >&2; exit 1",
        {KXSEARCH_SOURCE_DIR, g_prefixCopy, FromUnixPath(KXSEARCH_HOST_DLL), FromUnixPath(KXSEARCH_PLUGIN_DLL)});
    if (registered.exitCode != 0) {
        g_asUserWhy = L"the DLLs could not be registered in the prefix's copy: " + registered.err;
        return;
    }
    g_asUser = kDropOverride;
    g_asUser.insert(g_asUser.end(),
                    {L"/usr/bin/env", L"KX_WINEPREFIX=" + g_prefixCopy,
                     std::wstring(KXSEARCH_SOURCE_DIR) + L"/scripts/wine", KXSEARCH_EXE, L"--unix-paths"});
}

class KxSearchEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        // The plug-in is found through the prefix's registry, as an engine finds it.
        const std::wstring host = QuoteArgument(FromUnixPath(KXSEARCH_HOST_DLL));
        const std::wstring plugin = PluginArgument();
        for (const std::wstring& command :
             {L"regsvr32.exe /s " + host, L"regsvr32.exe /s " + plugin, L"regsvr32.exe /s /n /i " + plugin}) {
            ASSERT_EQ(0, RunCommandLine(command).exitCode) << command;
        }
        g_root = fs::temp_directory_path() / (L"kxsearch-cli-" + std::to_wstring(::GetCurrentProcessId()));
        fs::remove_all(g_root);
        fs::create_directories(g_root);
        g_library = g_root / L"library";
        g_oddNames = g_root / L"odd";
        g_queryFiles = g_root / L"queries";
        g_links = g_root / L"links";
        g_unreadable = g_root / L"unreadable";
        g_special = g_root / L"special";
        g_misnamed = g_root / L"misnamed";
        // A copy, because git keeps no hidden or system attribute and tests must not mark the tree.
        fs::copy(fs::path(FromUnixPath(KXSEARCH_SAMPLE_LIBRARY)), g_library, fs::copy_options::recursive);
        ASSERT_TRUE(::SetFileAttributesW((g_library / L"Misc" / L"Hidden Track.mp3").c_str(), FILE_ATTRIBUTE_HIDDEN));
        ASSERT_TRUE(::SetFileAttributesW((g_library / L"Misc" / L"System Chime.wav").c_str(), FILE_ATTRIBUTE_SYSTEM));

        fs::create_directories(g_oddNames);
        MakeOddNames(g_library / L"Rock" / L"Copper Sky.ogg", g_oddNames);

        fs::create_directories(g_links);
        MakeLinks(g_library / L"Rock" / L"Copper Sky.ogg", g_links);

        MakeUnreadableAndSpecial(g_library / L"Rock" / L"Copper Sky.ogg");
        for (const wchar_t* name : {L"mp3/copper.mp3", L"none/copper", L"txt/copper.txt"}) {
            fs::create_directories((g_misnamed / name).parent_path());
            fs::copy_file(g_library / L"Rock" / L"Copper Sky.ogg", g_misnamed / name);
        }
        PrepareRunsAsUser();

        fs::create_directories(g_queryFiles);
        const std::string copper = "title contains \"Copper\"";
        std::string utf16;
        for (const char c : copper) utf16 += std::string{c, '\0'};
        WriteFile(g_queryFiles / L"nul-inside.txt", std::string("title contains \"Cop\0per\"", 24));
        WriteFile(g_queryFiles / L"utf16-without-mark.txt", utf16);
        WriteFile(g_queryFiles / L"utf16-with-mark.txt", "\xFF\xFE" + utf16);
        WriteFile(g_queryFiles / L"nul.txt", copper);
        WriteFile(g_queryFiles / L"latin1.txt", "title contains \"Caf\xE9\"");
        // The longest query file taken, and one byte more.
        const std::string longest = copper + std::string(1024 * 1024 - copper.size(), ' ');
        WriteFile(g_queryFiles / L"1mib.txt", longest);
        WriteFile(g_queryFiles / L"over-1mib.txt", longest + " ");
    }
    void TearDown() override
    {
        if (!g_prefixCopyFolder.empty()) {
            RunLinux(L"WINEPREFIX=\"$1/prefix\" wineserver -k; rm -rf \"$1\"", {g_prefixCopyFolder});
        }
        // The Linux side removes what Windows cannot name (or takes for a device, nul.txt).
        RunCommandLine(L"/bin/rm -rf " + QuoteArgument(LinuxPathOf(g_root)));
    }
};

const auto* const g_environment = ::testing::AddGlobalTestEnvironment(new KxSearchEnvironment);

} // namespace

const fs::path& LibraryCopy()
{
    return g_library;
}

const fs::path& OddNamesFolder()
{
    return g_oddNames;
}

const fs::path& QueryFilesFolder()
{
    return g_queryFiles;
}

const fs::path& LinksFolder()
{
    return g_links;
}

const fs::path& UnreadableFolder()
{
    return g_unreadable;
}

const fs::path& SpecialFilesFolder()
{
    return g_special;
}

const fs::path& MisnamedFolder()
{
    return g_misnamed;
}

bool CanRunAsUser(std::wstring* why)
{
    *why = g_asUserWhy;
    return !g_asUser.empty();
}

KxSearchRun RunKxSearchAsUser(const std::vector<std::wstring>& args)
{
    std::vector<std::wstring> line = g_asUser;
    line.insert(line.end(), args.begin(), args.end());
    return RunLinux(L"\"$@\"", line);
}

KxSearchRun RunKxSearchOnTerminal(const std::vector<std::wstring>& args, const wchar_t* stdoutTo,
                                  const std::vector<std::wstring>& environment)
{
    std::vector<std::wstring> line = {L"/usr/bin/env"};
    line.insert(line.end(), environment.begin(), environment.end());
    line.insert(line.end(), {L"python3", std::wstring(KXSEARCH_SOURCE_DIR) + L"/tests/host/cli/OnTerminal.py", stdoutTo,
                             std::wstring(KXSEARCH_SOURCE_DIR) + L"/scripts/wine", KXSEARCH_EXE, L"--unix-paths"});
    line.insert(line.end(), args.begin(), args.end());
    return RunLinux(L"\"$@\"", line);
}

std::wstring PluginArgument()
{
    return QuoteArgument(FromUnixPath(KXSEARCH_PLUGIN_DLL));
}

std::wstring LinuxPathOf(const fs::path& path)
{
    return FromUtf8ForDisplay(UnixPathFromWindows(path.wstring()));
}

KxSearchRun SearchFolder(const fs::path& folder, const std::vector<std::wstring>& args)
{
    std::vector<std::wstring> all{L"--unix-paths", L"-f", LinuxPathOf(folder)};
    all.insert(all.end(), args.begin(), args.end());
    return RunKxSearch(all);
}

std::vector<std::wstring> NamesFound(const fs::path& folder, const std::wstring& query)
{
    const KxSearchRun run = SearchFolder(folder, {query});
    EXPECT_EQ(run.out.empty() ? 1 : 0, run.exitCode) << run.err;
    std::vector<std::wstring> found;
    for (const std::wstring& line : run.OutLines()) found.push_back(line.substr(line.rfind(L'/') + 1));
    std::sort(found.begin(), found.end());
    return found;
}
