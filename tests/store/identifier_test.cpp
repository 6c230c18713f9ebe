// The canonical identifier's test, held to the rule it checks on every byte at every place.
#include "format/identifier.h"

#include <gtest/gtest.h>

#include <string>

namespace {

bool isHexDigit(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// The rule as it reads: 36 bytes, "-" at 8, 13, 18 and 23, a hexadecimal digit everywhere else.
bool canonicalByTheRule(const std::string& text) {
    if (text.size() != 36)
        return false;
    for (std::size_t at = 0; at < text.size(); ++at) {
        bool dash = at == 8 || at == 13 || at == 18 || at == 23;
        if (dash ? text[at] != '-' : !isHexDigit(text[at]))
            return false;
    }
    return true;
}

TEST(CanonicalUuid, AgreesWithTheRuleForEveryByteAtEveryPlace) {
    for (std::string id : {"7ef0edc4-accd-49a7-9725-a535f539aa46", "ABCDEF01-2345-6789-ABCD-EF0123456789",
                           "00000000-0000-0000-0000-000000000000", "ffffffff-FFFF-aAaA-9999-fFfFfFfFfFfF"}) {
        ASSERT_TRUE(isCanonicalUuid(id)) << id;
        for (std::size_t at = 0; at < id.size(); ++at) {
            for (int byte = 0; byte < 256; ++byte) {
                std::string changed = id;
                changed[at] = static_cast<char>(byte);
                ASSERT_EQ(isCanonicalUuid(changed), canonicalByTheRule(changed))
                    << id << " with byte " << byte << " at " << at;
            }
        }
    }
}

TEST(CanonicalUuid, TakesNoOtherLength) {
    const std::string id = "7ef0edc4-accd-49a7-9725-a535f539aa46";
    for (std::string text : {std::string(), id.substr(0, 35), id + "0", "{" + id + "}", id.substr(1) + "-",
                             std::string(36, '-'), std::string(36, '0')})
        EXPECT_FALSE(isCanonicalUuid(text)) << text;
    // A view of the first 36 bytes of longer text reads those alone.
    EXPECT_TRUE(isCanonicalUuid(std::string_view(id + "zz").substr(0, 36)));
}

} // namespace
