/*
 * Moves or compares file contents block by block through stream buffers, so memory use does not
 * grow with the file. The comparison settles unequal sizes by fstat before it reads anything.
 */
#include "filebytes.h"

#include "fdreadbuf.h"
#include "openforreading.h"

#include <cstring>
#include <memory>
#include <sys/stat.h>

namespace safefile {

bool copyAll(std::streambuf& in, std::streambuf& out) {
    // Uninitialised, as the stream buffers: a small file touches only the first pages of the block.
    constexpr std::streamsize blockSize = 1024 * 1024;
    std::unique_ptr<char[]> block(new char[blockSize]);
    for (;;) {
        std::streamsize got = in.sgetn(block.get(), blockSize);
        if (got <= 0)
            break;
        if (out.sputn(block.get(), got) != got)
            return false;
    }
    // The last bytes may still sit in out's own buffer, so a write error can show up only here.
    return out.pubsync() == 0;
}

bool sameBytes(const std::string& a, const std::string& b) {
    UniqueFd fa = openForReading(a), fb = openForReading(b);
    struct stat sa, sb;
    if (!fa.valid() || !fb.valid() || fstat(fa.get(), &sa) != 0 || fstat(fb.get(), &sb) != 0 ||
        sa.st_size != sb.st_size)
        return false;
    constexpr std::streamsize blockSize = 64 * 1024;
    std::unique_ptr<char[]> ba(new char[blockSize]), bb(new char[blockSize]);
    FdReadBuf ra(fa.get(), 16), rb(fb.get(), 16); // block reads go around the buffer
    for (;;) {
        std::streamsize got = ra.sgetn(ba.get(), blockSize);
        if (rb.sgetn(bb.get(), blockSize) != got ||
            std::memcmp(ba.get(), bb.get(), static_cast<std::size_t>(got)) != 0)
            return false;
        // Both gave the same short count, which is the end or a read error. Files of exactly 64
        // KiB match in the first round and end in the second with 0 bytes.
        if (got < blockSize)
            return !ra.failed() && !rb.failed();
    }
}

} // namespace safefile
