#include "MediaFormatReaders.h"
#include "FileNameExtension.h"
#include "OverlookedTags.h"
#include <cwchar>
#include <taglib/aifffile.h>
#include <taglib/apefile.h>
#include <taglib/asffile.h>
#include <taglib/flacfile.h>
#include <taglib/id3v2framefactory.h>
#include <taglib/itfile.h>
#include <taglib/modfile.h>
#include <taglib/mp4file.h>
#include <taglib/mpcfile.h>
#include <taglib/mpegfile.h>
#include <taglib/oggflacfile.h>
#include <taglib/opusfile.h>
#include <taglib/s3mfile.h>
#include <taglib/speexfile.h>
#include <taglib/tag.h>
#include <taglib/trueaudiofile.h>
#include <taglib/vorbisfile.h>
#include <taglib/wavfile.h>
#include <taglib/wavpackfile.h>
#include <taglib/xmfile.h>

namespace {

constexpr auto kReadStyle = TagLib::AudioProperties::Fast;

template <class File>
TagLib::File* Open(TagLib::IOStream* stream)
{
    return new File(stream, true, kReadStyle);
}

// Formats that may carry ID3v2 frames take TagLib's shared frame factory.
template <class File>
TagLib::File* OpenWithFrameFactory(TagLib::IOStream* stream)
{
    return new File(stream, TagLib::ID3v2::FrameFactory::instance(), true, kReadStyle);
}

// Without a VBR header, TagLib reckons an MP3's length from its last frame.
bool MpegLengthFromLastFrame(TagLib::File& file)
{
    const TagLib::MPEG::Properties* audio = static_cast<TagLib::MPEG::File&>(file).audioProperties();
    return audio != nullptr && audio->xingHeader() == nullptr;
}

const wchar_t* const kMpegExtensions[] = {L"MP3", L"MP2", L"MPGA", nullptr};
const wchar_t* const kVorbisExtensions[] = {L"OGG", L"OGA", nullptr};
const wchar_t* const kNoExtensions[] = {nullptr};
const wchar_t* const kFlacExtensions[] = {L"FLAC", nullptr};
const wchar_t* const kMpcExtensions[] = {L"MPC", L"MPP", L"MP+", nullptr};
const wchar_t* const kWavPackExtensions[] = {L"WV", nullptr};
const wchar_t* const kSpeexExtensions[] = {L"SPX", nullptr};
const wchar_t* const kOpusExtensions[] = {L"OPUS", nullptr};
const wchar_t* const kTrueAudioExtensions[] = {L"TTA", nullptr};
const wchar_t* const kMp4Extensions[] = {L"M4A", L"M4R", L"M4B", L"M4P", L"MP4", L"3G2", L"M4V", nullptr};
const wchar_t* const kAsfExtensions[] = {L"WMA", L"ASF", L"WMV", nullptr};
const wchar_t* const kAiffExtensions[] = {L"AIF", L"AIFF", L"AFC", L"AIFC", nullptr};
const wchar_t* const kWavExtensions[] = {L"WAV", nullptr};
const wchar_t* const kApeExtensions[] = {L"APE", nullptr};
const wchar_t* const kModExtensions[] = {L"MOD", L"MODULE", L"NST", L"WOW", nullptr};
const wchar_t* const kS3mExtensions[] = {L"S3M", nullptr};
const wchar_t* const kItExtensions[] = {L"IT", nullptr};
const wchar_t* const kXmExtensions[] = {L"XM", nullptr};
const wchar_t* const kId3v2Extensions[] = {L"ID3", nullptr};

// In the order of the content checks. MPEG comes last: its check looks for a
// frame sync, which the data of other formats (even behind an ID3v2 tag) may
// hold by chance, while the others look for a magic word. A bare ID3v2 tag is
// known by its extension only: every MP3 with a tag starts like one.
const MediaFormat kFormats[] = {
    {L"Ogg Vorbis", kVorbisExtensions, &TagLib::Ogg::Vorbis::File::isSupported, &Open<TagLib::Ogg::Vorbis::File>,
     nullptr, true},
    {L"Ogg FLAC", kNoExtensions, &TagLib::Ogg::FLAC::File::isSupported, &Open<TagLib::Ogg::FLAC::File>, nullptr, true},
    {L"FLAC", kFlacExtensions, &TagLib::FLAC::File::isSupported, &OpenWithFrameFactory<TagLib::FLAC::File>, nullptr},
    {L"Musepack", kMpcExtensions, &TagLib::MPC::File::isSupported, &Open<TagLib::MPC::File>, nullptr},
    {L"WavPack", kWavPackExtensions, &TagLib::WavPack::File::isSupported, &Open<TagLib::WavPack::File>, nullptr},
    {L"Ogg Speex", kSpeexExtensions, &TagLib::Ogg::Speex::File::isSupported, &Open<TagLib::Ogg::Speex::File>, nullptr,
     true},
    {L"Ogg Opus", kOpusExtensions, &TagLib::Ogg::Opus::File::isSupported, &Open<TagLib::Ogg::Opus::File>, nullptr,
     true},
    {L"TrueAudio", kTrueAudioExtensions, &TagLib::TrueAudio::File::isSupported,
     &OpenWithFrameFactory<TagLib::TrueAudio::File>, nullptr},
    {L"MP4", kMp4Extensions, &TagLib::MP4::File::isSupported, &Open<TagLib::MP4::File>, &AddMp4FreeformAtoms},
    {L"ASF", kAsfExtensions, &TagLib::ASF::File::isSupported, &Open<TagLib::ASF::File>, &AddAsfAttributes},
    {L"AIFF", kAiffExtensions, &TagLib::RIFF::AIFF::File::isSupported, &OpenAiffWithTextChunks, &AddAiffTextChunks},
    {L"WAV", kWavExtensions, &TagLib::RIFF::WAV::File::isSupported, &Open<TagLib::RIFF::WAV::File>, &AddRiffInfoTag},
    {L"APE", kApeExtensions, &TagLib::APE::File::isSupported, &Open<TagLib::APE::File>, &AddLeadingId3v2Tag},
    {L"MPEG", kMpegExtensions, &TagLib::MPEG::File::isSupported, &OpenWithFrameFactory<TagLib::MPEG::File>,
     &AddMpegTrailingTags, false, &MpegLengthFromLastFrame},
    {L"MOD", kModExtensions, nullptr, &Open<TagLib::Mod::File>, nullptr},
    {L"S3M", kS3mExtensions, nullptr, &Open<TagLib::S3M::File>, nullptr},
    {L"IT", kItExtensions, nullptr, &Open<TagLib::IT::File>, nullptr},
    {L"XM", kXmExtensions, nullptr, &Open<TagLib::XM::File>, nullptr},
    {L"ID3v2", kId3v2Extensions, nullptr, &OpenBareId3v2Tag, &AddBareId3v2Tag},
};

bool Confirms(const MediaFormat& format, TagLibStreamAdapter& stream)
{
    stream.seek(0, TagLib::IOStream::Beginning);
    return format.isSupported(&stream);
}

OpenedMediaFile OpenValid(const MediaFormat& format, TagLibStreamAdapter& stream)
{
    // Without the bound, an Ogg of a gigabyte of zeros after its pages took
    // seconds. Past 2 GiB no search from the end finds the real end anyway.
    const bool bounded = format.lengthFromLastPage || stream.Truncated();
    stream.LimitBackwardReading(bounded ? kUnconfirmedReadBudget : ~0ull);
    stream.seek(0, TagLib::IOStream::Beginning);
    OpenedMediaFile opened{std::unique_ptr<TagLib::File>(format.open(&stream)), &format};
    if (!opened.file->isValid() || FAILED(stream.ReadFailure())) return OpenedMediaFile{};
    return opened;
}

bool HoldsTagOrAudio(TagLib::File& file)
{
    const TagLib::Tag* tag = file.tag();
    const TagLib::AudioProperties* audio = file.audioProperties();
    return (tag != nullptr && !tag->isEmpty()) || (audio != nullptr && audio->sampleRate() > 0);
}

} // namespace

