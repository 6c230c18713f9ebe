#include "format/seenheaders.h"

#include <gtest/gtest.h>
#include <random>
#include <set>
#include <string>

namespace {

// Identifiers packed and kept as text side by side: a value in lower and in upper case, the value 0,
// one dash out of place, a byte that is no digit, and others' lengths.
TEST(SeenHeaders, TellsEachIdentifierByItsBytes) {
    const std::string lower = "0a1b2c3d-4e5f-4a6b-8c7d-9e0f1a2b3c4d";
    const std::string upper = "0A1B2C3D-4E5F-4A6B-8C7D-9E0F1A2B3C4D";
    const std::string zero = "00000000-0000-0000-0000-000000000000";
    const std::string dash = "0a1b2c3d4-e5f-4a6b-8c7d-9e0f1a2b3c4d";
    const std::string other = "0a1b2c3d-4e5f-4a6b-8c7d-9e0f1a2b3c4g";
    SeenHeaders seen;
    EXPECT_TRUE(seen.empty());
    for (const std::string& id : {lower, upper, zero, dash, other, std::string("short"), std::string()}) {
        EXPECT_TRUE(seen.insert(id)) << id;
        EXPECT_FALSE(seen.empty());
        EXPECT_FALSE(seen.insert(id)) << id;
    }
    EXPECT_FALSE(seen.insert(std::string(lower)));
}

// Against a set of the same texts, through the table's growth: identifiers alike but for a digit or two
// anywhere, as generated ones are, mixed with ones in upper case.
TEST(SeenHeaders, IsASetOfItsIdentifiers) {
    std::mt19937 random(26);
    const char digits[] = "0123456789abcdefA";
    std::set<std::string> expected;
    SeenHeaders seen;
    for (int k = 0; k < 20000; ++k) {
        std::string id = "7e1a00a0-5eed-40a0-8000-000000000000";
        for (int changes = 0; changes < 2; ++changes) {
            std::size_t at = random() % id.size();
            if (id[at] != '-')
                id[at] = digits[random() % (sizeof digits - 1)];
        }
        ASSERT_EQ(seen.insert(id), expected.insert(id).second) << id;
    }
}

} // namespace
