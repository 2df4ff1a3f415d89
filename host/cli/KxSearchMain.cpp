// kxsearch.exe: a command-line search engine over the file-system plug-in.
#include <windows.h>
#include <objbase.h>
#include <new>
#include <string>
#include <vector>
#include "CommandLine.h"
#include "CountingUriAccessFactory.h"
#include "HelpText.h"
#include "MetaDataCacheFile.h"
#include "OutputStream.h"
#include "QueryRun.h"
#include "SearchSession.h"
#include "KXDataServices.h"
#include "host/query/PropertyCatalogueText.h"
#include "KXVersion.h"
#include "host/server/HostRegistration.h"
#include "support/FailureTrace.h"
#include "support/ScopedComApartment.h"
#include "support/com/AtlModule.h"

namespace {

void KxSearchFailureHook(const kx::FailureInfo& failure) noexcept
{
    TraceFailure(L"kxsearch", failure);
}

// The module's failure hook, installed as it loads.
struct FailureHookInstalled
{
    FailureHookInstalled() noexcept { kx::SetFailureHook(KxSearchFailureHook); }
};

CAtlModule g_module;
const FailureHookInstalled g_failureHookInstalled;

const wchar_t kVersionText[] = L"kxsearch " KX_VERSION_WIDE_TEXT L"\n";

// Text that is all the answer (--help, --version) must reach its reader too.
ExitStatus PrintAnswer(const wchar_t* text)
{
    // The state is read only after the flush, because a write that was merely buffered may not
    // fail until then. States other than Failed count as success.
    StandardOutput().Write(text);
    StandardOutput().Flush();
    if (StandardOutput().State() != OutputStream::Status::Failed) return ExitFound;
    StandardError().Write(L"kxsearch: cannot write to standard output\n");
    return ExitError;
}

ExitStatus RunWithHostComponents(const CommandLineOptions& options)
{
    // The multithreaded apartment, because the plug-in's objects are
    // free-threaded and would otherwise be reached through proxies.
    const kx::ScopedComApartment apartment;
    // The apartment is the first local here, so it is destroyed last: the class registration below
    // goes away while COM is still initialised.
    if (FAILED(apartment.Result())) {
        StandardError().Write(L"kxsearch: COM cannot be initialised\n");
        return ExitError;
    }
    // The host's components live in this process: creating them costs far
    // less than through the registry.
    HostClassObjectRegistration registration;
    // With --stats the URI access factory's CLSID is singled out here and then registered with the
    // counting class, so that requests for it in this process can be counted. Without --stats the
    // pointer is null and the counting class is never registered.
    HRESULT hr = registration.Register(options.stats ? &CLSID_KXDSUriAccessFactory : nullptr);
    if (SUCCEEDED(hr) && options.stats) {
        hr = registration.RegisterClassObject(CLSID_KXDSUriAccessFactory, CKXSearchCliCountingUriAccessFactory::Create);
    }
    if (FAILED(hr)) {
        StandardError().Write(L"kxsearch: cannot register the host components\n");
        return ExitError;
    }
    // Installed before the search starts, so that a Ctrl-C during the search finds the handler in
    // place.
    if (FAILED(InstallInterruptHandler())) {
        StandardError().Write(L"kxsearch: cannot install the Ctrl-C handler\n");
        return ExitError;
    }
    return RunSearch(options);
}

} // namespace

int wmain(int argc, wchar_t** argv)
{
    try {
        const std::vector<std::wstring> args(argv + 1, argv + argc);
        CommandLineOptions options;
        std::wstring error;
        if (!ParseCommandLine(args, &options, &error)) {
            StandardError().Write(L"kxsearch: " + error + L"\n");
            return ExitError;
        }
        if (options.showHelp) return PrintAnswer(UsageText());
        if (options.describeOptions) return PrintAnswer(OptionTableDump().c_str());
        if (options.showVersion) return PrintAnswer(kVersionText);
        if (options.listProperties) return PrintAnswer(RenderPropertyCatalogue().c_str());
        if (options.clearCache) return ClearMetaDataCache(options.unixPaths);
        // Before any component of the data services exists, so that none sees the cache.
        if (options.noCache) DoWithoutMetaDataCache();
        const ExitStatus status = RunWithHostComponents(options);
        StandardOutput().Flush();
        return status;
    } catch (const std::bad_alloc&) {
        StandardError().Write(L"kxsearch: out of memory\n");
        return ExitError;
    } catch (...) {
        StandardError().Write(L"kxsearch: unexpected failure\n");
        return ExitError;
    }
}
