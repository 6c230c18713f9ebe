/*
 * Matches item lines to folders with a waiting list: a wanted folder's first header adds it, and
 * the next item line answers and empties the whole list.
 */
#include "itemlinewalk.h"

#include <istream>
#include <utility>

ItemLineWalk::ItemLineWalk(Wanted wanted) : wanted_(std::move(wanted)) {}

const std::vector<std::string>& ItemLineWalk::take(std::string_view line, sectionline::Kind kind) {
    using sectionline::Kind;
    answered_.clear();
    if (kind == Kind::Header) {
        std::string_view id = sectionline::headerId(line);
        if ((!wanted_ || wanted_(id)) && seen_.emplace(id).second)
            waiting_.emplace_back(id);
    } else if (kind == Kind::Items) {
        ++itemLines_;
        // answered_ was cleared above, so the swap also leaves waiting_ empty; the returned list
        // holds only until the next take.
        answered_.swap(waiting_);
    }
    return answered_;
}

void walkItemLines(std::istream& in, ItemLineWalk& walk,
                   const std::function<bool(const std::string& folder, const std::string& line)>& each) {
    std::string line;
    while (std::getline(in, line)) {
        for (const std::string& folder : walk.take(line, sectionline::classify(line))) {
            if (!each(folder, line))
                return;
        }
    }
}
