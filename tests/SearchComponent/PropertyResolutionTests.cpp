// How a run gets a file's property values: the name from the path, the rest
// from metadata read at most once per file while reading succeeds.
#include <gtest/gtest.h>
#include "PluginTestEnvironment.h"
#include "PluginTestSupport.h"
#include "KXSearchPluginFileSystemResult.h"

using Microsoft::WRL::ComPtr;
using namespace kx::test;

namespace {

class PropertyResolutionTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        for (const wchar_t* name : {L"song.mp3", L"locked.mp3", L"broken.mp3", L"b.two.dots.txt", L"noext"}) {
            m_tree.AddFile(name);
        }
        Services().SetProperty(L"song.mp3", L"KXDS.MetaData.Title", L"Night Song");
        Services().SetProperty(L"song.mp3", L"KXDS.MetaData.Album", L"Best Of");
        Services().FailOpenFor(L"locked.mp3", E_ACCESSDENIED);
        Services().FailReadFor(L"broken.mp3", E_FAIL);
        Services().ResetCounts();
        Logger().Clear();
    }

    QueryRun Run(IKXSearchSyntaxNode* root, std::vector<long>* states = nullptr)
    {
        QueryRun run = MakeQuery(root, {{m_tree.Root(), 0}});
        const std::vector<long> heard = RunToEnd(run);
        if (states != nullptr) *states = heard;
        return run;
    }

    std::vector<LoggerCall> NoMetaDataWarnings() const
    {
        std::vector<LoggerCall> warnings;
        for (const LoggerCall& call : Logger().Writes()) {
            if (call.line == 629) warnings.push_back(call);
        }
        return warnings;
    }

    TempTree m_tree;
};

TEST_F(PropertyResolutionTest, FileNameIsTheLastPathComponentInAnyLetterCaseAndOpensNoFile)
{
    struct NameCase
    {
        const wchar_t* property;
        const wchar_t* literal;
    };
    const NameCase cases[] = {
        {L"KXSEARCH.Property.FileName", L"b.two.dots.txt"},
        {L"kxsearch.property.filename", L"b.two.dots.txt"},
        {L"KXSEARCH.PROPERTY.FILENAME", L"noext"},
    };
    for (const NameCase& test : cases) {
        SCOPED_TRACE(test.property);
        QueryRun run = Run(Comparison(test.property, L"=", test.literal).Get());
        EXPECT_EQ((std::vector<std::wstring>{test.literal}), run.sink->ResultNames());
    }
    EXPECT_EQ(0, Services().TotalOpens());
    EXPECT_TRUE(NoMetaDataWarnings().empty());
}

TEST_F(PropertyResolutionTest, TwoMetadataComparisonsOnAReadableFileReadItOnce)
{
    ComPtr<IKXSearchSyntaxNode> query = Logical(L"and", Comparison(L"KXDS.MetaData.Title", L"contains", L"night").Get(),
                                                Comparison(L"KXDS.MetaData.Album", L"contains", L"best").Get());
    QueryRun run = Run(query.Get());
    ASSERT_EQ((std::vector<std::wstring>{L"song.mp3"}), run.sink->ResultNames());
    EXPECT_EQ(1, Services().Opens(L"song.mp3"));
    EXPECT_EQ(1, Services().Reads(L"song.mp3"));
    ComPtr<IKXCFMediaObjectMetaData> metaData;
    auto* result = static_cast<CKXSearchPluginFileSystemResult*>(run.sink->Results().front().Get());
    EXPECT_EQ(S_OK, result->GetMetaData(&metaData));
    EXPECT_NE(nullptr, metaData.Get()) << "the result keeps the metadata that was read";
}

TEST_F(PropertyResolutionTest, UnopenableFileIsTriedForEachComparisonWithAWarningEachTime)
{
    ComPtr<IKXSearchSyntaxNode> query = Logical(L"or", Comparison(L"KXDS.MetaData.Title", L"=", L"x").Get(),
                                                Comparison(L"KXDS.MetaData.Album", L"=", L"y").Get());
    std::vector<long> states;
    QueryRun run = Run(query.Get(), &states);
    EXPECT_EQ((std::vector<long>{kRunning, kCompleted}), states);
    EXPECT_TRUE(run.sink->ResultNames().empty());
    EXPECT_EQ(2, Services().Opens(L"locked.mp3"));
    const std::wstring expected = L"No meta data could be extracted from '" + m_tree.PathOf(L"locked.mp3") + L"'!";
    size_t forLocked = 0;
    for (const LoggerCall& warning : NoMetaDataWarnings()) {
        if (warning.message != expected) continue;
        ++forLocked;
        EXPECT_EQ(LoggerMethod::WriteWarning, warning.method);
        EXPECT_EQ(L"KXSearchPluginFileSystemHandle.cpp", warning.sourceFile);
    }
    EXPECT_EQ(2u, forLocked);
}

TEST_F(PropertyResolutionTest, FailedReadEndsTheFilesEvaluationAsNoMatch)
{
    ComPtr<IKXSearchSyntaxNode> query = Logical(L"or", Comparison(L"KXDS.MetaData.Title", L"=", L"x").Get(),
                                                Comparison(L"KXDS.MetaData.Album", L"=", L"y").Get());
    std::vector<long> states;
    QueryRun run = Run(query.Get(), &states);
    EXPECT_EQ((std::vector<long>{kRunning, kCompleted}), states);
    EXPECT_EQ(1, Services().Reads(L"broken.mp3")) << "the failure ends the evaluation of that file";
}

TEST_F(PropertyResolutionTest, MissingKeyIsNoValue)
{
    QueryRun run = Run(Comparison(L"KXDS.MetaData.Comment", L"exists", L"true").Get());
    EXPECT_TRUE(run.sink->ResultNames().empty());
    EXPECT_EQ(1, Services().Reads(L"song.mp3"));
}

} // namespace
