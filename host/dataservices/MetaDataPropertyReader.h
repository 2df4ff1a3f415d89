// Turns what TagLib read from one file, and what the file system says of it,
// into the metadata keys and value types of host/README.md ("Metadata properties").
#pragma once
#include <windows.h>
#include <taglib/audioproperties.h>
#include <taglib/tpropertymap.h>
#include "MetaDataPropertyRecord.h"
#include "host/documents/DocumentFields.h"

// tags as MediaTags gives them, with the tag fields a query asked for by their
// own names (host/query/TagFields.h), whose keys no table row has; audio may be null. fileName is the bare name
// that stands in for a missing title (may be null). Without lengthKnown the
// length and the bit rate (which may be reckoned from it) are left out. Gives
// no record for a tag or property the file lacks. May throw std::bad_alloc.
void ReadMediaProperties(const TagLib::PropertyMap& tags, const TagLib::AudioProperties* audio, bool lengthKnown,
                         const wchar_t* fileName, MetaDataPropertyRecords& records);

// What a document or photo reader found; fileName as above. Several values of
// a field are joined as tags' are. May throw std::bad_alloc.
void ReadDocumentProperties(const DocumentFields& fields, const wchar_t* fileName, MetaDataPropertyRecords& records);

// The stream's size and last-write time (FILETIME ticks; 0 when unknown, then not stored).
void ReadFileProperties(ULONGLONG size, const FILETIME& modified, MetaDataPropertyRecords& records);
