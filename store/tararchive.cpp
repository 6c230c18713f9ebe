/*
 * Turns members held in memory into a tar stream and back, in blocks of 512 bytes. A member is a
 * header block, its content and zeros up to the next block boundary, and the header's numbers are
 * octal text. write fills a header field by field and puts the checksum in last, because it covers
 * the other fields. read goes the same way back: it checks the checksum before it uses a header's
 * name or content, and ends at the first block of zeros.
 */
#include "tararchive.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <istream>
#include <vector>

namespace tararchive {

namespace {

constexpr std::size_t kBlock = 512;
using Block = std::array<char, kBlock>;

// The fields of a ustar header: where each starts and how long it is.
struct Field {
    std::size_t at, size;
};
constexpr Field kName{0, 100}, kMode{100, 8}, kUid{108, 8}, kGid{116, 8}, kSize{124, 12}, kMtime{136, 12},
    kChecksum{148, 8}, kType{156, 1}, kMagic{257, 6}, kVersion{263, 2}, kPrefix{345, 155};

// Works from the right, three bits a digit: 0644 in the eight bytes of kMode becomes 0000644 and a
// NUL.
void putOctal(Block& block, Field field, unsigned long long value) {
    // Octal digits with leading zeros, then a NUL, filling the field.
    std::size_t last = field.at + field.size - 1;
    block[last] = '\0';
    for (std::size_t k = last; k-- > field.at;) {
        block[k] = static_cast<char>('0' + (value & 7));
        value >>= 3;
    }
}

// ok is only ever cleared, so one flag can gather several calls. Blanks may stand before the
// digits and only blanks or NULs after them; a field without a digit clears ok too.
unsigned long long octal(const Block& block, Field field, bool& ok) {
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

// At most 512 * 255 = 130560, which is 377000 in octal, so six digits hold any sum.
unsigned long long checksum(const Block& block) {
    // The sum of the header's bytes, its checksum field taken as blanks.
    unsigned long long sum = 0;
    for (std::size_t k = 0; k < kBlock; ++k) {
        bool inField = k >= kChecksum.at && k < kChecksum.at + kChecksum.size;
        // The bytes count as unsigned: where char is signed, a byte above 127, as in a UTF-8 name,
        // would lower the sum.
        sum += inField ? static_cast<unsigned char>(' ') : static_cast<unsigned char>(block[k]);
    }
    return sum;
}

// A value that fills its field has no NUL after it, so the field's size bounds the search: a name
// of exactly 100 bytes comes back whole.
std::string text(const Block& block, Field field) {
    const char* start = block.data() + field.at;
    return std::string(start, strnlen(start, field.size));
}

bool putAll(std::streambuf& out, const char* data, std::size_t size) {
    return out.sputn(data, static_cast<std::streamsize>(size)) == static_cast<std::streamsize>(size);
}

} // namespace

bool write(std::streambuf& out, const std::vector<Member>& members) {
    static const Block zeros{};
    for (const Member& member : members) {
        // The form keeps a name of at most 100 bytes, ended by a NUL when it is shorter.
        if (member.name.size() > kName.size || member.name.find('\0') != std::string::npos)
            return false;
        Block header{};
        std::memcpy(header.data() + kName.at, member.name.data(), member.name.size());
        putOctal(header, kMode, member.mode);
        putOctal(header, kUid, 0);
        putOctal(header, kGid, 0);
        putOctal(header, kSize, member.content.size());
        putOctal(header, kMtime, static_cast<unsigned long long>(member.mtime));
        header[kType.at] = '0';
        // Six bytes take the literal's NUL along; the version after it is two digits without one.
        std::memcpy(header.data() + kMagic.at, "ustar", 6);
        std::memcpy(header.data() + kVersion.at, "00", 2);
        // The checksum's own form: six digits, a NUL and a blank.
        putOctal(header, {kChecksum.at, 7}, checksum(header));
        header[kChecksum.at + 7] = ' ';
        // The outer remainder matters when the content ends on a boundary: 1000 bytes need 512 -
        // 488 = 24 zeros, but 1024 need 0, not 512.
        std::size_t padding = (kBlock - member.content.size() % kBlock) % kBlock;
        if (!putAll(out, header.data(), kBlock) ||
            !putAll(out, member.content.data(), member.content.size()) || !putAll(out, zeros.data(), padding))
            return false;
    }
    // The flush is part of the result, so a failure that shows only when buffered bytes go out
    // still returns false.
    return putAll(out, zeros.data(), kBlock) && putAll(out, zeros.data(), kBlock) && out.pubsync() == 0;
}

// Appends to members as it goes, so after a false return it may already hold the members that came
// before the damage.
bool read(std::istream& in, std::vector<Member>& members, std::string& error) {
    static const Block zeros{};
    Block header;
    for (;;) {
        if (!in.read(header.data(), kBlock)) {
            error = "it ends before the archive's end";
            return false;
        }
        if (header == zeros)
            return true;
        bool ok = true;
        unsigned long long sum = octal(header, kChecksum, ok), size = octal(header, kSize, ok);
        if (!ok || sum != checksum(header) || text(header, kMagic).rfind("ustar", 0) != 0) {
            error = "it is no tar archive";
            return false;
        }
        Member member;
        std::string prefix = text(header, kPrefix);
        member.name = (prefix.empty() ? "" : prefix + "/") + text(header, kName);
        member.mode = static_cast<unsigned>(octal(header, kMode, ok));
        member.mtime = static_cast<std::time_t>(octal(header, kMtime, ok));
        // Read in pieces, so a header that claims more than the file holds costs no more memory than
        // the file.
        Block skip;
        std::vector<char> piece(1 << 20);
        for (unsigned long long left = size; left > 0;) {
            std::size_t take = static_cast<std::size_t>(std::min<unsigned long long>(left, piece.size()));
            if (!in.read(piece.data(), static_cast<std::streamsize>(take))) {
                error = "a member is cut short";
                return false;
            }
            member.content.append(piece.data(), take);
            left -= take;
        }
        std::size_t padding = static_cast<std::size_t>((kBlock - size % kBlock) % kBlock);
        if (padding > 0 && !in.read(skip.data(), static_cast<std::streamsize>(padding))) {
            error = "a member is cut short";
            return false;
        }
        // Other types are dropped only now, since their content had to be read for the stream to
        // stand at the next header.
        char type = header[kType.at];
        if (type == '0' || type == '\0')
            members.push_back(std::move(member));
    }
}

} // namespace tararchive
