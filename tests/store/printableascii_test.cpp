#include "format/printableascii.h"

#include <gtest/gtest.h>
#include <string>

namespace {

// Every byte at every place of texts as long as one, two and a bit words: the word-wide test and the
// byte-wide tail must both see it.
TEST(PrintableAscii, EveryByteAtEveryPlace) {
    for (std::size_t size : {1u, 7u, 8u, 9u, 16u, 17u, 23u}) {
        for (std::size_t at = 0; at < size; ++at) {
            for (int byte = 0; byte < 256; ++byte) {
                std::string text(size, 'a');
                text[at] = static_cast<char>(byte);
                EXPECT_EQ(isPrintableAscii(text), byte >= 0x20 && byte <= 0x7e)
                    << "byte " << byte << " at " << at << " of " << size;
            }
        }
    }
}

TEST(PrintableAscii, EmptyTextIsPlain) {
    EXPECT_TRUE(isPrintableAscii(""));
}

} // namespace
