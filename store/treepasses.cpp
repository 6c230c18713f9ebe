#include "treepasses.h"

#include "sectionline.h"
#include "storelog.h"

#include <istream>
#include <ostream>
#include <unordered_set>

namespace {

using sectionline::Kind;

enum class State { Before, Inside, Done };

void writeLine(std::ostream& out, const std::string& line) {
    if (line.empty())
        return;
    out.write(line.data(), static_cast<std::streamsize>(line.size()));
    out.put('\n');
}

// Copies in to out through edit (which may change a line) and counts the lines as the phone's pass
// does: when the file ends with a line feed, its final read yields one more, empty, line.
template <typename Edit> std::uint64_t streamLines(std::istream& in, std::ostream& out, Edit edit) {
    std::uint64_t lines = 0;
    bool endedWithFeed = true;
    std::string line;
    while (std::getline(in, line)) {
        ++lines;
        endedWithFeed = !in.eof();
        edit(line);
        writeLine(out, line);
    }
    return endedWithFeed ? lines + 1 : lines;
}

// Tracks which line is folder's item line: the first item line after its header. Later headers of
// the same folder do not start a second one, so a writer changes the line that the reader shows.
class ItemLineFinder {
public:
    explicit ItemLineFinder(const std::string& folder) : folder_(folder) {}
    bool isTarget(const std::string& line) {
        if (state_ == State::Done)
            return false;
        Kind kind = sectionline::classify(line);
        if (kind == Kind::Header && sectionline::headerId(line) == folder_)
            state_ = State::Inside;
        if (kind != Kind::Items || state_ != State::Inside)
            return false;
        state_ = State::Done;
        return true;
    }
    bool found() const { return state_ == State::Done; }

private:
    const std::string& folder_;
    State state_ = State::Before;
};

void appendIds(std::string& line, const std::vector<std::string>& ids, std::ostream& log) {
    // A carriage return stays the last byte, or it would end up inside the first new identifier.
    bool carriageReturn = !line.empty() && line.back() == '\r';
    if (carriageReturn)
        line.pop_back();
    // Items start at byte 8 whatever the line holds before that; a line too short for its prefix
    // would hide what is added.
    static const std::string prefixTail = " = ";
    if (line.size() < sectionline::kItemsOffset)
        line += prefixTail.substr(line.size() - 5);
    if (line.size() > sectionline::kItemsOffset + sectionline::kIdLength - 1 &&
        line.back() != sectionline::kSeparator)
        line += sectionline::kSeparator;
    for (std::size_t i = 0; i < ids.size(); ++i) {
        if (i > 0)
            line += sectionline::kSeparator;
        line += ids[i];
        log << "..";
    }
    if (carriageReturn)
        line += '\r';
}

std::string joined(const std::vector<std::string>& ids) {
    std::string text;
    for (std::size_t i = 0; i < ids.size(); ++i) {
        if (i > 0)
            text += sectionline::kSeparator;
        text += ids[i];
    }
    return text;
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
    std::uint64_t lines = streamLines(in, out, [&](std::string& line) {
        if (finder.isTarget(line))
            appendIds(line, ids, log);
    });
    std::vector<std::string> tail;
    if (!finder.found()) {
        tail.push_back("[" + folder + "]");
        tail.push_back("Items = " + joined(ids));
    }
    tail.insert(tail.end(), trailer.begin(), trailer.end());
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
