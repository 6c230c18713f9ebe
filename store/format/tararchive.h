#pragma once

#include <cstddef>
#include <ctime>
#include <streambuf>
#include <string>

// Tar archives in the POSIX ustar form, which tar and every archive tool open: the form of the menu's
// backups. Members are written here as streams, one after the other, so no file is ever held whole in
// memory; TarReader reads them back the same way.
namespace tararchive {

// Headers and contents come in blocks of this size; a content's last block is padded with NULs.
inline constexpr std::size_t kBlock = 512;

// What a member's header says.
struct Header {
    std::string name;            // a relative path of at most 100 bytes (on reading: prefix "/" name)
    unsigned long long size = 0; // the content's length in bytes
    unsigned mode = 0644;
    std::time_t mtime = 0;
    char type = '0'; // '0' a regular file (NUL in old archives), '2' a symbolic link, '5' a folder, ...

    bool regular() const { return type == '0' || type == '\0'; }
};

// How writing one member went.
enum class WriteResult {
    Written,
    Failed,         // out took fewer bytes than it was given, or the name does not fit the form
    ContentDiffers, // content held fewer or more bytes than header.size (read cut short, or it grew)
};

// Writes a regular file as one member: the header, exactly header.size bytes of content, the padding.
// On anything but Written the archive in out is not whole and must be dropped. A name does not fit when
// it is longer than 100 bytes or holds a NUL.
WriteResult writeMember(std::streambuf& out, const Header& header, std::streambuf& content);

// Ends the archive with its two empty blocks and flushes out; false when a write failed.
bool writeEnd(std::streambuf& out);

// What one block in the place of a header is.
enum class HeaderKind {
    Member, // a header of the form, its checksum right
    End,    // an empty block: the archive ends here
    Broken, // no header of this form (a wrong checksum, no magic, a number field that is no number)
};

// Fills block (kBlock bytes) with header in the form, its checksum made; false when the name does not
// fit.
bool encodeHeader(const Header& header, char* block);

// Reads the header block at block (kBlock bytes) into header.
HeaderKind decodeHeader(const char* block, Header& header);

// How many NUL bytes follow a content of size bytes, to the end of its last block.
unsigned long long paddingAfter(unsigned long long size);

} // namespace tararchive
