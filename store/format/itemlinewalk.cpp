#include "itemlinewalk.h"

#include "blocklinereader.h"

#include <utility>

ItemLineWalk::ItemLineWalk(Wanted wanted) : wanted_(std::move(wanted)) {}

ItemLineWalk::ItemLineWalk(std::string folder)
    : one_(true), only_(std::move(folder)), onlyHeader_(sectionline::headerLine(only_)) {}

void ItemLineWalk::follow(std::string_view folder) {
    if (!seen_.insert(folder))
        return;
    // A string of an earlier answer takes the identifier in the room it has: a tree of many folders
    // then costs no allocation per header.
    if (spare_.empty()) {
        waiting_.emplace_back(folder);
        return;
    }
    waiting_.push_back(std::move(spare_.back()));
    spare_.pop_back();
    waiting_.back().assign(folder);
}

const std::vector<std::string>& ItemLineWalk::answer() {
    for (std::string& folder : answered_)
        spare_.push_back(std::move(folder));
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
