/*
 * Cuts text into records of its header and item lines. Identifiers and their hashes are appended
 * to two parallel arrays, and a line keeps only where its own begin, so it must be added before
 * its identifiers. The records hold views into text, which must outlive them.
 */
#include "snapshotcut.h"

#include "chunkedlines.h"
#include "identifier.h"
#include "identifierhash.h"
#include "itemline.h"
#include "sectionline.h"

namespace {

// Whether text has the shape of an item line in the store's own form or its prefix alone: after the
// prefix, a piece of an identifier's length every kItemStride bytes, a separator between two and none
// after the last. The pieces are not looked at.
bool hasOwnShape(std::string_view text) {
    using namespace sectionline;
    if (!startsWith(text, kItemsPrefix))
        return false;
    const std::string_view body = text.substr(kItemsPrefix.size());
    return body.empty() || hasOwnItemsShape(body);
}

void addLine(SnapshotCut& cut, std::string_view text, std::uint64_t digest, bool header, bool plain) {
    SnapshotCut::Line& line = cut.lines.emplace_back();
    line.text = text;
    line.digest = digest;
    // A header followed by an item line of two identifiers gives first values 0 and 1; the item
    // line then ends at ids.size(), 3.
    line.first = static_cast<std::uint32_t>(cut.ids.size());
    line.header = header;
    line.plain = plain;
}

void addId(SnapshotCut& cut, std::string_view id) {
    cut.ids.push_back(id);
    cut.hashes.push_back(identifierHash(id));
}

void cutItemLine(std::string_view line, SnapshotCut& cut, std::vector<std::string_view>& pieces) {
    const bool plain = isOwnItemForm(line);
    addLine(cut, line, lineDigestOf(line), false, plain);
    if (plain) {
        using sectionline::kIdLength, sectionline::kItemStride;
        // The form is already checked, so pieces are taken at fixed steps without splitting the
        // line; the prefix alone gives none.
        for (std::size_t at = sectionline::kItemsPrefix.size(); at < line.size(); at += kItemStride)
            addId(cut, line.substr(at, kIdLength));
        return;
    }
    ItemLine::itemsOf(line, pieces);
    for (std::string_view piece : pieces) {
        // Other pieces are left out, so a line may have fewer identifiers than pieces; its digest
        // still covers them.
        if (isCanonicalUuid(piece))
            addId(cut, piece);
    }
}

} // namespace

std::uint64_t lineDigestOf(std::string_view bytes) {
    constexpr std::uint64_t kFnvStart = 0xcbf29ce484222325ull;
    constexpr std::uint64_t kFnvPrime = 0x100000001b3ull;
    std::uint64_t hash = kFnvStart;
    for (char byte : bytes)
        hash = (hash ^ static_cast<unsigned char>(byte)) * kFnvPrime;
    return hash;
}

bool isOwnItemForm(std::string_view text) {
    using namespace sectionline;
    if (!hasOwnShape(text))
        return false;
    // The shape check comes first, so each step lands on a whole piece and substr stays within
    // text.
    for (std::size_t at = kItemsPrefix.size(); at < text.size(); at += kItemStride) {
        if (!isCanonicalUuid(text.substr(at, kIdLength)))
            return false;
    }
    return true;
}

void cutSnapshotLines(std::string_view text, SnapshotCut& cut) {
    cut.lines.clear();
    cut.ids.clear();
    cut.hashes.clear();
    std::vector<std::string_view> pieces;
    eachLineOf(text, [&](std::string_view line) {
        const sectionline::Kind kind = sectionline::classify(line);
        if (kind == sectionline::Kind::Header) {
            addLine(cut, {}, 0, true, false);
            addId(cut, sectionline::headerId(line));
        } else if (kind == sectionline::Kind::Items) {
            cutItemLine(line, cut, pieces);
        }
    });
}
