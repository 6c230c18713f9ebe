#include "identifier.h"

#include "sectionline.h"

#include <array>
#include <cstdint>

namespace {

constexpr std::uint8_t kHexDigit = 1;
constexpr std::uint8_t kDash = 2;

constexpr std::array<std::uint8_t, 256> kindsOfBytes() {
    std::array<std::uint8_t, 256> kinds{};
    for (char c : std::string_view("0123456789abcdefABCDEF"))
        kinds[static_cast<unsigned char>(c)] = kHexDigit;
    kinds['-'] = kDash;
    return kinds;
}

constexpr std::array<std::uint8_t, sectionline::kIdLength> wantedKinds() {
    std::array<std::uint8_t, sectionline::kIdLength> wanted{};
    for (std::size_t i = 0; i < wanted.size(); ++i)
        wanted[i] = i == 8 || i == 13 || i == 18 || i == 23 ? kDash : kHexDigit;
    return wanted;
}

} // namespace

bool isCanonicalUuid(std::string_view text) {
    // Each byte against the kind its place wants, with no way out on the way: an outline or a tree
    // checks a million of them, and a loop without branches runs through in a few steps.
    static constexpr std::array<std::uint8_t, 256> kinds = kindsOfBytes();
    static constexpr std::array<std::uint8_t, sectionline::kIdLength> wanted = wantedKinds();
    if (text.size() != sectionline::kIdLength)
        return false;
    std::uint8_t missing = 0;
    for (std::size_t i = 0; i < sectionline::kIdLength; ++i)
        missing |= static_cast<std::uint8_t>(wanted[i] & ~kinds[static_cast<unsigned char>(text[i])]);
    return missing == 0;
}
