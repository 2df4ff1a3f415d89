// Tags of the committed sample library, read the way the plug-in reads them:
// one stream per file, one registry, one metadata object.
#include <gtest/gtest.h>
#include <thread>
#include "MediaTestSupport.h"
#include "KXPropertyKeys.h"
#include "support/ScopedComApartment.h"

using namespace mediatest;

namespace {

// One expected row. The file is relative to the sample library folder, and year is a long to match
// what LongProperty returns.
struct SampleTags
{
    const wchar_t* file;
    const wchar_t* format;
    const wchar_t* title;
    const wchar_t* artist;
    const wchar_t* album;
    long year;
};

// Every format of the library, each in Latin and in at least one other script.
const SampleTags kSamples[] = {
    {L"Rock\\Paper Moon.mp3", L"MPEG", L"Paper Moon", L"The Lanterns", L"Northbound", 2006},
    {L"World\\Belye Nochi.mp3", L"MPEG", L"Белые ночи", L"Ансамбль Волга", L"Северный ветер", 1979},
    {L"World\\Straßenmusik.mp3", L"MPEG", L"Straßenmusik", L"Jürgen Weiß", L"Großstadtlichter", 1998},
    {L"Classical\\Silver Nocturne.flac", L"FLAC", L"Silver Nocturne", L"Clara Holm", L"Piano Evenings", 1995},
    {L"World\\Kalimera.flac", L"FLAC", L"Καλημέρα Θάλασσα", L"Νίκος Παππάς", L"Γαλάζιος Χορός", 1965},
    {L"Rock\\Copper Sky.ogg", L"Ogg Vorbis", L"Copper Sky", L"Rusty Nails", L"Garage Tapes", 2015},
    {L"World\\Морской бриз.ogg", L"Ogg Vorbis", L"Морской бриз", L"Дарья Соколова", L"Летние песни", 2007},
    {L"Rock\\Neon Rain.opus", L"Ogg Opus", L"Neon Rain", L"Static Bloom", L"Afterglow Circuit", 2021},
    {L"World\\Yoake.opus", L"Ogg Opus", L"夜明けの歌", L"青木さくら", L"春の風", 2009},
    {L"Rock\\Broken Compass.m4a", L"MP4", L"Broken Compass", L"The Lanterns", L"Northbound", 2006},
    {L"World\\Athina.m4a", L"MP4", L"Νύχτα στην Αθήνα", L"Ελένη Σταύρου", L"Αστέρια", 1972},
    {L"Rock\\Iron Harbor.wma", L"ASF", L"Iron Harbor", L"Rusty Nails", L"Garage Tapes", 2015},
    {L"World\\Dorogi.wma", L"ASF", L"Песня о дороге", L"Пётр Орлов", L"Дороги", 1990},
    {L"Rock\\Garage Demo.wav", L"WAV", L"Garage Demo", L"Rusty Nails", L"Garage Tapes", 2015},
    {L"World\\Desert Wind.wav", L"WAV", L"Desert Wind", L"Sahara Collective", L"Dune Stories", 2004},
};

// Converts to UTF-8 for trace messages, because the sample names hold characters that a plain cast
// to char would lose.
std::string Narrow(const std::wstring& text)
{
    const int size = ::WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, nullptr, 0, nullptr, nullptr);
    // The length -1 makes the first call count the terminating null too, hence size - 1.
    // Straßenmusik has 12 characters, ß takes two bytes, so size is 14 and the string gets 13; the
    // second call writes its null over the string's own terminator. If the first call fails, size
    // is 0 and the result stays empty.
    std::string result(static_cast<size_t>(size > 0 ? size - 1 : 0), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, result.data(), size, nullptr, nullptr);
    return result;
}

} // namespace

TEST(SampleLibraryReading, EveryFormatGivesTitleArtistAlbumAndYear)
{
    for (const SampleTags& sample : kSamples) {
        SCOPED_TRACE(Narrow(sample.file));
        const ReadOutcome read = ReadMetaDataOfFile(SampleLibraryFile(sample.file));
        // A failed read ends the whole test, leaving later samples unchecked, while a wrong tag
        // below is recorded and the loop goes on.
        ASSERT_EQ(S_OK, read.hr);
        EXPECT_EQ(sample.format, FormatName(read.metaData.Get()));
        // A plain string is compared with an optional, so a missing property counts as a mismatch
        // and is never dereferenced.
        EXPECT_EQ(sample.title, StringProperty(read.metaData.Get(), kMetaDataTitle));
        // With a title tag present this key must carry the tag and not the file name;
        // World\Yoake.opus, titled 夜明けの歌, tells the two apart.
        EXPECT_EQ(sample.title, StringProperty(read.metaData.Get(), kMetaDataTitleOrFileName));
        EXPECT_EQ(sample.artist, StringProperty(read.metaData.Get(), kMetaDataCreator));
        EXPECT_EQ(sample.album, StringProperty(read.metaData.Get(), kMetaDataAlbum));
        EXPECT_EQ(sample.year, LongProperty(read.metaData.Get(), kMetaDataYear));
    }
}

