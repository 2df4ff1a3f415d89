// Every trace message of the plug-in, with the source file and line that the
// logger receives as part of the record.
#pragma once
#include <type_traits>
#include "support/TraceLog.h"

inline constexpr const wchar_t* kTraceModuleName = L"KXSearchPluginFileSystem";

#define KX_HANDLE_SOURCE L"SearchComponent\\src\\Plug-Ins\\KXSearchPluginFileSystem\\KXSearchPluginFileSystemHandle.cpp"
#define KX_RESULT_SOURCE L"SearchComponent\\src\\Plug-Ins\\KXSearchPluginFileSystem\\KXSearchPluginFileSystemResult.cpp"

namespace kx::messages {

inline constexpr TraceMessage DataServicesUnavailable{
    TraceLevel::Error,
    L"Could not instantiate KXDSMetaDataFactoryRegistry, KXDSUriAccessFactory or KXCFMediaObjectMetaDataFactory. "
    L"KXDataServices not available?",
    KX_HANDLE_SOURCE, 323};
inline constexpr TraceMessage EnumerateResultsNotImplemented{
    TraceLevel::Error, L"CKXSearchPluginFileSystemHandle::EnumerateResults() not implemented.", KX_HANDLE_SOURCE, 437};
inline constexpr TraceMessage NoMetaData{TraceLevel::Warning, L"No meta data could be extracted from '%s'!",
                                         KX_HANDLE_SOURCE, 629};
// A folder whose listing failed for a reason other than "not found" or
// "empty": the folder's path as the walk knows it, then the Win32 error.
inline constexpr TraceMessage FolderNotListed{TraceLevel::Warning, L"Could not list the folder '%s': error %lu.",
                                              KX_HANDLE_SOURCE, 701};
// An entry whose path, opened after the listing, led to no file or to
// another one than the listing named (a folder on the way swapped, the entry
// renamed, its short name taken by a real one): its name, its folder as the
// walk knows it, then the Win32 error.
inline constexpr TraceMessage EntryNotAsListed{
    TraceLevel::Warning, L"The entry '%s' in the folder '%s' is not the one listed: error %lu.", KX_HANDLE_SOURCE, 631};
// An entry that no Windows path reaches (under Wine, some names with a
// backslash): its name, then its folder as the walk knows it, apart, since
// no path can hold both.
inline constexpr TraceMessage EntryUnreachable{
    TraceLevel::Warning, L"No Windows path reaches the entry '%s' in the folder '%s'.", KX_HANDLE_SOURCE, 632};
// A folder that is one the walk is inside (a bind mount of the tree in itself).
inline constexpr TraceMessage FolderLoop{
    TraceLevel::Warning, L"The folder '%s' is a folder the walk is already inside.", KX_HANDLE_SOURCE, 702};
inline constexpr TraceMessage Processing{TraceLevel::Trace, L"Processing \"%s%s\".", KX_HANDLE_SOURCE, 707};
inline constexpr TraceMessage Matched{TraceLevel::Trace, L"Matched \"%s\".", KX_HANDLE_SOURCE, 728};
inline constexpr TraceMessage Refined{TraceLevel::Trace, L"Refined \"%s\".", KX_HANDLE_SOURCE, 794};
inline constexpr TraceMessage NoUriAccessFactory{
    TraceLevel::Warning, L"No UriAccessFactory given. GetObject() will not be able to return a DirEntry object.",
    KX_RESULT_SOURCE, 32};
inline constexpr TraceMessage GetObjectWithoutFactory{
    TraceLevel::Error, L"GetObject() failed. UriAccessFactory not available.", KX_RESULT_SOURCE, 81};

} // namespace kx::messages

#undef KX_HANDLE_SOURCE
#undef KX_RESULT_SOURCE

// The trace statement: the message goes out under the module name
// "KXSearchPluginFileSystem", formatted only when its level is enabled.
template <class... Args>
void TraceStatement(const TraceMessage& message, Args... args)
{
    // The arguments travel through "...": only what %s and %d can take.
    static_assert(
        ((std::is_convertible_v<Args, const wchar_t*> || (std::is_integral_v<Args> && sizeof(Args) <= sizeof(int))) &&
         ...),
        "trace arguments are UTF-16 strings or 32-bit integers");
    CTraceLog log(kTraceModuleName);
    if (!log.IsEnabled(message.level)) return;
    if constexpr (sizeof...(Args) == 0) {
        log.Write(message.level, message.format, message.sourcePath, message.line);
    } else {
        const kx::UniqueBstr text(FormatBstr(message.format, args...));
        log.Write(message.level, text.Get(), message.sourcePath, message.line);
    }
}
