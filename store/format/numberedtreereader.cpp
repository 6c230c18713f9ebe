#include "numberedtreereader.h"

#include "blocklinereader.h"
#include "itemline.h"
#include "numberafter.h"
#include "sectionline.h"

#include <istream>
#include <string_view>

namespace {

// How many identifiers are gathered before they are numbered together: enough that their misses in
// the table overlap, few enough that they stay in the cache meanwhile.
constexpr std::size_t kNumberedTogether = 512;

// The walk of ItemLineWalk over numbers. The lines of a block are gathered as views first, then
// numbered together in the order they came: a header is looked up in ids and marked seen by a bit of
// its number, an item line numbers its items and answers the folders waiting.
template <typename Numbers> class SectionNumberer {
public:
    SectionNumberer(Numbers& ids, const std::function<void(const NumberedSections&)>& each)
        : ids_(ids), each_(each) {}

    // Returns the line feeds read.
    std::uint64_t read(BlockLineReader& lines) {
        std::string_view line;
        std::uint64_t count = 0;
        for (;;) {
            // The views gathered hold until the reader reads another block: they are numbered first.
            if (!lines.nextInBlock(line)) {
                numberGathered();
                if (!lines.next(line))
                    break;
            }
            ++count;
            take(line);
        }
        numberGathered();
        handOutUnanswered();
        return lines.endedWithoutFeed() ? count - 1 : count;
    }

private:
    // A header (itemLine 0) or an item line that may answer folders, as gathered.
    struct Gathered {
        std::uint32_t first; // in gathered_
        std::uint32_t count;
        std::size_t itemLine;
        bool takesItems;
    };
    // A folder whose header was read and that no item line answered yet: by its number, or, when it was
    // new to ids and other folders waited before it, by its place in pending_ (it is numbered when it
    // is handed out, after the items of those before it).
    struct Waiting {
        std::uint32_t number;
        std::uint32_t pending;
    };

    // Marks, waiting folders and sections are written in place field by field: one made whole on the
    // stack and copied would be read back in wider pieces than it was written in, which the processor
    // cannot forward from its pending stores, so each copy waits for them to land.
    void addMark(std::uint32_t first, std::uint32_t count, std::size_t itemLine, bool takesItems) {
        Gathered& mark = marks_.emplace_back();
        mark.first = first;
        mark.count = count;
        mark.itemLine = itemLine;
        mark.takesItems = takesItems;
    }
    void addWaiting(std::uint32_t number, std::uint32_t pending) {
        Waiting& folder = waiting_.emplace_back();
        folder.number = number;
        folder.pending = pending;
    }
    void addSection(std::uint32_t folder, std::uint32_t begin, std::uint32_t end, std::size_t itemLine,
                    bool takesItems) {
        NumberedSection& section = out_.sections.emplace_back();
        section.folder = folder;
        section.itemsBegin = begin;
        section.itemsEnd = end;
        section.itemLine = itemLine;
        section.takesItems = takesItems;
    }

    void take(std::string_view line) {
        const sectionline::Kind kind = sectionline::classify(line);
        if (kind == sectionline::Kind::Header) {
            addMark(static_cast<std::uint32_t>(gathered_.size()), 1, 0, true);
            gathered_.push_back(sectionline::headerId(line));
            headerSinceItems_ = true;
        } else if (kind == sectionline::Kind::Items) {
            ++itemLines_;
            // Without a header since the last item line no folder waits: the line answers nothing.
            if (!headerSinceItems_)
                return;
            headerSinceItems_ = false;
            const bool takes = ItemLine::itemsOf(line, split_);
            addMark(static_cast<std::uint32_t>(gathered_.size()), static_cast<std::uint32_t>(split_.size()),
                    itemLines_, takes);
            gathered_.insert(gathered_.end(), split_.begin(), split_.end());
        }
        if (gathered_.size() >= kNumberedTogether)
            numberGathered();
    }

    void numberGathered() {
        if (marks_.empty())
            return;
        numberInTurn();
        // Only the identifiers not found in turn are hashed, and their lookups fetched together.
        hashes_.resize(gathered_.size());
        fetched_.clear();
        for (std::size_t k = 0; k < gathered_.size(); ++k) {
            if (numbers_[k] != Numbers::npos)
                continue;
            hashes_[k] = Numbers::hashOf(gathered_[k]);
            fetched_.push_back(hashes_[k]);
        }
        ids_.roomFor(fetched_.size());
        ids_.prefetch(fetched_.data(), fetched_.size());
        for (const Gathered& mark : marks_) {
            if (mark.itemLine == 0)
                header(mark.first);
            else
                answer(mark);
        }
        marks_.clear();
        gathered_.clear();
        handOut();
    }

    // Sets numbers_[k] for each identifier gathered that ids numbers right after the one before of its
    // kind (header or item), npos for the rest. Only identifiers numbered before this gathering are
    // found so: the table does not change meanwhile.
    void numberInTurn() {
        numbers_.assign(gathered_.size(), Numbers::npos);
        for (const Gathered& mark : marks_) {
            std::uint32_t& last = mark.itemLine == 0 ? lastHeader_ : lastItem_;
            for (std::uint32_t k = mark.first; k < mark.first + mark.count; ++k) {
                const std::uint32_t number = numberAfterIfSame(ids_, last, gathered_[k]);
                if (number != Numbers::npos)
                    last = numbers_[k] = number;
            }
        }
    }

    // A folder's first header starts it waiting; a later one does nothing. A folder new to ids takes
    // its number now only when none waits before it: nothing is numbered before its section is handed
    // out then, so it gets the number it would get there.
    void header(std::uint32_t k) {
        const std::string_view id = gathered_[k];
        std::uint32_t number = numbers_[k] != Numbers::npos ? numbers_[k] : ids_.find(id, hashes_[k]);
        if (number != Numbers::npos)
            lastHeader_ = number;
        if (number == IdNumbers::npos && !waiting_.empty()) {
            auto [place, fresh] = pending_.insert(id, false);
            if (fresh)
                addWaiting(IdNumbers::npos, place);
            return;
        }
        if (number == IdNumbers::npos)
            lastHeader_ = number = ids_.insert(id, hashes_[k], false).first;
        else if (wasSeen(number))
            return;
        markSeen(number);
        addWaiting(number, IdNumbers::npos);
    }

    void answer(const Gathered& mark) {
        if (waiting_.empty())
            return;
        // The first folder waiting is numbered already, as it waited behind none.
        const auto begin = static_cast<std::uint32_t>(out_.items.size());
        for (std::uint32_t k = mark.first; k < mark.first + mark.count; ++k) {
            lastItem_ = numbers_[k] != Numbers::npos ? numbers_[k]
                                                     : ids_.insert(gathered_[k], hashes_[k], false).first;
            out_.items.push_back(lastItem_);
        }
        const auto end = static_cast<std::uint32_t>(out_.items.size());
        for (const Waiting& folder : waiting_)
            addSection(numberOf(folder), begin, end, mark.itemLine, mark.takesItems);
        stopWaiting();
    }

    void handOutUnanswered() {
        const auto at = static_cast<std::uint32_t>(out_.items.size());
        for (const Waiting& folder : waiting_)
            addSection(numberOf(folder), at, at, 0, true);
        stopWaiting();
        handOut();
    }

    std::uint32_t numberOf(const Waiting& folder) {
        if (folder.pending == IdNumbers::npos)
            return folder.number;
        const std::uint32_t number = ids_.insert(pending_[folder.pending], false).first;
        markSeen(number);
        return number;
    }

    void stopWaiting() {
        waiting_.clear();
        if (pending_.size() > 0)
            pending_ = IdNumbers();
    }

    void handOut() {
        if (out_.sections.empty())
            return;
        each_(out_);
        out_.sections.clear();
        out_.items.clear();
    }

    bool wasSeen(std::uint32_t number) const { return number < seen_.size() && seen_[number]; }
    void markSeen(std::uint32_t number) {
        if (number >= seen_.size())
            seen_.resize(std::max<std::size_t>(ids_.size(), number + 1));
        seen_[number] = true;
    }

    Numbers& ids_;
    const std::function<void(const NumberedSections&)>& each_;
    std::vector<std::string_view> gathered_;      // the identifiers of the lines gathered, in line order
    std::vector<std::uint32_t> numbers_;          // and their numbers when found in turn, else npos
    std::vector<typename Numbers::Hash> hashes_;  // the hashes of the others
    std::vector<typename Numbers::Hash> fetched_; // the same, one after the other
    // The numbers of the last header and the last item numbered, after which the next are looked for.
    std::uint32_t lastHeader_ = Numbers::npos;
    std::uint32_t lastItem_ = Numbers::npos;
    std::vector<Gathered> marks_;
    std::vector<std::string_view> split_; // one item line's items
    bool headerSinceItems_ = false;
    std::size_t itemLines_ = 0;
    std::vector<bool> seen_; // by number: whether its header was read
    std::vector<Waiting> waiting_;
    IdNumbers pending_; // the waiting folders not numbered yet, copied
    NumberedSections out_;
};

} // namespace

std::uint64_t readNumberedSections(BlockLineReader& lines, IdNumbers& ids,
                                   const std::function<void(const NumberedSections&)>& each) {
    return SectionNumberer<IdNumbers>(ids, each).read(lines);
}

std::uint64_t readNumberedSections(BlockLineReader& lines, CatalogueNumbers& ids,
                                   const std::function<void(const NumberedSections&)>& each) {
    return SectionNumberer<CatalogueNumbers>(ids, each).read(lines);
}

std::uint64_t readNumberedSections(std::istream& in, IdNumbers& ids,
                                   const std::function<void(const NumberedSections&)>& each) {
    BlockLineReader lines(*in.rdbuf());
    return readNumberedSections(lines, ids, each);
}

std::uint64_t readNumberedSections(std::istream& in, CatalogueNumbers& ids,
                                   const std::function<void(const NumberedSections&)>& each) {
    BlockLineReader lines(*in.rdbuf());
    return readNumberedSections(lines, ids, each);
}