TEST(SampleLibraryReading, NumbersDatesAndAudioPropertiesHaveTheirOwnTypes)
{
    const ReadOutcome read = ReadMetaDataOfFile(SampleLibraryFile(L"Welcome.mp3"));
    ASSERT_EQ(S_OK, read.hr);
    IKXCFMediaObjectMetaData* metaData = read.metaData.Get();
    EXPECT_EQ(L"Rock", StringProperty(metaData, kMetaDataGenre));
    EXPECT_EQ(2003, LongProperty(metaData, kMetaDataYear));
    // The tag says only 2003: the whole year.
    EXPECT_EQ(TokyoTicks(2003), DateTimeTicks(metaData, kMetaDataDate));
    EXPECT_EQ(TokyoTicks(2003), Int64Property(metaData, kMetaDataDateTicks));
    // The range is inclusive: its last tick is the one just before 2004 begins.
    EXPECT_EQ(TokyoTicks(2004) - 1, Int64Property(metaData, kMetaDataDateLastTicks));
    EXPECT_EQ(1, LongProperty(metaData, kMetaDataChannels));
    // value_or(0) turns a missing property into 0, which fails the comparison in the same way as a
    // zero value.
    EXPECT_GT(LongProperty(metaData, kMetaDataSampleRate).value_or(0), 0);
    EXPECT_GT(Int64Property(metaData, kMetaDataDuration).value_or(0), 0);
    // A number is no String: a String reader finds nothing under a Long key.
    EXPECT_EQ(std::nullopt, StringProperty(metaData, kMetaDataYear));
}

TEST(SampleLibraryReading, CommentsAreRead)
{
    // The two files use different tag formats, Vorbis comments and MP4 items, yet both comments
    // must arrive under the same key.
    const ReadOutcome lullaby = ReadMetaDataOfFile(SampleLibraryFile(L"Misc\\Lullaby.ogg"));
    const ReadOutcome memo = ReadMetaDataOfFile(SampleLibraryFile(L"Misc\\Voice Memo.m4a"));
    ASSERT_EQ(S_OK, lullaby.hr);
    ASSERT_EQ(S_OK, memo.hr);
    EXPECT_EQ(L"sung at bedtime", StringProperty(lullaby.metaData.Get(), kMetaDataComment));
    EXPECT_EQ(L"recorded in the kitchen", StringProperty(memo.metaData.Get(), kMetaDataComment));
}

TEST(SampleLibraryReading, UntaggedFileIsTitledByItsFileName)
{
    for (const wchar_t* file : {L"Misc\\untagged.flac", L"Misc\\untagged.wav"}) {
        SCOPED_TRACE(Narrow(file));
        const ReadOutcome read = ReadMetaDataOfFile(SampleLibraryFile(file));
        ASSERT_EQ(S_OK, read.hr);
        const std::wstring name = std::wstring(file).substr(5);
        // The file name stands in only under the combined key. The plain title stays absent, so a
        // caller can still tell that the file has no tag, and the artist gets no substitute.
        EXPECT_EQ(std::nullopt, StringProperty(read.metaData.Get(), kMetaDataTitle));
        EXPECT_EQ(name, StringProperty(read.metaData.Get(), kMetaDataTitleOrFileName));
        EXPECT_EQ(std::nullopt, StringProperty(read.metaData.Get(), kMetaDataCreator));
    }
}

TEST(SampleLibraryReading, ManyThreadsReadThroughOneRegistry)
{
    // Both pointers are created on this thread and called directly from the workers without
    // marshaling, so the objects must allow calls from several threads at once.
    Microsoft::WRL::ComPtr<IKXDSMetaDataFactoryRegistry> registry;
    Microsoft::WRL::ComPtr<IKXCFMediaObjectMetaDataFactory> factory;
    ASSERT_EQ(S_OK,
              ::CoCreateInstance(CLSID_KXDSMetaDataFactoryRegistry, nullptr, CLSCTX_ALL, IID_PPV_ARGS(&registry)));
    ASSERT_EQ(S_OK,
              ::CoCreateInstance(CLSID_KXCFMediaObjectMetaDataFactory, nullptr, CLSCTX_ALL, IID_PPV_ARGS(&factory)));

    constexpr int kRounds = 5;
    const size_t sampleCount = sizeof(kSamples) / sizeof(kSamples[0]);
    // Sized before the threads start and never resized, so each worker can write its own element
    // without a lock.
    std::vector<int> wrongTitles(sampleCount, 0);
    std::vector<std::thread> workers;
    for (size_t i = 0; i < sampleCount; ++i) {
        // The index is copied because the loop changes it while workers run. The rest is captured
        // by reference, which holds because the threads are joined before these locals go away.
        workers.emplace_back([&, i] {
            // COM is initialized per thread. Declared first, the apartment outlives the stream and
            // metadata object of every round.
            const kx::ScopedComApartment apartment;
            for (int round = 0; round < kRounds; ++round) {
                const auto stream = OpenFileStream(SampleLibraryFile(kSamples[i].file));
                Microsoft::WRL::ComPtr<IKXCFMediaObjectMetaData> metaData;
                // The order matters: a null stream or a failed CreateMetaData stops the chain
                // before ReadMetaData uses them. Comparing with S_OK also rejects other success
                // codes.
                const bool read = stream && SUCCEEDED(factory->CreateMetaData(&metaData)) &&
                                  registry->ReadMetaData(0, stream.Get(), metaData.Get()) == S_OK;
                if (!read || StringProperty(metaData.Get(), kMetaDataTitle) != kSamples[i].title) ++wrongTitles[i];
            }
        });
    }
    // Must come before the assertions: a failing ASSERT returns, and destroying a thread that is
    // still joinable terminates the process.
    for (std::thread& worker : workers) worker.join();

    // Comparing whole vectors shows in the failure output which sample went wrong and in how many
    // of its rounds.
    EXPECT_EQ(std::vector<int>(sampleCount, 0), wrongTitles);
    long reads = 0;
    ASSERT_EQ(S_OK, registry->GetReadCount(&reads));
    // 15 samples times 5 rounds make 75 reads. The exact number also shows that no increment of
    // the shared counter was lost between threads.
    EXPECT_EQ(static_cast<long>(sampleCount * kRounds), reads);
}
