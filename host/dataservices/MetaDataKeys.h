// The keys under which a metadata object's property collection holds a file's
// tags and audio properties (the table is in host/README.md).
#pragma once

namespace kx::metadata {

inline constexpr wchar_t Title[] = L"KXDS.MetaData.Title";
inline constexpr wchar_t TitleOrFileName[] = L"KXDS.MetaData.TitleOrFileName";
inline constexpr wchar_t Creator[] = L"KXDS.MetaData.Creator";
inline constexpr wchar_t Album[] = L"KXDS.MetaData.Album";
inline constexpr wchar_t Summary[] = L"KXDS.MetaData.Summary";
inline constexpr wchar_t Keywords[] = L"KXDS.MetaData.Keywords";
inline constexpr wchar_t Comment[] = L"KXDS.MetaData.Comment";
inline constexpr wchar_t Genre[] = L"KXDS.MetaData.Genre";
inline constexpr wchar_t AlbumArtist[] = L"KXDS.MetaData.AlbumArtist";
inline constexpr wchar_t Composer[] = L"KXDS.MetaData.Composer";
inline constexpr wchar_t Year[] = L"KXDS.MetaData.Year";
inline constexpr wchar_t TrackNumber[] = L"KXDS.MetaData.TrackNumber";
inline constexpr wchar_t Copyright[] = L"KXDS.MetaData.Copyright";
inline constexpr wchar_t Date[] = L"KXDS.MetaData.Date";
inline constexpr wchar_t DateTicks[] = L"KXDS.MetaData.DateTicks";
inline constexpr wchar_t Duration[] = L"KXDS.MetaData.Duration";
inline constexpr wchar_t Bitrate[] = L"KXDS.MetaData.Bitrate";
inline constexpr wchar_t SampleRate[] = L"KXDS.MetaData.SampleRate";
inline constexpr wchar_t Channels[] = L"KXDS.MetaData.Channels";
// Of every file, media or not, from the stream's Stat.
inline constexpr wchar_t Size[] = L"KXDS.MetaData.Size";
inline constexpr wchar_t Modified[] = L"KXDS.MetaData.Modified";

// Every key above: a metadata object keeps a record's key as its place here.
inline constexpr const wchar_t* kRecordKeys[] = {
    Title,   TitleOrFileName, Creator,  Album,    Summary,    Keywords, Comment,  Genre,  AlbumArtist, Composer, Year,
    TrackNumber, Copyright,   Date,     DateTicks, Duration,  Bitrate,  SampleRate, Channels, Size,      Modified,
};

} // namespace kx::metadata
