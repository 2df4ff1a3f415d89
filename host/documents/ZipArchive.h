// A ZIP archive (the container of OOXML, ODF and EPUB) read through a
// ByteSource: its member list, and a member's bytes inflated into memory up
// to a cap, so that a zip bomb costs the cap and no more. Encrypted members
// and methods other than stored and deflate are not read. Platform-free.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>
#include "ByteSource.h"

struct ZipMember
{
    std::string name;      // as the archive spells it, '/' between folders
    uint64_t size = 0;     // inflated, as the directory declares it
    uint64_t position = 0; // where its directory entry is, for the reader
    uint64_t entry = 0;
};

enum class ZipMemberRead
{
    Read,
    TooLarge,   // declares or inflates to more than the cap
    Unreadable, // encrypted, an unknown method, a broken stream or a wrong checksum
};

class ZipArchive
{
public:
    // The archive's central directory, or null when source holds no ZIP (or
    // one whose directory is broken). May throw std::bad_alloc.
    static std::unique_ptr<ZipArchive> Open(ByteSource& source);
    ~ZipArchive();
    ZipArchive(const ZipArchive&) = delete;
    ZipArchive& operator=(const ZipArchive&) = delete;

    const std::vector<ZipMember>& Members() const noexcept { return m_members; }
    // The member of exactly this name, or null.
    const ZipMember* Find(std::string_view name) const noexcept;
    // The member's bytes, at most cap of them, into *bytes (emptied first).
    // May throw std::bad_alloc.
    ZipMemberRead Read(const ZipMember& member, size_t cap, std::string* bytes);

    // Archives list at most this many members: a directory of more is read this far.
    static constexpr size_t kMostMembers = 65536;

private:
    struct Stream;
    ZipArchive() = default;

    std::unique_ptr<Stream> m_stream;
    void* m_unzip = nullptr;
    std::vector<ZipMember> m_members;
};
