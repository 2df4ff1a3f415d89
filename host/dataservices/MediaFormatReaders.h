// One TagLib reader per media format, picked by the file name's extension
// when the format's cheap content check agrees, else by the content checks.
#pragma once
#include <cstddef>
#include <memory>
#include <taglib/tfile.h>
#include <taglib/tiostream.h>
#include <taglib/tpropertymap.h>
#include "TagLibStreamAdapter.h"

struct MediaFormat
{
    const wchar_t* name;
    // Upper-case, without the dot; ends with a null entry.
    const wchar_t* const* extensions;
    // Looks at a few bytes only; null for formats that TagLib knows only by extension.
    bool (*isSupported)(TagLib::IOStream* stream);
    // Parses the tags, and the audio properties in TagLib's fast style.
    TagLib::File* (*open)(TagLib::IOStream* stream);
    // Completes what File::properties() gives: tags the reader above leaves
    // out, or every value of a tag it gives only in part; may be null.
    void (*addOverlookedTags)(TagLib::File& file, TagLib::PropertyMap& tags);
    // The reader learns the length from the last page, which it searches from
    // the end backwards (Ogg); that search is bounded like an unconfirmed read.
    bool lengthFromLastPage = false;
    // Whether the reader took this file's length from the end of the file
    // (which it cannot reach past 2 GiB) some other way; may be null.
    bool (*lengthFromEnd)(TagLib::File& file) = nullptr;
};

// A file that no content check confirms is given up after this much reading.
constexpr unsigned long long kUnconfirmedReadBudget = 4ull << 20;

std::size_t MediaFormatCount() noexcept;
// index below MediaFormatCount().
const MediaFormat& GetMediaFormat(std::size_t index) noexcept;

// The format whose extension the file name (a bare name or a path) ends with, or null.
const MediaFormat* FindMediaFormatByFileName(const wchar_t* fileName) noexcept;

struct OpenedMediaFile
{
    std::unique_ptr<TagLib::File> file;
    const MediaFormat* format = nullptr;
};

// Why the file's length (and the bit rate reckoned from it) is not known
// although its other audio properties are.
enum class LengthLoss
{
    None,
    BeyondAddressableLength, // an end past the 2 GiB that TagLib addresses
    LastPageNotFound,        // no last page within the read budget of the end
};
LengthLoss LengthLossOf(const OpenedMediaFile& opened, const TagLibStreamAdapter& stream) noexcept;

// The stream parsed by the first reader that finds it valid; file is null when
// none does, or when the stream failed a read.
OpenedMediaFile OpenMediaFile(TagLibStreamAdapter& stream, const wchar_t* fileName);

// Every tag of the file as TagLib names them, with what its format's reader overlooks.
TagLib::PropertyMap MediaTags(const OpenedMediaFile& opened);
