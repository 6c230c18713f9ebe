#include "tararchive.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

namespace tararchive {

namespace {

using HeaderBlock = std::array<char, kBlock>;

// The fields of a ustar header: where each starts and how long it is.
struct Field {
    std::size_t at, size;
};
constexpr Field kName{0, 100}, kMode{100, 8}, kUid{108, 8}, kGid{116, 8}, kSize{124, 12}, kMtime{136, 12},
    kChecksum{148, 8}, kType{156, 1}, kMagic{257, 6}, kVersion{263, 2}, kPrefix{345, 155};

// Contents are copied in pieces of this size, so a member of any size costs the same memory.
constexpr std::size_t kPiece = 64 * 1024;

void putOctal(char* block, Field field, unsigned long long value) {
    // Octal digits with leading zeros, then a NUL, filling the field.
    std::size_t last = field.at + field.size - 1;
    block[last] = '\0';
    for (std::size_t k = last; k-- > field.at;) {
        block[k] = static_cast<char>('0' + (value & 7));
        value >>= 3;
    }
}

unsigned long long octal(const char* block, Field field, bool& ok) {
    unsigned long long value = 0;
    std::size_t k = field.at, end = field.at + field.size;
    while (k < end && block[k] == ' ')
        ++k;
    bool digits = false;
    for (; k < end && block[k] >= '0' && block[k] <= '7'; ++k) {
        value = value * 8 + static_cast<unsigned>(block[k] - '0');
        digits = true;
    }
    for (; k < end; ++k)
        ok = ok && (block[k] == ' ' || block[k] == '\0');
    ok = ok && digits;
    return value;
}

unsigned long long checksum(const char* block) {
    // The sum of the header's bytes, its checksum field taken as blanks.
    unsigned long long sum = 0;
    for (std::size_t k = 0; k < kBlock; ++k) {
        bool inField = k >= kChecksum.at && k < kChecksum.at + kChecksum.size;
        sum += inField ? static_cast<unsigned char>(' ') : static_cast<unsigned char>(block[k]);
    }
    return sum;
}

std::string text(const char* block, Field field) {
    const char* start = block + field.at;
    return std::string(start, strnlen(start, field.size));
}

bool putAll(std::streambuf& out, const char* data, std::size_t size) {
    return out.sputn(data, static_cast<std::streamsize>(size)) == static_cast<std::streamsize>(size);
}

// Copies exactly size bytes of content to out; ContentDiffers when content ends first.
WriteResult copyContent(std::streambuf& out, std::streambuf& content, unsigned long long size) {
    std::vector<char> piece(static_cast<std::size_t>(std::min<unsigned long long>(size, kPiece)));
    for (unsigned long long left = size; left > 0;) {
        std::streamsize take = static_cast<std::streamsize>(std::min<unsigned long long>(left, piece.size()));
        std::streamsize got = content.sgetn(piece.data(), take);
        if (got > 0 && !putAll(out, piece.data(), static_cast<std::size_t>(got)))
            return WriteResult::Failed;
        if (got < take)
            return WriteResult::ContentDiffers;
        left -= static_cast<unsigned long long>(got);
    }
    return WriteResult::Written;
}

} // namespace

bool encodeHeader(const Header& header, char* block) {
    // The form keeps a name of at most 100 bytes, ended by a NUL when it is shorter.
    if (header.name.size() > kName.size || header.name.find('\0') != std::string::npos)
        return false;
    std::memset(block, 0, kBlock);
    std::memcpy(block + kName.at, header.name.data(), header.name.size());
    putOctal(block, kMode, header.mode);
    putOctal(block, kUid, 0);
    putOctal(block, kGid, 0);
    putOctal(block, kSize, header.size);
    putOctal(block, kMtime, static_cast<unsigned long long>(header.mtime));
    block[kType.at] = header.type;
    std::memcpy(block + kMagic.at, "ustar", 6);
    std::memcpy(block + kVersion.at, "00", 2);
    // The checksum's own form: six digits, a NUL and a blank.
    putOctal(block, {kChecksum.at, 7}, checksum(block));
    block[kChecksum.at + 7] = ' ';
    return true;
}

WriteResult writeMember(std::streambuf& out, const Header& header, std::streambuf& content) {
    static const HeaderBlock zeros{};
    HeaderBlock block;
    if (!encodeHeader(header, block.data()) || !putAll(out, block.data(), kBlock))
        return WriteResult::Failed;
    WriteResult copied = copyContent(out, content, header.size);
    if (copied != WriteResult::Written)
        return copied;
    // A file that grew while it was copied would stand in the archive cut at its old size.
    if (content.sgetc() != std::streambuf::traits_type::eof())
        return WriteResult::ContentDiffers;
    if (!putAll(out, zeros.data(), static_cast<std::size_t>(paddingAfter(header.size))))
        return WriteResult::Failed;
    return WriteResult::Written;
}

bool writeEnd(std::streambuf& out) {
    static const HeaderBlock zeros{};
    return putAll(out, zeros.data(), kBlock) && putAll(out, zeros.data(), kBlock) && out.pubsync() == 0;
}

HeaderKind decodeHeader(const char* block, Header& header) {
    if (std::all_of(block, block + kBlock, [](char c) { return c == '\0'; }))
        return HeaderKind::End;
    bool ok = true;
    unsigned long long sum = octal(block, kChecksum, ok), size = octal(block, kSize, ok);
    if (!ok || sum != checksum(block) || text(block, kMagic).rfind("ustar", 0) != 0)
        return HeaderKind::Broken;
    std::string prefix = text(block, kPrefix);
    header.name = (prefix.empty() ? "" : prefix + "/") + text(block, kName);
    header.size = size;
    // Mode and time only describe the file: a header whose checksum holds is not refused for them.
    header.mode = static_cast<unsigned>(octal(block, kMode, ok));
    header.mtime = static_cast<std::time_t>(octal(block, kMtime, ok));
    header.type = block[kType.at];
    return HeaderKind::Member;
}

unsigned long long paddingAfter(unsigned long long size) {
    return (kBlock - size % kBlock) % kBlock;
}

} // namespace tararchive
