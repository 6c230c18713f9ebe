#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <string_view>
#include <utility>
#include <vector>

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

// Puts findings (a vector of anything with a kind member) in the order of their kinds, keeping the order
// within a kind. Besides the findings it holds one number for each: a broken menu of a million lines
// has a million findings, which a merge sort would copy whole.
template <typename Findings> void order(Findings& findings) {
    auto byRank = [](const auto& a, const auto& b) { return rank(a.kind) < rank(b.kind); };
    if (std::is_sorted(findings.begin(), findings.end(), byRank))
        return;
    // Where each finding goes, counted by kind (a stable counting sort of the places); then each is
    // swapped into its place, along the cycles of that permutation, one swap a finding.
    std::array<std::size_t, kOrder.size() + 2> start{};
    for (const auto& finding : findings)
        ++start[rank(finding.kind) + 1];
    for (std::size_t k = 1; k < start.size(); ++k)
        start[k] += start[k - 1];
    std::vector<std::size_t> to(findings.size());
    for (std::size_t k = 0; k < findings.size(); ++k)
        to[k] = start[rank(findings[k].kind)]++;
    for (std::size_t k = 0; k < findings.size(); ++k) {
        while (to[k] != k) {
            std::size_t there = to[k];
            std::swap(findings[k], findings[there]);
            std::swap(to[k], to[there]);
        }
    }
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
