// The property names a query's syntax tree speaks (the text of a property
// reference node, KXSearchSyntax.idl) and the keys under which a file's
// metadata holds its values (IKXCFPropertyCollection::GetProperty,
// KXDataServices.idl). Names and keys match exactly, case included, but for
// the file name.
//
// Plain C++17 without Windows headers, so that platform-free code (a query
// language, say) uses the same texts: each constant comes wide for the
// interfaces' BSTRs (kMetaDataTitle) and as 8-bit ASCII (kMetaDataTitleA).
#ifndef KX_PROPERTY_KEYS_H
#define KX_PROPERTY_KEYS_H
#ifdef __cplusplus
// The same linkage wherever it is included (widl's headers include it inside extern "C").
extern "C++" {

#define KX_PROPERTY_KEY(name, text)             \
    inline constexpr wchar_t name[] = L"" text; \
    inline constexpr char name##A[] = text;

// The engine's search properties. Before a query runs the plug-in replaces
// Title and Creator by the metadata key of the same name, and DefaultFields by
// an "or" over the seven keys of kDefaultFieldKeys; FileName (in any ASCII
// letter case) is answered from the path without reading the file. Any other
// name is looked up in the file's metadata as it is written.
KX_PROPERTY_KEY(kSearchPropertyDefaultFields, "KXSEARCH.DefaultFields")
KX_PROPERTY_KEY(kSearchPropertyTitle, "KXSEARCH.Property.Title")
KX_PROPERTY_KEY(kSearchPropertyCreator, "KXSEARCH.Property.Creator")
KX_PROPERTY_KEY(kSearchPropertyFileName, "KXSEARCH.Property.FileName")
// The words inside the file, which the plug-in passes on unchanged: the data
// services answer it with a String made when it is asked for, never stored.
KX_PROPERTY_KEY(kSearchPropertyFullText, "KXSEARCH.FullText")

// kxsearch's own properties, answered from each result's path after the plug-in's wider query (the plug-in
// knows neither: a tree that names them finds nothing).
KX_PROPERTY_KEY(kHostPropertyPath, "KXSEARCH.Property.Path")
KX_PROPERTY_KEY(kHostPropertyExtension, "KXSEARCH.Property.Extension")

// The metadata keys of the reference host's data services, with the type of
// their values (KXValues.idl). Tags: String unless named otherwise.
KX_PROPERTY_KEY(kMetaDataTitle, "KXDS.MetaData.Title")
KX_PROPERTY_KEY(kMetaDataTitleOrFileName, "KXDS.MetaData.TitleOrFileName") // the title, else the file name
KX_PROPERTY_KEY(kMetaDataCreator, "KXDS.MetaData.Creator")                 // the artist
KX_PROPERTY_KEY(kMetaDataAlbum, "KXDS.MetaData.Album")
KX_PROPERTY_KEY(kMetaDataSummary, "KXDS.MetaData.Summary")
KX_PROPERTY_KEY(kMetaDataKeywords, "KXDS.MetaData.Keywords")
KX_PROPERTY_KEY(kMetaDataComment, "KXDS.MetaData.Comment")
KX_PROPERTY_KEY(kMetaDataGenre, "KXDS.MetaData.Genre")
KX_PROPERTY_KEY(kMetaDataAlbumArtist, "KXDS.MetaData.AlbumArtist")
KX_PROPERTY_KEY(kMetaDataComposer, "KXDS.MetaData.Composer")
KX_PROPERTY_KEY(kMetaDataCopyright, "KXDS.MetaData.Copyright")
KX_PROPERTY_KEY(kMetaDataLyrics, "KXDS.MetaData.Lyrics")
// Numbers (Long) that tags hold beside the common ones; the compilation flag is 1 when set.
KX_PROPERTY_KEY(kMetaDataDiscNumber, "KXDS.MetaData.DiscNumber")
KX_PROPERTY_KEY(kMetaDataBeatsPerMinute, "KXDS.MetaData.BeatsPerMinute")
KX_PROPERTY_KEY(kMetaDataCompilation, "KXDS.MetaData.Compilation")
// The format the content was read as (the reader's name: "FLAC", "MPEG", "Ogg Vorbis").
KX_PROPERTY_KEY(kMetaDataFormat, "KXDS.MetaData.Format")
// A tag field by its own name, which no row names: this prefix and TagLib's
// upper-case property name (KXDS.MetaData.Tag.MOOD: an ID3v2 TXXX:MOOD, a
// Vorbis or APE MOOD, an MP4 freeform atom named MOOD). String.
KX_PROPERTY_KEY(kMetaDataTagPrefix, "KXDS.MetaData.Tag.")
KX_PROPERTY_KEY(kMetaDataYear, "KXDS.MetaData.Year")               // Long
KX_PROPERTY_KEY(kMetaDataTrackNumber, "KXDS.MetaData.TrackNumber") // Long
KX_PROPERTY_KEY(kMetaDataDate, "KXDS.MetaData.Date")               // DateTime (member "Ticks")
KX_PROPERTY_KEY(kMetaDataDateTicks, "KXDS.MetaData.DateTicks")     // Int64: 100 ns ticks since 1601 UTC
// The last tick of the period the date names: of the whole year for a tag that says only 1999.
KX_PROPERTY_KEY(kMetaDataDateLastTicks, "KXDS.MetaData.DateLastTicks") // Int64: 100 ns ticks since 1601 UTC
KX_PROPERTY_KEY(kMetaDataDuration, "KXDS.MetaData.Duration")           // Int64: milliseconds
KX_PROPERTY_KEY(kMetaDataBitrate, "KXDS.MetaData.Bitrate")             // Long: kbit/s
KX_PROPERTY_KEY(kMetaDataSampleRate, "KXDS.MetaData.SampleRate")       // Long: Hz
KX_PROPERTY_KEY(kMetaDataChannels, "KXDS.MetaData.Channels")           // Long
// Of documents and photos.
KX_PROPERTY_KEY(kMetaDataPageCount, "KXDS.MetaData.PageCount")     // Long: pages (a presentation's slides)
KX_PROPERTY_KEY(kMetaDataWordCount, "KXDS.MetaData.WordCount")     // Long
KX_PROPERTY_KEY(kMetaDataWidth, "KXDS.MetaData.Width")             // Long: pixels
KX_PROPERTY_KEY(kMetaDataHeight, "KXDS.MetaData.Height")           // Long: pixels
KX_PROPERTY_KEY(kMetaDataCameraMake, "KXDS.MetaData.CameraMake")   // the camera's maker
KX_PROPERTY_KEY(kMetaDataCameraModel, "KXDS.MetaData.CameraModel") // the camera's model
KX_PROPERTY_KEY(kMetaDataLensModel, "KXDS.MetaData.LensModel")
KX_PROPERTY_KEY(kMetaDataOrientation, "KXDS.MetaData.Orientation") // Long: Exif's 1 (upright) to 8
KX_PROPERTY_KEY(kMetaDataRating, "KXDS.MetaData.Rating")           // Long: 1 to 5 stars
KX_PROPERTY_KEY(kMetaDataLatitude, "KXDS.MetaData.Latitude")       // Double: degrees, north positive
KX_PROPERTY_KEY(kMetaDataLongitude, "KXDS.MetaData.Longitude")     // Double: degrees, east positive
// Of every file, media or not.
KX_PROPERTY_KEY(kMetaDataSize, "KXDS.MetaData.Size")         // Int64: bytes
KX_PROPERTY_KEY(kMetaDataModified, "KXDS.MetaData.Modified") // Int64: 100 ns ticks since 1601 UTC

// Between the several values of one tag (two artists) in the one String a key holds, so that "contains"
// finds each of them; the query language splits on it for "=".
KX_PROPERTY_KEY(kValueSeparator, "; ")

#undef KX_PROPERTY_KEY

// The fields of kSearchPropertyDefaultFields, in the order they are tried.
inline constexpr const wchar_t* kDefaultFieldKeys[] = {
    kMetaDataTitle,   kMetaDataTitleOrFileName, kMetaDataCreator, kMetaDataAlbum,
    kMetaDataSummary, kMetaDataKeywords,        kMetaDataComment,
};

} // extern "C++"
#endif
#endif
