// Documents and photos through ReadMetaData: one row per format and field
// source, on what real tools wrote (tests/fixtures: PDFs that exiftool tagged
// and qpdf encrypted, packages that python's zipfile made, photos that
// ImageMagick, heif-enc and exiftool made, pages as editors write them),
// each key with its host type.
#include <gtest/gtest.h>
#include <cmath>
#include <optional>
#include <string>
#include <vector>
#include <zlib.h>
#include "host/dataservices/KXDataServicesErrors.h"
#include "KXPropertyKeys.h"
#include "KXValues.h"
#include "MediaTestSupport.h"
#include "support/UniqueResource.h"

using namespace mediatest;
using Microsoft::WRL::ComPtr;

namespace {

// The name is appended to the source folder set at build time, and WindowsPath then turns each
// slash round, so callers write forward slashes: "documents/info.pdf" ends as
// \tests\fixtures\documents\info.pdf.
std::wstring Fixture(const char* relativePath)
{
    return WindowsPath(std::string(KX_SOURCE_DIR "/tests/fixtures/") + relativePath);
}

// Counts 100-nanosecond units since the start of 1601 in UTC. It is used for fixtures whose date
// fixes a zone, while TokyoTicks serves dates read as local time, so choosing the wrong one shifts
// the expected value by nine hours.
LONGLONG UtcTicks(WORD year, WORD month, WORD day, WORD hour, WORD minute, WORD second)
{
    // The third field is the day of the week, which SystemTimeToFileTime ignores, so 0 will do for
    // every date.
    SYSTEMTIME time{year, month, 0, day, hour, minute, second, 0};
    FILETIME ticks{};
    ::SystemTimeToFileTime(&time, &ticks);
    // The high half is widened before the shift, because shifting a 32-bit value by 32 is
    // undefined.
    return static_cast<LONGLONG>((static_cast<ULONGLONG>(ticks.dwHighDateTime) << 32) | ticks.dwLowDateTime);
}

// One key with the value it must hold. The kind decides which of the three value fields Check
// compares; the others keep their defaults. The key is a borrowed pointer, so it has to outlive
// the row, as the property key constants do.
struct Expected
{
    // The enumerators are scoped by the struct, which lets the free functions below share their
    // names: Text(...) builds a row, Expected::Text is its kind.
    enum Kind
    {
        Text,
        Long,
        Ticks,
        Degrees
    };
    Kind kind;
    const wchar_t* key;
    std::wstring text;
    // Serves both Long and Ticks; a long widens into it without loss.
    LONGLONG number = 0;
    double degrees = 0;
};

Expected Text(const wchar_t* key, std::wstring text)
{
    return {Expected::Text, key, std::move(text)};
}
Expected Long(const wchar_t* key, long number)
{
    return {Expected::Long, key, L"", number};
}
// Takes no key, since a row of this kind is about kMetaDataDateTicks alone.
Expected Ticks(LONGLONG ticks)
{
    return {Expected::Ticks, kMetaDataDateTicks, L"", ticks};
}
// Degrees are signed: the camera.jpg row expects longitude -2.2945, which is west of Greenwich.
Expected Degrees(const wchar_t* key, double degrees)
{
    return {Expected::Degrees, key, L"", 0, degrees};
}

// A row lists only the keys it cares about. Further properties that a reader stores for the same
// file go unnoticed, so a new key needs its own entry here.
struct FileCase
{
    const char* fixture;
    const wchar_t* formatName;
    std::vector<Expected> expected;
};

// Reads the property through the typed getter that fits the row's kind, so a value stored under
// the right key with another type counts as missing.
void Check(IKXCFMediaObjectMetaData* metaData, const Expected& expected)
{
    // Copies the key one character at a time into a narrow string for the failure message, which
    // is exact for ASCII keys.
    SCOPED_TRACE(::testing::Message() << std::string(expected.key, expected.key + std::wcslen(expected.key)));
    switch (expected.kind) {
    // An optional compared with a plain value is unequal when empty, so a missing property fails
    // the expectation and needs no test of its own.
    case Expected::Text: EXPECT_EQ(StringProperty(metaData, expected.key), expected.text); break;
    case Expected::Long: EXPECT_EQ(LongProperty(metaData, expected.key), expected.number); break;
    case Expected::Ticks: EXPECT_EQ(Int64Property(metaData, expected.key), expected.number); break;
    case Expected::Degrees: {
        const std::optional<double> degrees = DoubleProperty(metaData, expected.key);
        // Guards the dereference below. A failed assertion leaves only this function, so the
        // caller goes on to the row's next key.
        ASSERT_TRUE(degrees);
        // The tolerance absorbs rounding in the conversion to a double; a millionth of a degree of
        // latitude is about 11 cm.
        EXPECT_NEAR(*degrees, expected.degrees, 1e-6);
        break;
    }
    }
}

TEST(DocumentReading, EachFormatFillsItsKeys)
{
    const FileCase cases[] = {
        {"documents/info.pdf",
         L"PDF",
         {Text(kMetaDataTitle, L"Annual Invoice Summary"), Text(kMetaDataCreator, L"Ada Holm"),
          Text(kMetaDataSummary, L"Billing"), Text(kMetaDataKeywords, L"invoice, tax"), Long(kMetaDataPageCount, 3),
          Ticks(UtcTicks(2023, 6, 14, 8, 20, 30)), Long(kMetaDataYear, 2023)}},
        // Only XMP: its title, creator, rights, keywords (pdf:Keywords before the dc:subject it also has) and
        // creation date.
        {"documents/xmp.pdf",
         L"PDF",
         {Text(kMetaDataTitle, L"Xmp Only Title"), Text(kMetaDataCreator, L"Xmp Author"),
          Text(kMetaDataCopyright, L"(c) Holm"), Text(kMetaDataKeywords, L"archive"),
          Ticks(UtcTicks(2021, 3, 4, 5, 6, 7))}},
        // AES-256 with an empty user password.
        {"documents/aes-open.pdf",
         L"PDF",
         {Text(kMetaDataTitle, L"Annual Invoice Summary"), Long(kMetaDataPageCount, 3)}},
        {"documents/report.docx",
         L"Office Open XML",
         {Text(kMetaDataTitle, L"Quarterly Invoice"), Text(kMetaDataKeywords, L"invoice; 2023"),
          Text(kMetaDataComment, L"Sent in June"), Long(kMetaDataPageCount, 3), Long(kMetaDataWordCount, 512)}},
        {"documents/garden.odt",
         L"OpenDocument",
         {Text(kMetaDataKeywords, L"garden; tomatoes; plan"), Text(kMetaDataCreator, L"Ben Okafor"),
          Ticks(TokyoTicks(2022, 3, 1, 8, 15))}},
        // A year-only date is the whole year.
        {"documents/book.epub",
         L"EPUB",
         {Text(kMetaDataCreator, L"C. Varga; D. Lind"), Text(kMetaDataKeywords, L"Travel; Memoir"),
          Ticks(TokyoTicks(2019)), Long(kMetaDataYear, 2019)}},
        {"documents/club.html",
         L"HTML",
         {Text(kMetaDataTitle, L"Garden Club Invoice"), Text(kMetaDataCreator, L"Ben Okafor"),
          Text(kMetaDataKeywords, L"invoice, garden club")}},
        {"documents/trip.md",
         L"Markdown",
         {Text(kMetaDataTitle, L"Trip Notes"), Text(kMetaDataKeywords, L"travel; japan"),
          Ticks(TokyoTicks(2022, 9, 3))}},
        {"photos/camera.jpg",
         L"JPEG",
         {Text(kMetaDataTitleOrFileName, L"Eiffel at noon"), Text(kMetaDataCameraMake, L"Canon"),
          Text(kMetaDataCameraModel, L"Canon EOS R5"), Text(kMetaDataLensModel, L"RF24-105mm F4 L IS USM"),
          Ticks(UtcTicks(2023, 6, 14, 8, 20, 30)), Long(kMetaDataRating, 4), Long(kMetaDataOrientation, 6),
          Long(kMetaDataWidth, 16), Long(kMetaDataHeight, 16), Degrees(kMetaDataLatitude, 48.8584),
          Degrees(kMetaDataLongitude, -2.2945), Text(kMetaDataKeywords, L"paris; tower")}},
        // A date taken without a zone is local time.
        {"photos/windows.jpg",
         L"JPEG",
         {Ticks(TokyoTicks(2021, 12, 24, 18)), Text(kMetaDataKeywords, L"harbour; boats")}},
        {"photos/photo.tif", L"TIFF", {Text(kMetaDataCreator, L"Ana Tiff; Bo Tiff"), Long(kMetaDataRating, 5)}},
        {"photos/photo.png", L"PNG", {Text(kMetaDataCameraModel, L"Pixel 7"), Text(kMetaDataTitle, L"Png title")}},
        {"photos/photo.webp", L"WebP", {Text(kMetaDataCameraModel, L"Canon EOS R5"), Long(kMetaDataWidth, 16)}},
        {"photos/photo.heic",
         L"HEIF",
         {Text(kMetaDataCameraModel, L"iPhone 14 Pro"), Ticks(UtcTicks(2023, 7, 15, 23, 45, 0)),
          Degrees(kMetaDataLatitude, 36.1), Long(kMetaDataRating, 3)}},
    };
    for (const FileCase& c : cases) {
        SCOPED_TRACE(c.fixture);
        const ReadOutcome outcome = ReadMetaDataOfFile(Fixture(c.fixture));
        // This assertion ends the whole test, so after one unreadable fixture the rows below it
        // are not run.
        ASSERT_EQ(outcome.hr, S_OK);
        EXPECT_EQ(FormatName(outcome.metaData.Get()), c.formatName);
        for (const Expected& expected : c.expected) Check(outcome.metaData.Get(), expected);
    }
}

// A gigabyte behind each format's first bytes (or a real fixture's): every reader stops within its
// budget, and a photo's or document's metadata at the start is all that is read.
TEST(DocumentReading, LargeFilesAreReadWithinTheBudget)
{
    // Declared before the streams of the loop, so each stream has let go of its file by the time
    // the destructor deletes the folder's contents.
    TemporaryFolder folder;
    const std::vector<BYTE> camera = FileBytes(Fixture("photos/camera.jpg"));
    const struct
    {
        const wchar_t* name;
        std::vector<BYTE> prefix;
        // An upper limit on bytes delivered, with bytes read twice counted twice: 192 << 10 allows
        // 196608 of the file's 1073741824.
        unsigned long long mostBytes;
    } cases[] = {
        // minizip looks for the directory's end in the last 64 KiB, twice.
        {L"zeros.docx", {'P', 'K', 3, 4}, 192 << 10},
        // Without recovery, a PDF without a cross-reference table at its end ends there.
        {L"zeros.pdf", {'%', 'P', 'D', 'F', '-', '1', '.', '7', '\n'}, 64 << 10},
        {L"camera-then-zeros.jpg", camera, 64 << 10},
        {L"zeros.heic", {0, 0, 0, 16, 'f', 't', 'y', 'p', 'h', 'e', 'i', 'c', 0, 0, 0, 0}, 64 << 10},
        {L"zeros.html", {'<', 'h', 't', 'm', 'l', '>'}, 80 << 10},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name, c.name + std::wcslen(c.name)));
        const std::wstring path = folder.Path() + L"\\" + c.name;
        MakeSparseFile(path, c.prefix, 1ull << 30);
        const CountedStream counted = CountReads(OpenFileStream(path).Get());
        const ReadOutcome outcome = ReadMetaData(counted.stream.Get());
        // Whether the prefix makes a readable file differs between the rows, so both outcomes
        // pass; a failure code does not.
        EXPECT_TRUE(outcome.hr == S_OK || outcome.hr == KXDS_S_NOTMEDIA);
        EXPECT_LE(*counted.bytesRead, c.mostBytes);
    }
}

