// The ZIP and XML layer, the package readers and the HTML and Markdown readers on any bytes: they never
// crash, never read past the budget, never hand out more than a member's cap,
// and a member read either succeeds whole or leaves nothing.
#include <cstddef>
#include <cstdint>
#include <string>
#include "FuzzText.h"
#include "host/documents/PackageProperties.h"
#include "host/documents/TextDocumentProperties.h"
#include "host/documents/XmlDocument.h"
#include "host/documents/ZipArchive.h"

namespace {

constexpr size_t kCap = 4096;

void CheckArchive(const uint8_t* data, size_t size)
{
    MemoryByteSource memory(data, size);
    BudgetedByteSource source(memory, 1u << 20);
    const auto archive = ZipArchive::Open(source);
    if (!archive) return;
    FUZZ_CHECK(archive->Members().size() <= ZipArchive::kMostMembers);
    std::string bytes;
    for (const ZipMember& member : archive->Members()) {
        const ZipMemberRead read = archive->Read(member, kCap, &bytes);
        FUZZ_CHECK(bytes.size() <= kCap);
        FUZZ_CHECK(read == ZipMemberRead::Read || bytes.empty());
        if (read != ZipMemberRead::Read) continue;
        pugi::xml_document doc;
        if (LoadXml(doc, bytes)) DescendantByLocalName(doc, "title");
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CheckArchive(data, size);
    MemoryByteSource source(data, size);
    DocumentFields fields;
    if (!ReadPackageProperties(source, fields)) FUZZ_CHECK(fields.Empty());
    for (auto read : {&ReadHtmlProperties, &ReadMarkdownProperties}) {
        DocumentFields textFields;
        read(source, textFields);
    }
    std::string text(reinterpret_cast<const char*>(data), size);
    pugi::xml_document doc;
    LoadXml(doc, text);
    return 0;
}
