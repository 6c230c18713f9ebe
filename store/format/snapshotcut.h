#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

// What a reader of the whole tree for a TreeSnapshot can tell of some of its lines without the
// snapshot's table, so that a thread of its own may do it: each header's identifier and each item
// line, with its digest, whether it is in the store's own form, and its plain identifiers with their
// hashes. The views are of the lines cut.
struct SnapshotCut {
    struct Line {
        std::string_view text; // an item line's bytes; empty for a header, whose identifier is in ids
        std::uint64_t digest;  // an item line's (TreeSnapshot::lineDigest)
        std::uint32_t first;   // its identifiers in ids and hashes: [first, the next line's first)
        bool header;
        bool plain; // an item line in the store's own form
    };
    std::vector<Line> lines;
    // A header's identifier; an item line's plain identifiers, in line order (for a line in the
    // store's own form, each piece).
    std::vector<std::string_view> ids;
    std::vector<std::uint64_t> hashes; // identifierHash of each

    std::uint32_t end(std::size_t line) const {
        return line + 1 < lines.size() ? lines[line + 1].first : static_cast<std::uint32_t>(ids.size());
    }
};

// Sets cut to what text (whole lines, the last perhaps without a line feed) holds: its headers and
// item lines, in order; other lines are left out.
void cutSnapshotLines(std::string_view text, SnapshotCut& cut);

// The FNV-1a hash (64 bits) of bytes, the digest of an item line.
std::uint64_t lineDigestOf(std::string_view bytes);

// Whether text is an item line in the store's own form or its prefix alone: the prefix, then plain
// identifiers joined by single separators.
bool isOwnItemForm(std::string_view text);
