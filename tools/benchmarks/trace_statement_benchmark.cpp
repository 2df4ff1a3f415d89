// Cost of one trace statement as the plug-in runs it (a new logger instance
// per statement), against the host's logger registered in-process:
// a disabled level, an enabled level written to the NUL device, no logger at
// all; FormatBstr alone on a short and a long path; and one logger instance
// made directly, without COM's lookup.
//
//   trace_statement_benchmark [seconds per measurement, default 1]
#include <windows.h>
#include <objbase.h>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <wrl/client.h>
#include "host/logger/KXHostTraceLogger.h"
#include "host/server/HostRegistration.h"
#include "SearchComponent/src/Plug-Ins/KXSearchPluginFileSystem/TraceMessages.h"
#include "BenchmarkTimer.h"

using Microsoft::WRL::ComPtr;

namespace {

CAtlModule g_benchmarkModule;
const wchar_t* const kFolder = L"C:\\Users\\someone\\Music\\Artist\\Album\\";
const wchar_t* const kName = L"01 - Opening Theme.mp3";

void RunStatements(double seconds)
{
    Measure("host logger instance, created and released", seconds, [] {
        ComPtr<IKXTraceLogger> logger;
        CreateHostTraceLogger(nullptr, IID_PPV_ARGS(&logger));
    });
    Measure("statement, no logger registered", seconds,
            [&] { TraceStatement(kx::messages::Processing, kFolder, kName); });

    HostClassObjectRegistration registration;
    if (FAILED(registration.RegisterClassObject(CLSID_KXTraceLogger, CreateHostTraceLogger))) {
        std::printf("could not register the host logger\n");
        return;
    }
    ComPtr<IKXTraceLogger> control;
    ::CoCreateInstance(CLSID_KXTraceLogger, nullptr, CLSCTX_ALL, IID_PPV_ARGS(&control));
    control->EnableTrace(nullptr, VARIANT_FALSE);
    Measure("statement, level disabled", seconds, [&] { TraceStatement(kx::messages::Processing, kFolder, kName); });

    BSTR nul = ::SysAllocString(L"NUL");
    control->SetOutput(nul);
    ::SysFreeString(nul);
    control->EnableTrace(nullptr, VARIANT_TRUE);
    Measure("statement, level enabled (to NUL)", seconds,
            [&] { TraceStatement(kx::messages::Processing, kFolder, kName); });
    control->EnableTrace(nullptr, VARIANT_FALSE);
    control.Reset();
    registration.Revoke();
}

void RunFormatting(double seconds)
{
    const std::wstring longPath = L"C:\\" + std::wstring(4000, L'd') + L"\\file.mp3";
    Measure("FormatBstr, Processing (60 chars)", seconds,
            [&] { ::SysFreeString(FormatBstr(kx::messages::Processing.format, kFolder, kName)); });
    Measure("FormatBstr, NoMetaData (4000 chars)", seconds,
            [&] { ::SysFreeString(FormatBstr(kx::messages::NoMetaData.format, longPath.c_str())); });
}

} // namespace

int main(int argc, char** argv)
{
    const double seconds = argc > 1 ? std::atof(argv[1]) : 1.0;
    ::CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    RunFormatting(seconds);
    RunStatements(seconds);
    ::CoUninitialize();
    return 0;
}
