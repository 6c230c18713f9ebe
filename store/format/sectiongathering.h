#pragma once

#include "cataloguenumbers.h"
#include "chunkedlines.h"
#include "idnumbers.h"
#include "itemline.h"
#include "sectionline.h"

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

// The identifiers of the tree's lines gathered as views for the numbered reader (readNumberedSections),
// a chunk at a time on a thread beside it, and what such a thread may look up of them before the
// reader numbers them.
namespace sectiongathering {

// A header (itemLine 0) or an item line that may answer folders, as gathered.
struct Gathered {
    std::uint32_t first; // in GatheredLines::ids
    std::uint32_t count;
    std::size_t itemLine; // counted from the gatherer's start
    bool takesItems;
};

// The identifiers of some lines of the tree as views in place, in line order, with what line each came
// from; and, once looked up, the numbers of those found (npos for the rest) with their hashes.
template <typename Hash> struct GatheredLines {
    std::vector<std::string_view> ids;
    std::vector<Gathered> marks;
    std::vector<std::uint32_t> numbers; // by id, once looked up
    std::vector<Hash> hashes;           // by id, once looked up: set for those not found
    // Of a chunk gathered whole: its line feeds, and its item lines, answering or not.
    std::uint64_t lineFeeds = 0;
    std::size_t itemLines = 0;

    void clear() {
        ids.clear();
        marks.clear();
        numbers.clear();
        hashes.clear();
        lineFeeds = 0;
        itemLines = 0;
    }
};

// Takes lines as the numbering needs them: the identifier of each header, and the items of each item
// line that follows a header. An item line with no header since the last one answers no folder, as
// none waits then, and is not split.
template <typename Hash> class LineGatherer {
public:
    // Every line of text, whole lines but perhaps the last. A chunk is cut on its own: a header may
    // stand before it since the last item line, so its first item line is gathered, and answers
    // nothing when no folder waits.
    void takeAll(std::string_view text, GatheredLines<Hash>& into) {
        eachLineOf(text, [&](std::string_view line) {
            take(line, into);
            ++into.lineFeeds;
        });
        if (!text.empty() && text.back() != '\n')
            --into.lineFeeds; // the last line, which no line feed ends
        into.itemLines = itemLines_;
    }

private:
    void take(std::string_view line, GatheredLines<Hash>& into) {
        const sectionline::Kind kind = sectionline::classify(line);
        if (kind == sectionline::Kind::Header) {
            addMark(into, static_cast<std::uint32_t>(into.ids.size()), 1, 0, true);
            into.ids.push_back(sectionline::headerId(line));
            headerBefore_ = true;
        } else if (kind == sectionline::Kind::Items) {
            const std::size_t itemLine = ++itemLines_;
            if (!headerBefore_)
                return;
            headerBefore_ = false;
            const bool takes = ItemLine::itemsOf(line, split_);
            addMark(into, static_cast<std::uint32_t>(into.ids.size()),
                    static_cast<std::uint32_t>(split_.size()), itemLine, takes);
            into.ids.insert(into.ids.end(), split_.begin(), split_.end());
        }
    }

    // Written in place field by field: a mark made whole on the stack and copied would be read back in
    // wider pieces than it was written in, which the processor cannot forward from its pending stores,
    // so each copy waits for them to land.
    static void addMark(GatheredLines<Hash>& into, std::uint32_t first, std::uint32_t count,
                        std::size_t itemLine, bool takesItems) {
        Gathered& mark = into.marks.emplace_back();
        mark.first = first;
        mark.count = count;
        mark.itemLine = itemLine;
        mark.takesItems = takesItems;
    }

    bool headerBefore_ = true;            // whether a header may stand since the last item line
    std::size_t itemLines_ = 0;           // read so far, answering or not
    std::vector<std::string_view> split_; // one item line's items
};

// Sets gathered's numbers to what the catalogues number its identifiers (npos for the rest) and their
// hashes, each header and item tried first as the one numbered right after the header or item before
// it. It reads only the catalogues, which do not change while the tree is read, so a thread beside the
// numbering may ask it. An IdNumbers changes with every identifier new to it: for it, every number is
// left npos and only the hashes are taken.
void lookUpCatalogued(const CatalogueNumbers& ids, GatheredLines<CatalogueNumbers::Hash>& gathered);
void lookUpCatalogued(const IdNumbers& ids, GatheredLines<IdNumbers::Hash>& gathered);

} // namespace sectiongathering
