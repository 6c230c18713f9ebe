#include "itemlinewalk.h"

#include "blocklinereader.h"

#include <utility>

ItemLineWalk::ItemLineWalk(Wanted wanted) : wanted_(std::move(wanted)) {}

ItemLineWalk::ItemLineWalk(std::string folder)
    : one_(true), only_(std::move(folder)), onlyHeader_(sectionline::headerLine(only_)) {}

void ItemLineWalk::follow(std::string_view folder) {
    if (seen_.insert(folder, false).second)
        waiting_.emplace_back(folder);
}

const std::vector<std::string>& ItemLineWalk::answer() {
    answered_.clear();
    answered_.swap(waiting_);
    return answered_;
}

void walkItemLines(BlockLineReader& lines, ItemLineWalk& walk,
                   const std::function<bool(const std::string& folder, std::string_view line)>& each) {
    std::string_view line;
    for (;;) {
        // Lines that cannot matter are passed over without finding where each of them ends.
        if (const std::string* header = walk.awaitedHeader()) {
            if (!lines.skipToLineStartingWith(*header))
                return;
        }
        if (!lines.next(line))
            return;
        for (const std::string& folder : walk.take(line, sectionline::classify(line))) {
            if (!each(folder, line))
                return;
        }
    }
}
