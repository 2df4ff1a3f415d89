/*
 * Reads ZIP archives through minizip, with callbacks that turn its file access into reads of a
 * ByteSource. Open lists the members with their places in the central directory, Find searches
 * that list, and Read returns to a member's place and inflates it into memory up to a cap. All
 * reads share one minizip handle and its current position, so members are read one at a time. A
 * failed source read sets a flag that is not cleared, and no member is reported as read after it.
 */
#include "ZipArchive.h"
#include <unzip.h>

namespace {

// Member names longer than this are no part of the formats read here.
constexpr size_t kLongestName = 1024;
constexpr uLong kEncryptedFlag = 1;
constexpr int kStored = 0;
constexpr size_t kFirstGrowth = 4096;
constexpr size_t kMostPerRead = 1 << 16;

} // namespace

// minizip's file functions over a ByteSource; a failed read is remembered.
struct ZipArchive::Stream
{
    ByteSource* source;
    uint64_t position = 0;
    bool failed = false;

    // The opaque pointer is the Stream itself, and returning it makes minizip pass it to the other
    // callbacks as their stream.
    static voidpf ZCALLBACK Open(voidpf opaque, const void*, int) { return opaque; }
    static uLong ZCALLBACK Read(voidpf, voidpf stream, void* buffer, uLong size)
    {
        Stream& self = *static_cast<Stream*>(stream);
        size_t read = 0;
        if (self.failed || !self.source->ReadAt(self.position, buffer, size, &read)) {
            self.failed = true;
            return 0;
        }
        self.position += read;
        return static_cast<uLong>(read);
    }
    static uLong ZCALLBACK Write(voidpf, voidpf, const void*, uLong) { return 0; }
    static ZPOS64_T ZCALLBACK Tell(voidpf, voidpf stream) { return static_cast<Stream*>(stream)->position; }
    static long ZCALLBACK Seek(voidpf, voidpf stream, ZPOS64_T offset, int origin)
    {
        Stream& self = *static_cast<Stream*>(stream);
        uint64_t base = 0;
        switch (origin) {
        case ZLIB_FILEFUNC_SEEK_SET: base = 0; break;
        case ZLIB_FILEFUNC_SEEK_CUR: base = self.position; break;
        case ZLIB_FILEFUNC_SEEK_END: base = self.source->Size(); break;
        default: return -1;
        }
        // The offset is unsigned, so a seek only moves forward from base, and a sum past 64 bits
        // is refused. A position past the end is accepted; MemoryByteSource then reads 0 bytes
        // there.
        if (offset > UINT64_MAX - base) return -1;
        self.position = base + offset;
        return 0;
    }
    static int ZCALLBACK Close(voidpf, voidpf) { return 0; }
    static int ZCALLBACK Error(voidpf, voidpf stream) { return static_cast<Stream*>(stream)->failed ? 1 : 0; }
};

std::unique_ptr<ZipArchive> ZipArchive::Open(ByteSource& source)
{
    std::unique_ptr<ZipArchive> archive(new ZipArchive());
    // Must exist before unzOpen2_64, which calls back into it at once, and must keep its address
    // until the handle is closed.
    archive->m_stream.reset(new Stream{&source});
    zlib_filefunc64_def functions{&Stream::Open, &Stream::Read,  &Stream::Write, &Stream::Tell,
                                  &Stream::Seek, &Stream::Close, &Stream::Error, archive->m_stream.get()};
    archive->m_unzip = unzOpen2_64("", &functions);
    if (archive->m_unzip == nullptr) return nullptr;

    unzFile unzip = archive->m_unzip;
    char name[kLongestName + 1];
    for (int status = unzGoToFirstFile(unzip); status == UNZ_OK && archive->m_members.size() < kMostMembers;
         status = unzGoToNextFile(unzip)) {
        unz_file_info64 info{};
        if (unzGetCurrentFileInfo64(unzip, &info, name, sizeof(name), nullptr, 0, nullptr, 0) != UNZ_OK) break;
        // minizip reports the full length even when it had to cut the name to fit, so names over
        // the limit show up here. One of exactly 1024 bytes still fits with its terminator.
        if (info.size_filename > kLongestName) continue;
        unz64_file_pos position{};
        if (unzGetFilePos64(unzip, &position) != UNZ_OK) break;
        archive->m_members.push_back({std::string(name, info.size_filename), info.uncompressed_size,
                                      position.pos_in_zip_directory, position.num_of_file});
    }
    // To the loop, a failed read looks like a damaged entry or the end of the list. The flag tells
    // them apart, so a listing cut short by a read failure is not passed on.
    if (archive->m_stream->failed) return nullptr;
    return archive;
}

ZipArchive::~ZipArchive()
{
    // The destructor's body runs before the members are destroyed, so m_stream is still there for
    // the callbacks that closing makes.
    if (m_unzip != nullptr) unzClose(m_unzip);
}

// Of several members with the same name the first listed is found. The pointer leads into
// m_members, so it must not outlive the archive.
const ZipMember* ZipArchive::Find(std::string_view name) const noexcept
{
    for (const ZipMember& member : m_members) {
        if (member.name == name) return &member;
    }
    return nullptr;
}

ZipMemberRead ZipArchive::Read(const ZipMember& member, size_t cap, std::string* bytes)
{
    bytes->clear();
    // Refuses a member by its declared size before anything is inflated.
    if (member.size > cap) return ZipMemberRead::TooLarge;
    unz64_file_pos position{member.position, member.entry};
    unz_file_info64 info{};
    if (unzGoToFilePos64(m_unzip, &position) != UNZ_OK ||
        unzGetCurrentFileInfo64(m_unzip, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK) {
        return ZipMemberRead::Unreadable;
    }
    if ((info.flag & kEncryptedFlag) != 0 ||
        (info.compression_method != kStored && info.compression_method != Z_DEFLATED))
        return ZipMemberRead::Unreadable;
    if (unzOpenCurrentFile(m_unzip) != UNZ_OK) return ZipMemberRead::Unreadable;

    // The declared size may lie: the inflation itself stops one byte past the cap.
    bytes->resize(static_cast<size_t>(member.size));
    size_t filled = 0;
    ZipMemberRead result = ZipMemberRead::Read;
    while (result == ZipMemberRead::Read) {
        // Reached when the size was 0, understated or exactly right; one more read must then show
        // whether the member has ended. With a cap of 5000 and 4096 bytes filled, the buffer grows
        // to 5001, not 8192, and filling that last byte proves the member too large.
        if (filled == bytes->size()) {
            if (filled > cap) {
                result = ZipMemberRead::TooLarge;
                break;
            }
            const size_t grown = filled < kFirstGrowth ? kFirstGrowth : 2 * filled;
            bytes->resize(grown > cap ? cap + 1 : grown);
        }
        const size_t room = bytes->size() - filled;
        const int read = unzReadCurrentFile(m_unzip, &(*bytes)[filled],
                                            static_cast<unsigned>(room < kMostPerRead ? room : kMostPerRead));
        if (read < 0) result = ZipMemberRead::Unreadable;
        if (read <= 0) break;
        filled += static_cast<size_t>(read);
    }
    // Closed after a failure too, so the handle is ready for the next member. Once a member has
    // been read to its end, closing also reports a checksum that does not match.
    const int closed = unzCloseCurrentFile(m_unzip);
    if (result == ZipMemberRead::Read && (closed != UNZ_OK || m_stream->failed)) result = ZipMemberRead::Unreadable;
    // The caller gets the whole member or no bytes, never a part.
    if (result != ZipMemberRead::Read) filled = 0;
    bytes->resize(filled);
    return result;
}
