/*
 * Reads the start of a file and picks the way to its text: a ZIP signature hands the source to the
 * package reader under a byte budget, anything else is fed block by block to a ContentExtractor.
 * Both ways fill a FileText.
 */
#include "FileText.h"
#include <algorithm>
#include <cstring>
#include <memory>
#include "ContentExtractor.h"
#include "PackageText.h"

namespace {

constexpr size_t kReadSize = 64 * 1024;
constexpr size_t kSmallestPartCap = size_t{8} << 20;
// Every part of a package read, in compressed bytes: a package of many parts stays bounded too.
constexpr uint64_t kPackageReadBudget = uint64_t{256} << 20;

bool IsZip(const uint8_t* head, size_t size) noexcept
{
    return size >= 4 && std::memcmp(head, "PK\x03\x04", 4) == 0;
}

FileText PackageText(ByteSource& source, size_t cap)
{
    ContentTextSink sink(cap);
    BudgetedByteSource budgeted(source, kPackageReadBudget);
    // A cap of 1000000 units allows 16000000 bytes a part; 100000 would give 1600000 and is raised
    // to 8 MiB. The comparison before the product keeps it from wrapping.
    const size_t partCap =
        std::max(kSmallestPartCap, cap < SIZE_MAX / kPartBytesPerTextUnit ? cap * kPartBytesPerTextUnit : SIZE_MAX);
    FileText file;
    file.hasText = ReadPackageText(budgeted, partCap, sink);
    file.cut = file.hasText && (sink.Cut() || budgeted.BudgetSpent());
    file.text = sink.TakeText();
    return file;
}

} // namespace

FileText ExtractFileText(ByteSource& source, const KXString& fileName, size_t cap)
{
    const std::unique_ptr<uint8_t[]> buffer(new uint8_t[kReadSize]);
    size_t read = 0;
    if (!source.ReadAt(0, buffer.get(), kReadSize, &read)) return FileText{};
    if (IsZip(buffer.get(), read)) return PackageText(source, cap);

    ContentExtractor extractor(fileName, cap);
    extractor.ExpectBytes(source.Size());
    uint64_t offset = 0;
    while (read > 0) {
        extractor.Feed(buffer.get(), read);
        offset += read;
        // A short read is taken as the end of the file, which saves a further read.
        if (!extractor.WantsMore() || read < kReadSize) break;
        if (!source.ReadAt(offset, buffer.get(), kReadSize, &read)) break;
    }
    // Needed however the loop ended: a file under 8192 bytes gets its format and text only here.
    extractor.Finish();
    FileText file;
    file.hasText = extractor.Format() != ContentFormat::Binary;
    file.cut = extractor.Cut();
    file.text = extractor.TakeText();
    return file;
}
