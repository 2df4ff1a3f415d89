// Turns what TagLib read from one file into the metadata keys and value types
// of host/README.md ("Metadata properties").
#pragma once
#include <taglib/tfile.h>
#include "MetaDataPropertyRecord.h"

// fileName is the bare name that stands in for a missing title (may be null).
// Gives no record for a tag or property the file lacks. May throw std::bad_alloc.
MetaDataPropertyRecords ReadMetaDataProperties(TagLib::File& file, const wchar_t* fileName);
