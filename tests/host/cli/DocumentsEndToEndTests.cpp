// Documents and photos through kxsearch: what people search their files for
// (a title, a keyword, a camera model, a date taken, pages, a place), over
// the fixtures that real tools wrote (tests/fixtures). The tests' zone is
// TZ=JST-9 (CMakeLists.txt).
#include <gtest/gtest.h>
#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>
#include "KxSearchFixture.h"
#include "KxSearchProcess.h"
#include "host/cli/UnixPaths.h"

namespace fs = std::filesystem;

namespace {

using Files = std::vector<std::wstring>;

// Built on the first call and kept for the process: the static's initializer runs once, so later
// calls only return the path. Both fixture folders are copied flat into one, so each query runs
// over documents and photos together and a row fails if an unexpected file of the other kind
// matches.
const fs::path& DocumentsFolder()
{
    static const fs::path folder = [] {
        const fs::path made = LibraryCopy().parent_path() / L"documents";
        fs::create_directories(made);
        for (const wchar_t* kind : {L"/tests/fixtures/documents", L"/tests/fixtures/photos"}) {
            for (const fs::directory_entry& entry :
                 fs::directory_iterator(FromUnixPath(std::wstring(KXSEARCH_SOURCE_DIR) + kind))) {
                // Without overwrite_existing, copy_file fails on a target that is already there. A
                // name present in both fixture folders would end up as the photo, which is copied
                // last.
                fs::copy_file(entry.path(), made / entry.path().filename(), fs::copy_options::overwrite_existing);
            }
        }
        return made;
    }();
    return folder;
}

KxSearchRun Search(const std::vector<std::wstring>& args)
{
    return SearchFolder(DocumentsFolder(), args);
}

Files Found(const std::wstring& query)
{
    return NamesFound(DocumentsFolder(), query);
}

} // namespace

TEST(DocumentsEndToEnd, QueriesFindWhatDocumentsAndPhotosSay)
{
    const struct
    {
        const wchar_t* query;
        // Compared as a whole vector, so one name too many, one missing or another order fails the
        // row. The lists are written in name order.
        Files files;
    } rows[] = {
        {L"title contains quarterly", {L"report.docx"}},
        // The password-locked PDF keeps its name only.
        {L"keywords contains invoice", {L"aes-open.pdf", L"club.html", L"info.pdf", L"report.docx"}},
        {L"title = \"Trip Notes\" and taken = 2022-09", {L"trip.md"}},
        {L"tomatoes", {L"garden.odt"}},
        {L"artist contains lind", {L"book.epub"}},
        {L"model contains \"EOS\" and taken >= 2023-06", {L"camera.jpg", L"photo.webp"}},
        {L"make = apple and taken = 2023-07-16", {L"photo.heic"}},
        {L"taken = 2021-12-24T18:00", {L"windows.jpg"}},
        {L"taken = 2019 and year = 2019", {L"book.epub"}},
        {L"pages >= 3", {L"aes-open.pdf", L"info.pdf", L"report.docx", L"xmp.pdf"}},
        {L"latitude > 40 and longitude < -2", {L"camera.jpg", L"photo.webp"}},
        {L"lat < 40 and long > -116", {L"photo.heic"}},
        {L"rating >= 4", {L"camera.jpg", L"photo.tif"}},
        {L"width = 16 and orientation = 6", {L"camera.jpg", L"photo.webp"}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.query);
        EXPECT_EQ(row.files, Found(row.query));
    }
}

TEST(DocumentsEndToEnd, PhotoFieldsAreShownWithTheirKinds)
{
    const KxSearchRun json = Search(
        {L"--format", L"json", L"--fields", L"model,taken,latitude,longitude,rating,pages", L"name = camera.jpg"});
    ASSERT_EQ(0, json.exitCode) << json.err;
    // The closing brace pins pages as the last field, and null shows that a photo without pages
    // still gets the key. The values agree with the query rows: latitude 48.8584 is above 40,
    // longitude -2.2945 below -2 and rating 4 meets rating >= 4.
    EXPECT_NE(std::wstring::npos,
              json.out.find(L"\"model\":\"Canon EOS R5\",\"taken\":\"2023-06-14T17:20:30+09:00\","
                            L"\"latitude\":48.8584,\"longitude\":-2.2945,\"rating\":4,\"pages\":null}"))
        << json.out;
}
