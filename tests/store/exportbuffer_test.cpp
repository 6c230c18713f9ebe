#include "outline/exportbuffer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <sstream>
#include <streambuf>

namespace {

// Pieces of every way in (room and wrote, +=, blanks, pieces longer than the room) over several
// blocks, so that blocks are written on the writer's thread while the next fill: the stream gets every
// byte once, in order.
TEST(ExportBuffer, WritesEveryPieceInOrderOverManyBlocks) {
    std::mt19937 random(5);
    std::string expected;
    std::ostringstream out;
    {
        ExportBuffer text(out);
        for (int k = 0; expected.size() < 5'000'000; ++k) {
            const std::string piece(random() % 200 + 1, static_cast<char>('a' + k % 26));
            switch (random() % 4) {
            case 0:
                text += piece;
                expected += piece;
                break;
            case 1: {
                std::memcpy(text.room(), piece.data(), piece.size());
                text.wrote(piece.size());
                expected += piece;
                break;
            }
            case 2:
                text.blanks(piece.size() * 30);
                expected.append(piece.size() * 30, ' ');
                break;
            default: {
                const std::string longer(ExportBuffer::kMostRoom + random() % 9000,
                                         static_cast<char>('A' + k % 26));
                text += longer;
                expected += longer;
            }
            }
        }
        text.finish();
        EXPECT_EQ(out.str().size(), expected.size());
        EXPECT_TRUE(out.str() == expected);
    }
}

// A stream buffer that takes limit bytes and then refuses: a full disk.
class FullBuf : public std::streambuf {
public:
    explicit FullBuf(std::size_t limit) : limit_(limit) {}
    std::size_t taken = 0;

protected:
    std::streamsize xsputn(const char*, std::streamsize n) override {
        const std::streamsize fits =
            std::min<std::streamsize>(n, static_cast<std::streamsize>(limit_ - taken));
        taken += static_cast<std::size_t>(fits);
        return fits;
    }
    int_type overflow(int_type) override { return traits_type::eof(); }

private:
    std::size_t limit_;
};

// A write that fails on the writer's thread is seen in the stream once the text is finished.
TEST(ExportBuffer, AWriteThatFailsOnTheWritersThreadLeavesTheStreamBad) {
    FullBuf full(3'000'000);
    std::ostream out(&full);
    ExportBuffer text(out);
    for (int k = 0; k < 100'000; ++k)
        text += "a line of the outline, of some fifty bytes in all\n";
    text.finish();
    EXPECT_TRUE(out.bad());
    EXPECT_EQ(full.taken, 3'000'000u);
}

} // namespace
