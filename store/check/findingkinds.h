#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <string_view>

// The kinds of what the check finds and the repair mends: short, stable words that scripts read, in
// the one order both print them.
namespace findingkind {

inline constexpr std::string_view kUnreadableCatalogue = "unreadable-catalogue";
inline constexpr std::string_view kUnlisted = "unlisted";
inline constexpr std::string_view kTwiceInFolder = "twice-in-folder";
inline constexpr std::string_view kInSeveralFolders = "in-several-folders";
inline constexpr std::string_view kUnknown = "unknown";
inline constexpr std::string_view kNotAnIdentifier = "not-an-identifier";
inline constexpr std::string_view kUnreadableLine = "unreadable-line";
inline constexpr std::string_view kUnreachable = "unreachable";
inline constexpr std::string_view kContainsItself = "contains-itself";
inline constexpr std::string_view kNoSection = "no-section";

// The order of the check's findings and of the repair's lines. A catalogue that cannot be read comes
// first: it is the likely cause of the unknown and unlisted entries after it.
inline constexpr std::array<std::string_view, 10> kOrder = {
    kUnreadableCatalogue, kUnlisted,       kTwiceInFolder, kInSeveralFolders, kUnknown,
    kNotAnIdentifier,     kUnreadableLine, kUnreachable,   kContainsItself,   kNoSection};

// Where kind stands in kOrder; past its end for a word that is no kind.
constexpr std::size_t rank(std::string_view kind) {
    std::size_t at = 0;
    while (at < kOrder.size() && kOrder[at] != kind)
        ++at;
    return at;
}

// Puts findings (anything with a kind member) in the order of their kinds, keeping the order within a
// kind.
template <typename Findings> void order(Findings& findings) {
    std::stable_sort(findings.begin(), findings.end(),
                     [](const auto& a, const auto& b) { return rank(a.kind) < rank(b.kind); });
}

// Whether a finding of kind is a fault to mend. An entry in several folders is not one on its own:
// the phone itself puts every application it installs in its folder and in "All".
constexpr bool isFault(std::string_view kind) {
    return kind != kInSeveralFolders;
}

// Whether a finding of kind names its item by the text on the item line alone, having no record to
// name it by.
constexpr bool namesItemByText(std::string_view kind) {
    return kind == kUnknown || kind == kNotAnIdentifier;
}

} // namespace findingkind
