#pragma once

#include <cstdint>
#include <string_view>

// The number right after `after` when ids numbers id so, else ids' npos; `after` may be npos, which
// asks about number 0. One comparison and no hash, where a lookup in a large table waits on memory: a
// new folder's record and its section are written together, at the ends of their files, so records
// mostly stand in the order of the sections and the sections in the order their folders are first
// named. A reader that asks for the headers in turn, or for the items in turn, then finds most of them
// right after the one before. Numbers is IdNumbers or CatalogueNumbers.
template <typename Numbers>
std::uint32_t numberAfterIfSame(const Numbers& ids, std::uint32_t after, std::string_view id) {
    const std::uint32_t next = after + 1; // npos + 1 is 0
    return next < ids.size() && ids[next] == id ? next : Numbers::npos;
}
