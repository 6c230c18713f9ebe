#include "treesnapshot.h"

#include "itemlinewalk.h"
#include "sectionline.h"

#include <istream>

void TreeSnapshot::read(std::istream& in) {
    *this = TreeSnapshot();
    ItemLineWalk walk;
    std::string line;
    while (std::getline(in, line)) {
        sectionline::Kind kind = sectionline::classify(line);
        const std::vector<std::string>& readers = walk.take(line, kind);
        if (kind == sectionline::Kind::Items)
            ++itemLineCount_;
        if (readers.empty())
            continue;
        for (const std::string& folder : readers)
            lineOf_.emplace(folder, lines_.size());
        lines_.push_back(line);
        readers_.push_back(readers);
    }
}

std::size_t TreeSnapshot::lineOf(std::string_view folder) const {
    auto found = lineOf_.find(std::string(folder));
    return found == lineOf_.end() ? npos : found->second;
}
