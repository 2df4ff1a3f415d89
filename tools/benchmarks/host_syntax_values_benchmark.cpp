// Costs that the evaluator pays per file against the host's components, and the
// query language's costs per query:
// - reading a comparison's nodes (kind, text, children), on one thread and on
//   four threads reading the same tree at once;
// - a literal made as the evaluator makes it (CreateValue, typed Set) and a
//   value's type code (GetValueType, GetTypeCode);
// - parsing a query of 1,000 terms, and building its syntax tree.
//
//   host_syntax_values_benchmark [seconds per measurement, default 1]
#include <windows.h>
#include <objbase.h>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>
#include <wrl/client.h>
#include "host/query/QueryParser.h"
#include "host/server/HostRegistration.h"
#include "host/syntax/QueryTree.h"
#include "support/UniqueResource.h"
#include "support/com/AtlModule.h"
#include "KXValues.h"
#include "BenchmarkTimer.h"

using Microsoft::WRL::ComPtr;

namespace {

using Clock = std::chrono::steady_clock;

CAtlModule g_benchmarkModule;

// What the evaluator asks of one comparison node.
void ReadComparison(IKXSearchSyntaxNode* node)
{
    long kind = 0;
    long count = 0;
    node->GetKind(&kind);
    node->GetChildCount(&count);
    kx::UniqueBstr text;
    node->GetText(text.Receive());
    for (long index = 0; index < count; ++index) {
        ComPtr<IKXSearchSyntaxNode> child;
        node->GetChild(index, &child);
        child->GetKind(&kind);
        kx::UniqueBstr childText;
        child->GetText(childText.Receive());
    }
}

void MeasureConcurrentReads(IKXSearchSyntaxNode* node, double seconds)
{
    const int threads = 4;
    std::atomic<long> total{0};
    std::vector<std::thread> readers;
    const auto start = Clock::now();
    for (int t = 0; t < threads; ++t) {
        readers.emplace_back([&] {
            ::CoInitializeEx(nullptr, COINIT_MULTITHREADED);
            long operations = 0;
            NanosecondsPerOperation(
                seconds, [&] { ReadComparison(node); }, &operations);
            total += operations;
            ::CoUninitialize();
        });
    }
    for (std::thread& reader : readers) reader.join();
    const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
    std::printf("%-52s %10.0f ns/op  (%ld ops, all threads together)\n", "comparison read, 4 threads at once",
                elapsed * 1e9 / static_cast<double>(total.load()), total.load());
}

std::wstring ThousandTermQuery()
{
    std::wstring query = L"title contains \"night\"";
    for (int i = 1; i < 1000; ++i) query += (i % 3 == 0) ? L" or year >= 1999" : L" and artist contains bach";
    return query;
}

void Run(double seconds)
{
    ComPtr<IKXSearchSyntaxNode> comparison;
    if (FAILED(BuildSyntaxTreeFromQuery(L"title contains \"night\"", &comparison, nullptr))) return;
    Measure("comparison read (kind, text, two children)", seconds, [&] { ReadComparison(comparison.Get()); });
    MeasureConcurrentReads(comparison.Get(), seconds);

    ComPtr<IKXValueFactoryProvider> provider;
    ComPtr<IKXValueFactory> factory;
    if (FAILED(::CoCreateInstance(CLSID_KXValueFactoryProvider, nullptr, CLSCTX_ALL, IID_PPV_ARGS(&provider))) ||
        FAILED(provider->GetValueFactory(&factory))) {
        return;
    }
    kx::UniqueBstr longType(::SysAllocString(kValueTypeNames[ValueTypeLong]));
    Measure("Long literal: CreateValue, QueryInterface, Set", seconds, [&] {
        ComPtr<IKXValue> value;
        ComPtr<IKXLongValue> typed;
        factory->CreateValue(longType.Get(), &value);
        value.As(&typed);
        typed->Set(12);
    });
    ComPtr<IKXValue> value;
    factory->CreateValue(longType.Get(), &value);
    Measure("type code: GetValueType, GetTypeCode", seconds, [&] {
        ComPtr<IKXValueType> type;
        long code = 0;
        value->GetValueType(&type);
        type->GetTypeCode(&code);
    });

    const std::wstring query = ThousandTermQuery();
    Measure("parse a query of 1,000 terms", seconds, [&] {
        QueryTree tree;
        QueryError error;
        ParseQuery(query, &tree, &error);
    });
    Measure("build and release the syntax tree of 1,000 terms", seconds, [&] {
        ComPtr<IKXSearchSyntaxNode> root;
        BuildSyntaxTreeFromQuery(query.c_str(), &root, nullptr);
    });
}

} // namespace

int main(int argc, char** argv)
{
    const double seconds = argc > 1 ? std::atof(argv[1]) : 1.0;
    ::CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    {
        HostClassObjectRegistration registration;
        if (FAILED(registration.Register())) {
            std::fprintf(stderr, "cannot register the host's class objects\n");
            return 1;
        }
        Run(seconds);
    }
    ::CoUninitialize();
    return 0;
}
