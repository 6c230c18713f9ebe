#include "format/idnumbers.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// Identifiers alike but for a byte or two anywhere, as generated ones are, and of every length around
// the eight bytes the hash takes a step.
std::vector<std::string> alikeIds(std::size_t count) {
    std::vector<std::string> ids;
    for (std::size_t k = 0; k < count; ++k) {
        std::string id = "0000000" + std::to_string(k % 17);
        id += std::string(k % 11, 'a' + static_cast<char>(k % 26)) + std::to_string(k);
        ids.push_back(id);
    }
    return ids;
}

TEST(IdNumbers, NumbersEachIdentifierOnceInTheOrderFirstMet) {
    IdNumbers numbers;
    EXPECT_EQ(numbers.find("anything"), IdNumbers::npos);
    const std::vector<std::string> ids = alikeIds(5000);
    for (std::size_t k = 0; k < ids.size(); ++k) {
        auto [number, fresh] = numbers.insert(ids[k], k % 2 == 0);
        ASSERT_TRUE(fresh) << ids[k];
        ASSERT_EQ(number, k);
    }
    // Met again, through any copy of its bytes, an identifier keeps its number; through growth too.
    for (std::size_t k = 0; k < ids.size(); ++k) {
        std::string again = ids[k];
        EXPECT_EQ(numbers.insert(again, false), std::make_pair(static_cast<std::uint32_t>(k), false));
        EXPECT_EQ(numbers.find(again), k);
        EXPECT_EQ(numbers[static_cast<std::uint32_t>(k)], ids[k]);
    }
    EXPECT_EQ(numbers.size(), ids.size());
    EXPECT_EQ(numbers.find(ids[0] + "x"), IdNumbers::npos);
    EXPECT_EQ(numbers.find(ids[0].substr(1)), IdNumbers::npos);
}

TEST(IdNumbers, NumbersTakenTogetherAreTheNumbersTakenOneByOne) {
    // Batches of every size, some repeating identifiers within themselves and from earlier batches,
    // some large enough that the table grows in the middle of one.
    std::vector<std::string> ids = alikeIds(3000);
    for (std::size_t k = 0; k < 3000; k += 7)
        ids[k] = ids[k / 3];
    IdNumbers together;
    IdNumbers oneByOne;
    std::vector<std::string_view> batch;
    std::vector<std::uint32_t> numbers;
    std::size_t at = 0;
    for (std::size_t size = 0; at < ids.size(); size = (size + 5) % 700) {
        batch.clear();
        for (; batch.size() < size && at < ids.size(); ++at)
            batch.push_back(ids[at]);
        numbers.assign(batch.size(), IdNumbers::npos);
        together.insertAll(batch.data(), batch.size(), false, numbers.data());
        for (std::size_t k = 0; k < batch.size(); ++k)
            ASSERT_EQ(numbers[k], oneByOne.insert(batch[k], false).first) << batch[k];
        ASSERT_EQ(together.size(), oneByOne.size());
    }
    for (std::uint32_t k = 0; k < together.size(); ++k)
        EXPECT_EQ(together[k], oneByOne[k]);
}

TEST(IdNumbers, KeepsACopyOfWhatDoesNotLastAndAViewOfWhatDoes) {
    IdNumbers numbers;
    numbers.reserve(2);
    std::string passing = "c1e0df66-1a2b-4c3d-8e9f-0a1b2c3d4e5f";
    const std::string lasting = "2a58c0d6-05c6-45aa-8938-63059d41a4e9";
    const std::string big(100000, 'b'); // larger than a block of copies
    std::uint32_t copied = numbers.insert(passing, false).first;
    std::uint32_t viewed = numbers.insert(lasting, true).first;
    std::uint32_t large = numbers.insert(big, false).first;
    std::uint32_t empty = numbers.insert("", false).first;
    passing.assign(passing.size(), 'x');
    EXPECT_EQ(numbers[copied], "c1e0df66-1a2b-4c3d-8e9f-0a1b2c3d4e5f");
    EXPECT_EQ(numbers[viewed].data(), lasting.data());
    EXPECT_EQ(numbers[large], big);
    EXPECT_EQ(numbers[empty], "");
    EXPECT_EQ(numbers.find(""), empty);
    EXPECT_EQ(numbers.find(passing), IdNumbers::npos);
}

} // namespace
