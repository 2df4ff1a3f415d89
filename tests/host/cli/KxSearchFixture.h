// What every end-to-end test of kxsearch.exe shares: the plug-in registered
// in the prefix, a copy of the sample library, a folder of names that only
// Linux can spell, and a folder of query files.
#pragma once
#include <filesystem>
#include <string>
#include <vector>
#include "KxSearchProcess.h"

// The copy of the sample library (Windows path), with one hidden and one
// system file.
const std::filesystem::path& LibraryCopy();
// Copies of one tagged file named with a backslash, a byte that is no UTF-8
// (0xE9), a newline, a tab and an escape sequence, made by the Linux shell.
const std::filesystem::path& OddNamesFolder();
// Query files, one per way of getting the encoding wrong (see the .cpp).
const std::filesystem::path& QueryFilesFolder();

// loop/ holds only.ogg, the links a and b to itself and tosib to ../sib, which
// holds other.ogg.
const std::filesystem::path& LinksFolder();

// unreadable/ holds files/ (a.ogg, and secret.ogg and notes.txt, a copy of a tagged Ogg, without read permission)
// and locked/ (b.ogg), a folder without read permission.
const std::filesystem::path& UnreadableFolder();
// special/ holds a named pipe (fifo), a socket (sock) and a link that loops (loop).
const std::filesystem::path& SpecialFilesFolder();
// misnamed/ holds one tagged Ogg as mp3/copper.mp3, none/copper and txt/copper.txt.
const std::filesystem::path& MisnamedFolder();
// Runs kxsearch.exe with --unix-paths and args as a user without root's
// override of file permissions (its own Wine server, in a copy of the
// prefix). False with the reason in why when this machine cannot drop it.
bool CanRunAsUser(std::wstring* why);
KxSearchRun RunKxSearchAsUser(const std::vector<std::wstring>& args);

// Runs kxsearch.exe with --unix-paths and args, its standard error on a
// terminal and its standard output to a file, a pipe or the same terminal
// (stdoutTo "file", "pipe", "terminal"); outBytes holds what the terminal showed.
// environment: NAME=VALUE words set for it (LS_COLORS, NO_COLOR).
KxSearchRun RunKxSearchOnTerminal(const std::vector<std::wstring>& args, const wchar_t* stdoutTo,
                                  const std::vector<std::wstring>& environment = {});

// The quoted plug-in DLL for regsvr32.
std::wstring PluginArgument();
// A Windows path as its Linux path, the way kxsearch --unix-paths prints it.
std::wstring LinuxPathOf(const std::filesystem::path& path);

// kxsearch --unix-paths -f folder, then args.
KxSearchRun SearchFolder(const std::filesystem::path& folder, const std::vector<std::wstring>& args);
// The names of the files query finds in folder, sorted; a failed run fails the test that asked.
std::vector<std::wstring> NamesFound(const std::filesystem::path& folder, const std::wstring& query);
