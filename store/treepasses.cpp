#include "treepasses.h"

#include "itemlinewalk.h"
#include "sectionline.h"
#include "storelog.h"

#include <algorithm>
#include <istream>
#include <ostream>
#include <unordered_set>

namespace {

void writeLine(std::ostream& out, const std::string& line) {
    if (line.empty())
        return;
    out.write(line.data(), static_cast<std::streamsize>(line.size()));
    out.put('\n');
}

// Copies in to out through edit (which may change a line); returns the number of lines read and sets
// endedWithFeed when the input ends with a line feed (or is empty), where the phone's pass reads one
// more, empty, line.
template <typename Edit>
std::uint64_t copyLines(std::istream& in, std::ostream& out, Edit edit, bool& endedWithFeed) {
    std::uint64_t lines = 0;
    endedWithFeed = true;
    std::string line;
    while (std::getline(in, line)) {
        ++lines;
        endedWithFeed = !in.eof();
        edit(line);
        writeLine(out, line);
    }
    return lines;
}

// The same, counting the lines as the phone's pass does.
template <typename Edit> std::uint64_t streamLines(std::istream& in, std::ostream& out, Edit edit) {
    bool endedWithFeed = true;
    std::uint64_t lines = copyLines(in, out, edit, endedWithFeed);
    return endedWithFeed ? lines + 1 : lines;
}

// Tracks which line is folder's item line, by the walk the listings read it with, so a writer changes
// the line that the reader shows.
class ItemLineFinder {
public:
    explicit ItemLineFinder(const std::string& folder)
        : walk_([&folder](std::string_view id) { return id == folder; }) {}
    bool isTarget(const std::string& line) {
        if (found_)
            return false;
        found_ = !walk_.take(line, sectionline::classify(line)).empty();
        return found_;
    }
    bool found() const { return found_; }
    bool headerSeen() const { return found_ || !walk_.waiting().empty(); }

private:
    ItemLineWalk walk_;
    bool found_ = false;
};

void appendIds(std::string& line, const std::vector<std::string>& ids, std::ostream& log) {
    // A carriage return stays the last byte, or it would end up inside the first new identifier.
    bool carriageReturn = !line.empty() && line.back() == '\r';
    if (carriageReturn)
        line.pop_back();
    // Items start at byte 8 whatever the line holds before that; a line too short for its prefix
    // would hide what is added.
    if (line.size() < sectionline::kItemsOffset)
        line += sectionline::kItemsPrefix.substr(line.size());
    if (line.size() > sectionline::kItemsOffset + sectionline::kIdLength - 1 &&
        line.back() != sectionline::kSeparator)
        line += sectionline::kSeparator;
    line += sectionline::joinedItems(ids);
    logDots(log, 2 * ids.size());
    if (carriageReturn)
        line += '\r';
}

// Erases the items at positions, counting ordinals on the line as it was: an item and the byte after
// it go, so removing the last item leaves the separator that stood before it.
void eraseItems(std::string& line, const std::vector<int>& positions, std::ostream& log) {
    std::size_t count = sectionline::itemCount(line);
    std::vector<std::size_t> starts = sectionline::itemStarts(line);
    std::vector<bool> erase(starts.size(), false);
    for (int position : positions) {
        if (position >= 0 && static_cast<std::size_t>(position) < starts.size())
            erase[static_cast<std::size_t>(position)] = true;
    }
    logDots(log, 2 * static_cast<std::uint64_t>(count) * positions.size());
    std::string kept;
    kept.reserve(line.size());
    std::size_t from = 0;
    for (std::size_t k = 0; k < starts.size(); ++k) {
        if (!erase[k])
            continue;
        kept.append(line, from, starts[k] - from);
        from = std::min(line.size(), starts[k] + sectionline::kItemStride);
    }
    kept.append(line, from, std::string::npos);
    line.swap(kept);
}

} // namespace

std::vector<int> distinctPositions(const std::vector<int>& positions) {
    std::vector<int> distinct;
    std::unordered_set<int> seen;
    for (int position : positions) {
        if (seen.insert(position).second)
            distinct.push_back(position);
    }
    return distinct;
}

std::uint64_t addPass(std::istream& in, std::ostream& out, const std::string& folder,
                      const std::vector<std::string>& ids, const std::vector<std::string>& trailer,
                      std::ostream& log) {
    ItemLineFinder finder(folder);
    bool endedWithFeed = true;
    std::uint64_t lines = copyLines(
        in, out,
        [&](std::string& line) {
            if (finder.isTarget(line))
                appendIds(line, ids, log);
        },
        endedWithFeed);
    // The trailer stands for lines appended to the tree before this pass, after a line feed that a
    // last line without one gets first; so the phone's pass then always reads the empty last line.
    if (endedWithFeed || !trailer.empty())
        ++lines;
    std::vector<std::string> section;
    if (!finder.found())
        section = {sectionline::headerLine(folder), sectionline::itemLine(ids)};
    // A folder with no header at all gets its section after the trailer, as it would after lines
    // already in the file. A folder whose header has no item line gets it before: the trailer's
    // empty item line would otherwise be the first item line after that header.
    std::vector<std::string> tail = finder.headerSeen() ? section : trailer;
    const std::vector<std::string>& rest = finder.headerSeen() ? trailer : section;
    tail.insert(tail.end(), rest.begin(), rest.end());
    for (const std::string& line : tail)
        writeLine(out, line);
    return lines + tail.size();
}

std::uint64_t removePass(std::istream& in, std::ostream& out, const std::string& folder,
                         const std::vector<int>& positions, std::ostream& log) {
    std::vector<int> distinct = distinctPositions(positions);
    ItemLineFinder finder(folder);
    return streamLines(in, out, [&](std::string& line) {
        if (finder.isTarget(line))
            eraseItems(line, distinct, log);
    });
}

std::uint64_t repairPass(std::istream& in, std::ostream& out, const TreeEdits& edits) {
    static std::ostream quiet(nullptr); // a repair prints its own lines, not the dots of each edit
    ItemLineWalk walk;
    bool intoHasLine = false;
    bool endedWithFeed = true;
    std::uint64_t lines = copyLines(
        in, out,
        [&](std::string& line) {
            std::vector<int> erase;
            bool appendHere = false;
            for (const std::string& folder : walk.take(line, sectionline::classify(line))) {
                auto found = edits.removals.find(folder);
                if (found != edits.removals.end())
                    erase.insert(erase.end(), found->second.begin(), found->second.end());
                appendHere = appendHere || folder == edits.into;
            }
            if (!erase.empty())
                eraseItems(line, distinctPositions(erase), quiet);
            if (appendHere && !edits.appended.empty())
                appendIds(line, edits.appended, quiet);
            intoHasLine = intoHasLine || appendHere;
        },
        endedWithFeed);
    if (endedWithFeed)
        ++lines;
    std::vector<std::pair<std::string, std::vector<std::string>>> sections = edits.sections;
    if (!intoHasLine && !edits.appended.empty() && !edits.into.empty()) {
        auto own = std::find_if(sections.begin(), sections.end(),
                                [&edits](const auto& section) { return section.first == edits.into; });
        if (own == sections.end())
            sections.push_back({edits.into, edits.appended});
        else
            own->second.insert(own->second.end(), edits.appended.begin(), edits.appended.end());
    }
    for (const auto& [folder, ids] : sections) {
        writeLine(out, sectionline::headerLine(folder));
        writeLine(out, sectionline::itemLine(ids));
        lines += 2;
    }
    return lines;
}
