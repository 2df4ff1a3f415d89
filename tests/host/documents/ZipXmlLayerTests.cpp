// The ZIP and XML layer under hostile input: members inflate up to their cap
// (or their declared size) and no further, broken or encrypted members
// are refused, reads stop at the byte budget, and XML expands no entity.
#include <gtest/gtest.h>
#include <string>
#include "ZipBuilder.h"
#include "host/documents/ByteSource.h"
#include "host/documents/XmlDocument.h"
#include "host/documents/ZipArchive.h"

namespace {

struct MemberCase
{
    const char* name;
    std::string content;
    ZipBuilder::Method method;
    bool lieAboutSize; // declares 10 bytes
    size_t cap;
    ZipMemberRead expected;
};

TEST(ZipArchive, ReadsMembersWithinTheirCap)
{
    const std::string text(100000, 'x');
    const uint32_t small = 10;
    const MemberCase cases[] = {
        {"stored", "plain", ZipBuilder::Method::Stored, false, 100, ZipMemberRead::Read},
        {"deflated", text, ZipBuilder::Method::Deflated, false, text.size(), ZipMemberRead::Read},
        {"declared too large", text, ZipBuilder::Method::Deflated, false, text.size() - 1, ZipMemberRead::TooLarge},
        // The inflation stops at the declared size, and the checksum then fails.
        {"inflates past a small declared size", text, ZipBuilder::Method::Deflated, true, 1000,
         ZipMemberRead::Unreadable},
        {"empty", "", ZipBuilder::Method::Deflated, false, 0, ZipMemberRead::Read},
    };
    for (const MemberCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string zip =
            ZipBuilder().Add("a/member.xml", c.content, c.method, c.lieAboutSize ? &small : nullptr).Build();
        MemoryByteSource source(zip.data(), zip.size());
        const auto archive = ZipArchive::Open(source);
        ASSERT_TRUE(archive);
        ASSERT_EQ(archive->Members().size(), 1u);
        const ZipMember* member = archive->Find("a/member.xml");
        ASSERT_NE(member, nullptr);
        std::string bytes = "left over";
        EXPECT_EQ(archive->Read(*member, c.cap, &bytes), c.expected);
        EXPECT_EQ(bytes, c.expected == ZipMemberRead::Read ? c.content : std::string());
    }
}

TEST(ZipArchive, StopsABombAtOnce)
{
    // 256 MiB of zeros deflate to a quarter MiB (declared as they are, or as 100
    // bytes); the read of the archive is bounded well below that.
    const std::string zeros(256u << 20, '\0');
    const uint32_t claimed = 100;
    const std::string zips[] = {
        ZipBuilder().Add("bomb.xml", zeros).Build(),
        ZipBuilder().Add("bomb.xml", zeros, ZipBuilder::Method::Deflated, &claimed).Build(),
    };
    for (const ZipMemberRead expected : {ZipMemberRead::TooLarge, ZipMemberRead::Unreadable}) {
        const std::string& zip = zips[expected == ZipMemberRead::TooLarge ? 0 : 1];
        ASSERT_GT(zip.size(), 250000u);
        MemoryByteSource memory(zip.data(), zip.size());
        BudgetedByteSource source(memory, 200000);
        const auto archive = ZipArchive::Open(source);
        ASSERT_TRUE(archive);
        std::string bytes;
        EXPECT_EQ(archive->Read(archive->Members().front(), 1u << 20, &bytes), expected);
        EXPECT_FALSE(source.BudgetSpent());
        EXPECT_TRUE(bytes.empty());
    }
}

TEST(ZipArchive, RefusesBrokenMembersAndNonArchives)
{
    std::string zip = ZipBuilder().Add("m", std::string(5000, 'y')).Build();
    // A flipped bit in the deflated data: a broken stream or a wrong checksum.
    zip[40] = static_cast<char>(zip[40] ^ 0x10);
    MemoryByteSource source(zip.data(), zip.size());
    const auto archive = ZipArchive::Open(source);
    ASSERT_TRUE(archive);
    std::string bytes;
    EXPECT_EQ(archive->Read(archive->Members().front(), 1u << 20, &bytes), ZipMemberRead::Unreadable);

    std::string encrypted = ZipBuilder().Add("m", "secret", ZipBuilder::Method::Stored).Build();
    encrypted[6] = 1;                                // the local header's flag
    encrypted[encrypted.find("PK\x01\x02") + 8] = 1; // the directory's
    MemoryByteSource encryptedSource(encrypted.data(), encrypted.size());
    const auto encryptedArchive = ZipArchive::Open(encryptedSource);
    ASSERT_TRUE(encryptedArchive);
    EXPECT_EQ(encryptedArchive->Read(encryptedArchive->Members().front(), 100, &bytes), ZipMemberRead::Unreadable);

    for (const std::string& notZip :
         {std::string(), std::string("PK\x03\x04 and nothing else"), std::string(70000, 'z')}) {
        MemoryByteSource notZipSource(notZip.data(), notZip.size());
        EXPECT_FALSE(ZipArchive::Open(notZipSource));
    }
}

TEST(ZipArchive, GivesUpWhenTheBudgetIsSpent)
{
    // Opening looks through the last 64 KB twice (for both kinds of directory end).
    const std::string zip = ZipBuilder().Add("m", std::string(500000, 'q'), ZipBuilder::Method::Stored).Build();
    MemoryByteSource memory(zip.data(), zip.size());
    BudgetedByteSource budgeted(memory, 200000);
    const auto archive = ZipArchive::Open(budgeted);
    ASSERT_TRUE(archive);
    std::string bytes;
    EXPECT_EQ(archive->Read(archive->Members().front(), 1u << 20, &bytes), ZipMemberRead::Unreadable);
    EXPECT_TRUE(budgeted.BudgetSpent());
}

TEST(XmlDocument, ExpandsNoDeclaredEntity)
{
    std::string text = "<?xml version=\"1.0\"?><!DOCTYPE r [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;\">]>"
                       "<r><dc:title>&b; &amp; &#x41;</dc:title></r>";
    pugi::xml_document doc;
    ASSERT_TRUE(LoadXml(doc, text));
    EXPECT_EQ(ElementText(ChildByLocalName(doc.document_element(), "title")), "&b; & A");
}

TEST(XmlDocument, FindsElementsByLocalNameAtAnyDepth)
{
    std::string text(200000 * 3, ' ');
    text.clear();
    for (int i = 0; i < 200000; ++i) text += "<a>";
    text += "<x:leaf y:n=\"v\"> t </x:leaf>";
    for (int i = 0; i < 200000; ++i) text += "</a>";
    pugi::xml_document doc;
    ASSERT_TRUE(LoadXml(doc, text));
    const pugi::xml_node leaf = DescendantByLocalName(doc, "leaf");
    EXPECT_EQ(ElementText(leaf), "t");
    EXPECT_STREQ(AttributeByLocalName(leaf, "n").value(), "v");

    std::string broken = "<a><b></a>";
    pugi::xml_document brokenDoc;
    EXPECT_FALSE(LoadXml(brokenDoc, broken));
}

} // namespace
