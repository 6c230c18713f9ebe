#include "numberedtreereader.h"

#include "blocklinereader.h"
#include "numberafter.h"
#include "sectiongathering.h"

#include <istream>
#include <string_view>

namespace {

using sectiongathering::Gathered;
using sectiongathering::GatheredLines;
using sectiongathering::LineGatherer;
using sectiongathering::lookUpCatalogued;

// The walk of ItemLineWalk over numbers. The lines are gathered as views first, then numbered together
// in the order they came: a header is looked up in ids and marked seen by a bit of its number, an item
// line numbers its items and answers the folders waiting.
template <typename Numbers> class SectionNumberer {
public:
    using Lines = GatheredLines<typename Numbers::Hash>;

    SectionNumberer(Numbers& ids, const std::function<void(const NumberedSections&)>& each)
        : ids_(ids), each_(each) {}

    // Reads the lines in chunks, each read, gathered and looked up on a thread beside this one (or on
    // this one, with none) while the next ones are, and numbers them here in turn. Returns the line
    // feeds read.
    std::uint64_t read(BlockLineReader& lines, const ChunkedReading& how) {
        std::uint64_t count = 0;
        ::readInChunks<Lines>(
            lines, how,
            [this](std::string_view text, Lines& gathered) {
                gathered.clear();
                LineGatherer<typename Numbers::Hash> gatherer;
                gatherer.takeAll(text, gathered);
                lookUpCatalogued(ids_, gathered);
            },
            [this, &count](Lines& gathered) {
                const std::size_t itemLines = gathered.itemLines;
                count += gathered.lineFeeds;
                number(gathered);
                itemLinesBefore_ += itemLines;
            });
        handOutUnanswered();
        return count;
    }

private:
    // A folder whose header was read and that no item line answered yet: by its number, or, when it was
    // new to ids and other folders waited before it, by its place in pending_ (it is numbered when it
    // is handed out, after the items of those before it).
    struct Waiting {
        std::uint32_t number;
        std::uint32_t pending;
    };

    // Waiting folders and sections are written in place field by field, as the marks are.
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

    // Numbers what was gathered and looked up, and hands out the folders it answers.
    void number(Lines& gathered) {
        numberInTurn(gathered);
        // The lookups of the identifiers not found so far are fetched together.
        fetched_.clear();
        for (std::size_t k = 0; k < gathered.ids.size(); ++k) {
            if (gathered.numbers[k] == Numbers::npos)
                fetched_.push_back(gathered.hashes[k]);
        }
        ids_.roomFor(fetched_.size());
        ids_.prefetch(fetched_.data(), fetched_.size());
        for (const Gathered& mark : gathered.marks) {
            if (mark.itemLine == 0)
                header(gathered, mark.first);
            else
                answer(gathered, mark);
        }
        handOut();
    }

    // Sets numbers[k] for each identifier gathered and not found yet that ids numbers right after the
    // one before of its kind (header or item), and keeps npos for the rest. Only identifiers numbered
    // before this gathering are found so: the table does not change meanwhile.
    void numberInTurn(Lines& gathered) {
        for (const Gathered& mark : gathered.marks) {
            std::uint32_t& last = mark.itemLine == 0 ? lastHeader_ : lastItem_;
            for (std::uint32_t k = mark.first; k < mark.first + mark.count; ++k) {
                std::uint32_t& number = gathered.numbers[k];
                if (number == Numbers::npos)
                    number = numberAfterIfSame(ids_, last, gathered.ids[k]);
                if (number != Numbers::npos)
                    last = number;
            }
        }
    }

    // A folder's first header starts it waiting; a later one does nothing. A folder new to ids takes
    // its number now only when none waits before it: nothing is numbered before its section is handed
    // out then, so it gets the number it would get there.
    void header(const Lines& gathered, std::uint32_t k) {
        const std::string_view id = gathered.ids[k];
        std::uint32_t number =
            gathered.numbers[k] != Numbers::npos ? gathered.numbers[k] : ids_.find(id, gathered.hashes[k]);
        if (number != Numbers::npos)
            lastHeader_ = number;
        if (number == IdNumbers::npos && !waiting_.empty()) {
            auto [place, fresh] = pending_.insert(id, false);
            if (fresh)
                addWaiting(IdNumbers::npos, place);
            return;
        }
        if (number == IdNumbers::npos)
            lastHeader_ = number = ids_.insert(id, gathered.hashes[k], false).first;
        else if (wasSeen(number))
            return;
        markSeen(number);
        addWaiting(number, IdNumbers::npos);
    }

    void answer(const Lines& gathered, const Gathered& mark) {
        if (waiting_.empty())
            return;
        // The first folder waiting is numbered already, as it waited behind none.
        const auto begin = static_cast<std::uint32_t>(out_.items.size());
        for (std::uint32_t k = mark.first; k < mark.first + mark.count; ++k) {
            lastItem_ = gathered.numbers[k] != Numbers::npos
                            ? gathered.numbers[k]
                            : ids_.insert(gathered.ids[k], gathered.hashes[k], false).first;
            out_.items.push_back(lastItem_);
        }
        const auto end = static_cast<std::uint32_t>(out_.items.size());
        const std::size_t itemLine = itemLinesBefore_ + mark.itemLine;
        for (const Waiting& folder : waiting_)
            addSection(numberOf(folder), begin, end, itemLine, mark.takesItems);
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
    std::vector<typename Numbers::Hash> fetched_; // the hashes of those not found, one after the other
    // The numbers of the last header and the last item numbered, after which the next are looked for.
    std::uint32_t lastHeader_ = Numbers::npos;
    std::uint32_t lastItem_ = Numbers::npos;
    std::size_t itemLinesBefore_ = 0; // in the chunks numbered before the one being numbered
    std::vector<bool> seen_;          // by number: whether its header was read
    std::vector<Waiting> waiting_;
    IdNumbers pending_; // the waiting folders not numbered yet, copied
    NumberedSections out_;
};

template <typename Numbers>
std::uint64_t readSections(BlockLineReader& lines, Numbers& ids,
                           const std::function<void(const NumberedSections&)>& each,
                           const ChunkedReading& how) {
    return SectionNumberer<Numbers>(ids, each).read(lines, how);
}

template <typename Numbers>
std::uint64_t readSections(std::istream& in, Numbers& ids,
                           const std::function<void(const NumberedSections&)>& each) {
    const ChunkedReading how = ChunkedReading::forRestOf(*in.rdbuf());
    BlockLineReader lines(*in.rdbuf());
    return readSections(lines, ids, each, how);
}

} // namespace

std::uint64_t readNumberedSections(BlockLineReader& lines, IdNumbers& ids,
                                   const std::function<void(const NumberedSections&)>& each,
                                   const ChunkedReading& how) {
    return readSections(lines, ids, each, how);
}

std::uint64_t readNumberedSections(BlockLineReader& lines, CatalogueNumbers& ids,
                                   const std::function<void(const NumberedSections&)>& each,
                                   const ChunkedReading& how) {
    return readSections(lines, ids, each, how);
}

std::uint64_t readNumberedSections(std::istream& in, IdNumbers& ids,
                                   const std::function<void(const NumberedSections&)>& each) {
    return readSections(in, ids, each);
}

std::uint64_t readNumberedSections(std::istream& in, CatalogueNumbers& ids,
                                   const std::function<void(const NumberedSections&)>& each) {
    return readSections(in, ids, each);
}