std::size_t MediaFormatCount() noexcept
{
    return sizeof(kFormats) / sizeof(kFormats[0]);
}

const MediaFormat& GetMediaFormat(std::size_t index) noexcept
{
    return kFormats[index];
}

const MediaFormat* FindMediaFormatByFileName(const wchar_t* fileName) noexcept
{
    const wchar_t* extension = ExtensionOf(fileName);
    if (extension == nullptr || *extension == L'\0') return nullptr;
    for (const MediaFormat& format : kFormats) {
        if (ListsExtension(format.extensions, extension)) return &format;
    }
    return nullptr;
}

OpenedMediaFile OpenMediaFile(TagLibStreamAdapter& stream, const wchar_t* fileName)
{
    // The name proposes a format and the content must confirm it: TagLib's
    // MPEG reader alone would take any text named ".mp3" for valid.
    const MediaFormat* named = FindMediaFormatByFileName(fileName);
    if (named != nullptr && (named->isSupported == nullptr || Confirms(*named, stream))) {
        OpenedMediaFile opened = OpenValid(*named, stream);
        if (opened.file) return opened;
    }
    // A wrong or missing extension: ask every other format's content check.
    for (const MediaFormat& format : kFormats) {
        if (FAILED(stream.ReadFailure())) return OpenedMediaFile{};
        if (&format == named || format.isSupported == nullptr || !Confirms(format, stream)) continue;
        OpenedMediaFile opened = OpenValid(format, stream);
        if (opened.file) return opened;
    }
    // The checks look only near the start: an MP3 whose first frame hides
    // behind a second ID3v2 tag fails its own. The named reader still counts
    // when it finds a tag or audio in the file, within a bounded read: its
    // search for a frame would otherwise read all of a large file of zeros.
    if (named == nullptr || named->isSupported == nullptr || FAILED(stream.ReadFailure())) return OpenedMediaFile{};
    stream.LimitReading(kUnconfirmedReadBudget);
    OpenedMediaFile opened = OpenValid(*named, stream);
    if (!opened.file || stream.BudgetSpent() || !HoldsTagOrAudio(*opened.file)) return OpenedMediaFile{};
    return opened;
}

TagLib::PropertyMap MediaTags(const OpenedMediaFile& opened)
{
    // One map from whichever tag the format prefers; it keeps every value of a
    // tag. (File::tag() is no substitute: for WAV and AIFF it is the ID3v2 tag alone.)
    TagLib::PropertyMap tags = opened.file->properties();
    if (opened.format->addOverlookedTags != nullptr) opened.format->addOverlookedTags(*opened.file, tags);
    AddDescribedLyrics(tags);
    return tags;
}

LengthLoss LengthLossOf(const OpenedMediaFile& opened, const TagLibStreamAdapter& stream) noexcept
{
    if (!opened.file) return LengthLoss::None;
    const MediaFormat& format = *opened.format;
    const bool fromEnd =
        format.lengthFromLastPage || (format.lengthFromEnd != nullptr && format.lengthFromEnd(*opened.file));
    if (fromEnd && stream.Truncated()) return LengthLoss::BeyondAddressableLength;
    return format.lengthFromLastPage && stream.BackwardScanCut() ? LengthLoss::LastPageNotFound : LengthLoss::None;
}