// A PDF whose catalog lies in an object stream that inflates to 100 MiB (of spaces after the two
// objects), as a Flate bomb would: the stream stops at 64 MiB, and the file is no document.
std::string ObjectStreamBomb()
{
    // The first object is 34 characters long with its newline, so the second starts at 34. A
    // change to its text must be carried into the header below.
    const std::string objects = "<< /Type /Catalog /Pages 2 0 R >>\n<< /Type /Pages /Kids [] /Count 5 >>\n";
    // Pairs of object number and offset, counted from /First: object 1 at 0, object 2 at 34. The
    // header's own 9 characters become the /First value.
    const std::string header = "1 0 2 34 ";
    const std::string plain = header + objects + std::string(100u << 20, ' ');
    // compressBound gives the largest size that the packed data can need, so compress2 has room;
    // the string is cut to the real size afterwards.
    std::string packed(compressBound(static_cast<uLong>(plain.size())), '\0');
    uLongf packedSize = static_cast<uLongf>(packed.size());
    compress2(reinterpret_cast<Bytef*>(&packed[0]), &packedSize, reinterpret_cast<const Bytef*>(plain.data()),
              static_cast<uLong>(plain.size()), Z_BEST_SPEED);
    packed.resize(packedSize);
    std::string pdf = "%PDF-1.5\n";
    // Offset of object 3, taken before it is appended: 9, the length of the version line. The
    // cross-reference row for that object needs it.
    const size_t stream = pdf.size();
    pdf += "3 0 obj\n<< /Type /ObjStm /N 2 /First " + std::to_string(header.size()) + " /Filter /FlateDecode /Length " +
           std::to_string(packed.size()) + " >>\nstream\n" + packed + "\nendstream\nendobj\n";
    // Also taken before appending, because both startxref and the row of object 4 must point at
    // the start of the cross-reference stream.
    const size_t xref = pdf.size();
    // Type, offset or object stream, generation or index: 1, 4 and 2 bytes.
    const auto row = [](int type, size_t field, int index) {
        // Numbers go out with the high byte first: row(2, 3, 1) gives 02, 00 00 00 03, 00 01,
        // seven bytes as /W declares.
        std::string bytes(1, static_cast<char>(type));
        for (int shift = 24; shift >= 0; shift -= 8) bytes += static_cast<char>((field >> shift) & 0xFF);
        return bytes + static_cast<char>(index >> 8) + static_cast<char>(index & 0xFF);
    };
    // One row for each object from 0 to 4, matching /Size 5: the free entry, the catalog and the
    // page tree at index 0 and 1 of object stream 3, then the two streams at their file offsets.
    const std::string rows = row(0, 0, 0xFFFF) + row(2, 3, 0) + row(2, 3, 1) + row(1, stream, 0) + row(1, xref, 0);
    pdf += "4 0 obj\n<< /Type /XRef /Size 5 /W [1 4 2] /Root 1 0 R /Length " + std::to_string(rows.size()) +
           " >>\nstream\n" + rows + "\nendstream\nendobj\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
    return pdf;
}

