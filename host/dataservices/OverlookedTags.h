// Tags that TagLib's reader for a format does not look at, read over the same
// stream: the ID3v2 tag at the start of an APE file, the APE and ID3v1 tags
// behind an MP3's ID3v2 tag, the RIFF INFO tag of a WAV file beside its ID3v2
// chunk, the text chunks of an AIFF file (NAME, AUTH, ANNO, "(c) "), the
// further authors, titles and dates among an ASF file's attributes, the MP4
// freeform atoms TagLib has no name for, and a file that is a bare ID3v2 tag.
#pragma once
#include <taglib/tfile.h>
#include <taglib/tiostream.h>
#include <taglib/tpropertymap.h>

// These add only names that tags lack (the format's own tags come first), and
// a DATE that says more of the same date: 1999-07-14 where tags say 1999; the
// ASF reader adds the values of a name that the content description has one of.
void AddLeadingId3v2Tag(TagLib::File& apeFile, TagLib::PropertyMap& tags);
void AddMpegTrailingTags(TagLib::File& mpegFile, TagLib::PropertyMap& tags);
void AddRiffInfoTag(TagLib::File& wavFile, TagLib::PropertyMap& tags);
void AddAsfAttributes(TagLib::File& asfFile, TagLib::PropertyMap& tags);
void AddMp4FreeformAtoms(TagLib::File& mp4File, TagLib::PropertyMap& tags);
// Lyrics with a description (an ID3v2 USLT frame TagLib names LYRICS:VERSE)
// are lyrics too: their values follow those of LYRICS. For every format.
void AddDescribedLyrics(TagLib::PropertyMap& tags);
// file must come from OpenAiffWithTextChunks.
void AddAiffTextChunks(TagLib::File& file, TagLib::PropertyMap& tags);

// An AIFF reader that also keeps the text chunks for AddAiffTextChunks.
TagLib::File* OpenAiffWithTextChunks(TagLib::IOStream* stream);

// The ID3v2 tag at the start as a file of its own, without audio; not valid
// when the stream does not start with an ID3v2 header.
TagLib::File* OpenBareId3v2Tag(TagLib::IOStream* stream);
// file must come from OpenBareId3v2Tag; every value of every frame.
void AddBareId3v2Tag(TagLib::File& file, TagLib::PropertyMap& tags);
