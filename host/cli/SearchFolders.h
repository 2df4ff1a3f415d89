// Which folders one search walks and how their results are shown: the folders
// of -f and the folder words after the query (`kxsearch radiohead ~/Music`,
// as fd and rg take them), each walked once, and each result shown under the
// folder as the user wrote it (`-f .` shows ./Music/..., as fd does).
#pragma once
#include <string>
#include <vector>

// Whether a query word is written as a folder's path would be: ".", "..",
// "~", "~/..." or a word with a "/".
bool IsWrittenAsFolder(const std::wstring& word);

// "~" and "~/..." from HOME, as a shell that was given them quoted would.
std::wstring ExpandHome(const std::wstring& word);

// A folder given in the Windows form, made full without reading its last name
// as a device (-f Z:/srv/com5 is the folder com5, -f COM5 the folder COM5 of
// the current folder). False with the reason when it names a device's
// namespace (\\.\COM5, \\?\GLOBALROOT\...): nothing is opened for it.
bool FullWindowsFolderPath(const std::wstring& typed, std::wstring* path, std::wstring* error);

// The indexes of the folders to walk: a folder that is another one (the same
// folder by another name or link) or lies inside another that the walk
// enters with these flags (its sub-folders, and every folder between the two
// neither a link left alone, nor hidden or system entry left out) is dropped.
std::vector<size_t> FoldersWalkedOnce(const std::vector<std::wstring>& windowsPaths, long walkFlags);

// Results under a folder's Linux path shown under the text the user wrote
// for it: "." for "/home/u", so /home/u/Music/x.ogg shows as ./Music/x.ogg.
struct ShownFolder
{
    std::string linuxPath; // the folder's Linux path, bytes
    std::string written;   // as typed, bytes; no trailing slash unless it is all
};

// The path as shown: under the first folder whose Linux path it is in, the
// folder's written form; else as it is.
std::string ShownUnder(const std::vector<ShownFolder>& folders, const std::string& linuxPath);