TEST(DocumentReading, AnInflatedPdfStreamStopsAt64MiB)
{
    TemporaryFolder folder;
    const std::wstring path = folder.Path() + L"\\bomb.pdf";
    const std::string pdf = ObjectStreamBomb();
    const std::vector<BYTE> bytes(pdf.begin(), pdf.end());
    // The size equals the prefix's length, so the file has no hole and ends right after %%EOF,
    // where a PDF reader looks for startxref.
    MakeSparseFile(path, bytes, bytes.size());
    const ReadOutcome outcome = ReadMetaDataOfFile(path);
    EXPECT_EQ(outcome.hr, KXDS_S_NOTMEDIA);
    // The page tree claims 5 pages near the start of the inflated data, so a count here would mean
    // that part of the refused document was stored.
    EXPECT_FALSE(LongProperty(outcome.metaData.Get(), kMetaDataPageCount));
}

TEST(DocumentReading, APasswordLockedPdfKeepsItsSizeAndTimeOnly)
{
    const ReadOutcome outcome = ReadMetaDataOfFile(Fixture("documents/aes-locked.pdf"));
    ASSERT_EQ(outcome.hr, KXDS_S_NOTMEDIA);
    EXPECT_FALSE(StringProperty(outcome.metaData.Get(), kMetaDataTitle));
    // Tests that a size is present, not its value: properties may be stored although the outcome
    // is not media.
    EXPECT_TRUE(Int64Property(outcome.metaData.Get(), kMetaDataSize));
}

TEST(DocumentReading, ADocumentNameOnOtherContentIsNoDocument)
{
    TemporaryFolder folder;
    // The same text under four extensions, so a reader that trusted the name would show itself
    // here.
    for (const wchar_t* name : {L"\\notes.docx", L"\\scan.pdf", L"\\photo.jpg", L"\\clip.heic"}) {
        const std::wstring path = folder.Path() + name;
        // Share mode 0 keeps everyone else out while the handle is open, so it must be closed
        // before ReadMetaDataOfFile opens the path.
        const HANDLE file = ::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        ASSERT_NE(file, INVALID_HANDLE_VALUE);
        // WriteFile needs somewhere to put its count when no OVERLAPPED is given. The 26 bytes are
        // the text without its terminating null.
        DWORD written = 0;
        ::WriteFile(file, "plain text, not a document", 26, &written, nullptr);
        ::CloseHandle(file);
        const ReadOutcome outcome = ReadMetaDataOfFile(path);
        EXPECT_EQ(outcome.hr, KXDS_S_NOTMEDIA);
    }
}

} // namespace
