// Evaluations per second of one file's values against three mapped queries,
// with an in-process property callback and the host's classes registered in
// this process: a file name query, a two-key metadata query, and a default
// fields query that tries all seven fields. Also the cost of an evaluator's
// construction (one value factory provider) and of mapping a query once.
//
//   evaluation_benchmark [seconds per measurement, default 1]
#include <windows.h>
#include <objbase.h>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <wrl/client.h>
#include "BenchmarkTimer.h"
#include "evaluation/KXSearchASTEvaluator.h"
#include "evaluation/SearchPropertyMapping.h"
#include "server/HostRegistration.h"
#include "support/UniqueResource.h"
#include "support/com/AtlModule.h"
#include "values/HostValues.h"

using Microsoft::WRL::ComPtr;
using Node = ComPtr<IKXSearchSyntaxNode>;

namespace {

CAtlModule g_benchmarkModule;

// One file's values, served from memory.
class FileValues final : public EntryProperties
{
public:
    void Set(const wchar_t* name, const wchar_t* text)
    {
        ComPtr<IKXValue> value;
        MakeHostStringValue(text, &value);
        m_values[name] = value;
    }
    HRESULT ResolvePropertyValue(BSTR name, IKXValue** value) noexcept override
    {
        *value = nullptr;
        const auto found = m_values.find(name);
        if (found != m_values.end()) found->second.CopyTo(value);
        return S_OK;
    }

private:
    std::map<std::wstring, ComPtr<IKXValue>> m_values;
};

class Trees
{
public:
    Trees()
    {
        ::CoGetClassObject(CLSID_KXSearchSyntaxNodeBuilder, CLSCTX_ALL, nullptr, IID_IClassFactory,
                           reinterpret_cast<void**>(m_factory.GetAddressOf()));
    }
    bool Ready() const { return m_factory != nullptr; }

    Node Make(long kind, const wchar_t* text, Node child0 = nullptr, Node child1 = nullptr) const
    {
        ComPtr<IKXSearchSyntaxNodeBuilder> builder;
        m_factory->CreateInstance(nullptr, IID_IKXSearchSyntaxNodeBuilder,
                                  reinterpret_cast<void**>(builder.GetAddressOf()));
        kx::UniqueBstr copy(::SysAllocString(text));
        builder->SetKind(kind);
        builder->SetText(copy.Get());
        if (child0 != nullptr) builder->AddChild(child0.Get());
        if (child1 != nullptr) builder->AddChild(child1.Get());
        Node node;
        builder.As(&node);
        return node;
    }
    Node Compare(const wchar_t* property, const wchar_t* op, const wchar_t* literal) const
    {
        return Make(1, op, Make(5, property), Make(4, literal));
    }
    Node Mapped(const Node& tree) const
    {
        Node copy;
        MapSearchProperties(tree.Get(), &copy);
        return copy;
    }

private:
    ComPtr<IClassFactory> m_factory;
};

void MeasureQuery(const char* name, double seconds, CKXSearchASTEvaluator& evaluator, const Node& tree,
                  FileValues& file)
{
    VARIANT_BOOL result = VARIANT_FALSE;
    Measure(name, seconds, [&] { evaluator.Evaluate(tree.Get(), &file, &result); });
}

void Run(double seconds)
{
    const Trees trees;
    if (!trees.Ready()) {
        std::printf("no node builder\n");
        return;
    }
    FileValues file;
    file.Set(kSearchPropertyFileName, L"01 - So What.mp3");
    file.Set(kMetaDataTitle, L"So What");
    file.Set(kMetaDataTitleOrFileName, L"So What");
    file.Set(kMetaDataCreator, L"Miles Davis");
    file.Set(kMetaDataAlbum, L"Kind of Blue");
    file.Set(kMetaDataSummary, L"Modal jazz, recorded in 1959 at the 30th Street Studio");
    file.Set(kMetaDataKeywords, L"jazz; modal; trumpet");
    file.Set(kMetaDataComment, L"First take");

    const Node nameQuery = trees.Mapped(trees.Compare(kSearchPropertyFileName, L"contains", L"what"));
    const Node metadataQuery =
        trees.Mapped(trees.Make(2, L"and", trees.Compare(kSearchPropertyTitle, L"contains", L"what"),
                                trees.Compare(kSearchPropertyCreator, L"=", L"miles davis")));
    const Node defaultFieldsQuery = trees.Mapped(trees.Compare(kSearchPropertyDefaultFields, L"contains", L"coltrane"));

    CKXSearchASTEvaluator evaluator;
    if (evaluator.GetValueFactory() == nullptr) {
        std::printf("no value factory\n");
        return;
    }
    MeasureQuery("name query (1 comparison)", seconds, evaluator, nameQuery, file);
    MeasureQuery("metadata query (2 comparisons, and)", seconds, evaluator, metadataQuery, file);
    MeasureQuery("default fields query (7 comparisons, no match)", seconds, evaluator, defaultFieldsQuery, file);

    Measure("evaluator construction", seconds, [] { CKXSearchASTEvaluator constructed; });
    const Node defaultFieldsSource = trees.Compare(kSearchPropertyDefaultFields, L"contains", L"coltrane");
    Measure("mapping a default fields query", seconds, [&] {
        Node copy;
        MapSearchProperties(defaultFieldsSource.Get(), &copy);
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
            std::printf("could not register the host classes\n");
        } else {
            Run(seconds);
        }
    }
    ::CoUninitialize();
    return 0;
}
