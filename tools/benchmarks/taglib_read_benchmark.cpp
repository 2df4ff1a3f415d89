// The limit of tag reading: reads the tags of every file under a folder with
// bare TagLib (FileRef by path, audio properties in the fast style) in one
// process and prints files per second. With --registry the same files go the
// plug-in's way instead: a stream from the host's KXDSUriAccessFactory, a new
// metadata object, KXDSMetaDataFactoryRegistry::ReadMetaData and a title lookup.
// Each round also prints the heap allocations per file (the build links
// TagLib and the C++ runtime statically, so every C++ allocation that reaches
// the heap counts; a block the host's thread cache hands out again does not).
//
//   taglib_read_benchmark FOLDER [--rounds N] [--tags-only | --registry]
#include <windows.h>
#include <objbase.h>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <string>
#include <vector>
#include <wrl/client.h>
#include <taglib/fileref.h>
#include <taglib/tag.h>
#include "AllocationCounter.h"
#include "support/MetaDataReader.h"
#include "FileTreeWalk.h"
#include "KXDataServices.h"
#include "server/HostRegistration.h"
#include "support/HResult.h"
#include "support/UniqueResource.h"
#include "support/com/AtlModule.h"

using Microsoft::WRL::ComPtr;

namespace {

CAtlModule g_benchmarkModule;

struct Options
{
    std::wstring folder;
    int rounds = 3;
    bool tagsOnly = false;
    bool registry = false;
};

// True when TagLib read the file. The title is fetched, as a title query would.
bool ReadWithTagLib(const std::wstring& path, bool tagsOnly)
{
    const TagLib::FileRef file(path.c_str(), !tagsOnly, TagLib::AudioProperties::Fast);
    if (file.isNull() || file.tag() == nullptr) return false;
    const TagLib::String title = file.tag()->title();
    return true;
}

bool ReadWithRegistry(const std::wstring& path, const MetaDataReader& reader)
{
    const kx::UniqueBstr bstrPath(::SysAllocString(path.c_str()));
    Microsoft::WRL::ComPtr<IStream> stream;
    if (FAILED(reader.OpenStream(bstrPath.Get(), stream)) || !stream) return false;
    ComPtr<IKXCFMediaObjectMetaData> metaData;
    ComPtr<IKXCFPropertyCollection> properties;
    if (FAILED(reader.Read(stream.Get(), metaData)) || FAILED(metaData->GetProperties(&properties))) return false;
    const kx::UniqueBstr titleKey(::SysAllocString(kMetaDataTitle));
    ComPtr<IKXValue> title;
    properties->GetProperty(titleKey.Get(), &title);
    return true;
}

bool ParseOptions(int argc, wchar_t** argv, Options& options)
{
    for (int i = 1; i < argc; ++i) {
        const std::wstring argument = argv[i];
        if (argument == L"--tags-only") options.tagsOnly = true;
        else if (argument == L"--registry") options.registry = true;
        else if (argument == L"--rounds" && i + 1 < argc) options.rounds = std::max(1, _wtoi(argv[++i]));
        else if (options.folder.empty()) options.folder = argument;
        else return false;
    }
    return !options.folder.empty();
}

} // namespace

int wmain(int argc, wchar_t** argv)
{
    Options options;
    if (!ParseOptions(argc, argv, options)) {
        std::fprintf(stderr, "usage: taglib_read_benchmark FOLDER [--rounds N] [--tags-only | --registry]\n");
        return 2;
    }
    allocation_counter::Install();
    ::CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    std::vector<std::wstring> files;
    ForEachFile(options.folder, [&](const std::wstring& path) { files.push_back(path); });

    HostClassObjectRegistration registration;
    MetaDataReader services;
    if (options.registry && (FAILED(registration.Register()) || FAILED(services.Create()))) {
        std::fprintf(stderr, "taglib_read_benchmark: the host's data services are not available\n");
        return 1;
    }

    const char* what = options.registry   ? "the data services' ReadMetaData"
                       : options.tagsOnly ? "bare TagLib FileRef, tags only"
                                          : "bare TagLib FileRef, tags and fast audio properties";
    std::printf("%s over %u files\n", what, static_cast<unsigned>(files.size()));
    double best = 0.0;
    for (int round = 0; round < options.rounds; ++round) {
        unsigned readable = 0;
        const LONG allocationsBefore = allocation_counter::Snapshot().heap;
        const auto start = std::chrono::steady_clock::now();
        for (const std::wstring& path : files) {
            const bool read =
                options.registry ? ReadWithRegistry(path, services) : ReadWithTagLib(path, options.tagsOnly);
            readable += read ? 1 : 0;
        }
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        const double rate = seconds > 0.0 ? files.size() / seconds : 0.0;
        best = std::max(best, rate);
        const double allocations =
            files.empty() ? 0.0
                          : static_cast<double>(allocation_counter::Snapshot().heap - allocationsBefore) / files.size();
        std::printf("round %d: %u readable, %.3f s, %.0f files/second, %.0f allocations/file\n", round + 1, readable,
                    seconds, rate, allocations);
    }
    std::printf("best: %.0f files/second\n", best);
    services = MetaDataReader();
    registration.Revoke();
    ::CoUninitialize();
    return 0;
}
