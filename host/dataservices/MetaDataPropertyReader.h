// Turns what TagLib read from one file into the metadata keys and value types
// of host/README.md ("Metadata properties").
#pragma once
#include <windows.h>
#include <taglib/tfile.h>
#include "KXDataServices.h"

// fileName is the bare name that stands in for a missing title (may be null).
// Stores nothing for a tag or property the file lacks.
HRESULT StoreMetaDataProperties(TagLib::File& file, const wchar_t* fileName, IKXCFPropertyCollection* properties);
