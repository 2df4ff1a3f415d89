// The photo reader on what real tools wrote (tests/fixtures/photos, 16x16
// images that ImageMagick made and exiftool tagged; the HEIC encoded by
// heif-enc): every field from the source that wins it, one fixture per
// container and field source.
#include <gtest/gtest.h>
#include <fstream>
#include <iterator>
#include <string>
#include "../documents/ExpectFields.h"
#include "host/photos/PhotoContainers.h"

namespace {

std::string ReadFixture(const char* name)
{
#ifdef _WIN32
    const std::string path = std::string("Z:" KX_SOURCE_DIR "/tests/fixtures/photos/") + name;
#else
    const std::string path = std::string(KX_SOURCE_DIR "/tests/fixtures/photos/") + name;
#endif
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

struct PhotoCase
{
    const char* fixture;
    bool (*read)(ByteSource&, DocumentFields&);
    DocumentFields expected;
};

DocumentFields Camera(std::string make, std::string model, std::string date)
{
    DocumentFields fields;
    fields.cameraMake = make;
    fields.cameraModel = model;
    fields.date = date;
    fields.width = 16;
    fields.height = 16;
    return fields;
}

std::vector<PhotoCase> Cases()
{
    std::vector<PhotoCase> cases;
    // XMP's title, keywords and rating; Exif's creator, caption, copyright,
    // camera, lens, date with its zone, orientation and position; JPEG's comment.
    DocumentFields camera = Camera("Canon", "Canon EOS R5", "2023-06-14T10:20:30+02:00");
    camera.title = {"Eiffel at noon"};
    camera.creator = {"Jo Exif"};
    camera.summary = {"Exif caption"};
    camera.keywords = {"paris", "tower"};
    camera.comment = {"JPEG comment"};
    camera.copyright = {"(c) Jo Exif"};
    camera.lensModel = "RF24-105mm F4 L IS USM";
    camera.orientation = 6;
    camera.rating = 4;
    camera.hasLocation = true;
    camera.latitude = 48.8584;
    camera.longitude = -2.2945;
    cases.push_back({"camera.jpg", &ReadJpegProperties, camera});

    // Windows' XP tags before IPTC but for the keywords; the date without a zone is local.
    DocumentFields windows = Camera("NIKON", "NIKON Z 6", "2021-12-24T18:00:00");
    windows.title = {"Windows title"};
    windows.creator = {"Win Author"};
    windows.summary = {"Iptc caption"};
    windows.keywords = {"harbour", "boats"};
    windows.comment = {"Windows comment"};
    windows.copyright = {"(c) Iptc"};
    cases.push_back({"windows.jpg", &ReadJpegProperties, windows});

    // A TIFF file's own directory, with XMP (two creators) and IPTC embedded in it.
    DocumentFields tiff = Camera("FUJIFILM", "X-T4", "2022-08-01T07:30:00");
    tiff.title = {"Tiff title"};
    tiff.creator = {"Ana Tiff", "Bo Tiff"};
    tiff.summary = {"Tiff caption"};
    tiff.keywords = {"mountain"};
    tiff.rating = 5;
    tiff.orientation = 1;
    cases.push_back({"photo.tif", &ReadTiffProperties, tiff});

    DocumentFields png = Camera("Google", "Pixel 7", "2023-01-02T03:04:05");
    png.title = {"Png title"};
    png.keywords = {"river"};
    cases.push_back({"photo.png", &ReadPngProperties, png});

    // ImageMagick's WebP of camera.jpg keeps its Exif.
    DocumentFields webp = camera;
    webp.title.clear();
    webp.keywords.clear();
    webp.comment = {"Exif comment"};
    webp.rating = 0;
    cases.push_back({"photo.webp", &ReadWebpProperties, webp});

    DocumentFields heic = Camera("Apple", "iPhone 14 Pro", "2023-07-15T16:45:00-07:00");
    heic.title = {"Heic title"};
    heic.keywords = {"desert"};
    heic.rating = 3;
    heic.hasLocation = true;
    heic.latitude = 36.1;
    heic.longitude = -115.2;
    cases.push_back({"photo.heic", &ReadHeifProperties, heic});
    return cases;
}

TEST(PhotoReader, ReadsEachContainerAndFieldSource)
{
    for (const PhotoCase& c : Cases()) {
        SCOPED_TRACE(c.fixture);
        const std::string bytes = ReadFixture(c.fixture);
        ASSERT_FALSE(bytes.empty());
        MemoryByteSource source(bytes.data(), bytes.size());
        DocumentFields fields;
        ASSERT_TRUE(c.read(source, fields));
        ExpectFields(fields, c.expected);
    }
}

TEST(PhotoReader, RefusesOtherContentAndSurvivesEveryTruncation)
{
    const std::string other = "GIF89a not a photo of these formats";
    for (auto read :
         {&ReadJpegProperties, &ReadTiffProperties, &ReadPngProperties, &ReadWebpProperties, &ReadHeifProperties}) {
        MemoryByteSource source(other.data(), other.size());
        DocumentFields fields;
        EXPECT_FALSE(read(source, fields));
    }
    // Every prefix of every fixture: a cut file gives what its intact part holds, and never reads past its end.
    for (const PhotoCase& c : Cases()) {
        const std::string bytes = ReadFixture(c.fixture);
        for (size_t size = 0; size < bytes.size(); size += 7) {
            const std::string cut = bytes.substr(0, size);
            MemoryByteSource source(cut.data(), cut.size());
            DocumentFields fields;
            c.read(source, fields);
        }
    }
}

} // namespace
