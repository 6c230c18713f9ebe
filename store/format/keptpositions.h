#pragma once

#include <cstddef>
#include <set>
#include <unordered_map>
#include <vector>

// How the entries of a folder's new item list keep the places of its old one, so that what stayed is
// not said (or written) to have moved. Each new entry keeps an old position of the same identifier, or
// none (npos: it comes in); each old position is kept at most once, and only one that takes(p) allows.
// An identifier that stood once keeps its position at its first entry. One that stood several times
// keeps, entry by entry, the first of its positions not kept yet after the position kept just before
// the entry (else the first not kept yet): so an entry that stays beside the same neighbours keeps the
// position that stood there.
namespace keptpositions {

inline constexpr std::size_t npos = static_cast<std::size_t>(-1);

template <typename Id, typename Takes>
std::vector<std::size_t> of(const std::vector<Id>& old, const std::vector<Id>& now, Takes takes) {
    std::unordered_map<Id, std::set<std::size_t>> free;
    for (std::size_t p = 0; p < old.size(); ++p) {
        if (takes(p))
            free[old[p]].insert(p);
    }
    std::vector<std::size_t> kept(now.size(), npos);
    for (std::size_t i = 0; i < now.size(); ++i) {
        auto found = free.find(now[i]);
        if (found != free.end() && found->second.size() == 1) {
            kept[i] = *found->second.begin();
            found->second.clear();
        }
    }
    std::size_t before = npos;
    for (std::size_t i = 0; i < now.size(); ++i) {
        auto found = free.find(now[i]);
        if (kept[i] == npos && found != free.end() && !found->second.empty()) {
            auto next = before == npos ? found->second.begin() : found->second.upper_bound(before);
            kept[i] = next == found->second.end() ? *found->second.begin() : *next;
            found->second.erase(kept[i]);
        }
        if (kept[i] != npos)
            before = kept[i];
    }
    return kept;
}

// The same, every old position free to be kept.
template <typename Id> std::vector<std::size_t> of(const std::vector<Id>& old, const std::vector<Id>& now) {
    return of(old, now, [](std::size_t) { return true; });
}

} // namespace keptpositions
