#include "treepasses.h"

#include "blocklinereader.h"
#include "durable/storelog.h"
#include "itemline.h"
#include "itemlinewalk.h"
#include "sectionline.h"

#include <algorithm>
#include <cstring>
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

// The lines from the first header after the tree's last item line on, held back while a pass copies
// the tree, so that the sections a pass adds at the end can go in front of them: a header there that
// still waits for its item line would take an added item line for its own. Only headers of other folders
// than those the pass adds to move the added lines up; with none, they follow the held lines, as they
// always have. In a tree that ends with an item line nothing is held. Every writer that adds sections
// places them through this, so each folder reads the item line it was given.
class TrailingRun {
public:
    // Writes line, or holds it back. A header that a repair gives an item line of its own comes as one
    // piece of two lines; what it ends with counts, as that item line answers the headers before it.
    void take(std::ostream& out, const std::string& line) {
        // memrchr, not rfind: it looks at many bytes a step, and nearly every line has no line feed.
        const void* feed = memrchr(line.data(), '\n', line.size());
        std::size_t last =
            feed ? static_cast<std::size_t>(static_cast<const char*>(feed) - line.data()) + 1 : 0;
        sectionline::Kind kind = sectionline::classify(std::string_view(line).substr(last));
        if (kind == sectionline::Kind::Items) {
            release(out);
            writeLine(out, line);
        } else if (kind == sectionline::Kind::Header || holding_) {
            holding_ = true;
            // Held as written, so releasing them is one write and holding them makes nothing anew.
            if (!line.empty())
                held_.append(line).push_back('\n');
        } else {
            writeLine(out, line);
        }
    }

    // Ends the tree with added and the held lines, added first when a header of a folder other than
    // those in addedTo is held.
    void finish(std::ostream& out, const std::vector<std::string>& added,
                const std::vector<std::string>& addedTo) {
        if (!othersHeaded(addedTo))
            release(out);
        for (const std::string& line : added)
            writeLine(out, line);
        release(out);
    }

private:
    bool othersHeaded(const std::vector<std::string>& addedTo) const {
        std::string_view held = held_;
        while (!held.empty()) {
            std::size_t feed = held.find('\n');
            std::string_view line = held.substr(0, feed);
            held.remove_prefix(feed + 1);
            if (sectionline::classify(line) != sectionline::Kind::Header)
                continue;
            std::string_view id = sectionline::headerId(line);
            if (std::find(addedTo.begin(), addedTo.end(), id) == addedTo.end())
                return true;
        }
        return false;
    }

    void release(std::ostream& out) {
        out.write(held_.data(), static_cast<std::streamsize>(held_.size()));
        held_.clear();
        holding_ = false;
    }

    std::string held_;     // the held lines, each with its line feed; empty ones left out
    bool holding_ = false; // whether a header was held since the last item line
};

// Copies in to out through edit (which may change a line); returns the number of lines read and sets
// endedWithFeed when the input ends with a line feed (or is empty), where the phone's pass reads one
// more, empty, line. A pass that adds lines at the end passes run, and finishes it with them.
template <typename Edit>
std::uint64_t copyLines(std::istream& in, std::ostream& out, Edit edit, bool& endedWithFeed,
                        TrailingRun* run = nullptr) {
    std::uint64_t lines = 0;
    // Read in large blocks; each line is copied into the one string an edit may change, which keeps
    // its room from line to line.
    BlockLineReader reader(*in.rdbuf());
    std::string_view read;
    std::string line;
    while (reader.next(read)) {
        ++lines;
        line.assign(read);
        edit(line);
        if (run)
            run->take(out, line);
        else
            writeLine(out, line);
    }
    endedWithFeed = !reader.endedWithoutFeed();
    return lines;
}

// The same, counting the lines as the phone's pass does.
template <typename Edit>
std::uint64_t streamLines(std::istream& in, std::ostream& out, Edit edit, TrailingRun* run = nullptr) {
    bool endedWithFeed = true;
    std::uint64_t lines = copyLines(in, out, edit, endedWithFeed, run);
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

// Erases the items at positions (distinct) from line, counting ordinals on the line as it was.
void eraseItems(std::string& line, const std::vector<int>& positions, std::ostream& log) {
    ItemLine items(std::move(line));
    logDots(log, 2 * static_cast<std::uint64_t>(items.countedItems()) * positions.size());
    items.erase(positions);
    line = items.text();
}

// Appends ids to line; false, with line unchanged, when the line takes no items.
bool appendIds(std::string& line, const std::vector<std::string>& ids, std::ostream& log) {
    ItemLine items(line);
    if (!items.append(ids))
        return false;
    logDots(log, 2 * ids.size());
    line = items.text();
    return true;
}

// Rewrites the pieces of line that rewrites name, by their positions on the line as it was; false, and
// why, when one of them cannot be made.
bool rewritePieces(std::string& line, const std::vector<std::pair<int, std::string>>& rewrites,
                   std::string& why) {
    ItemLine items(line);
    for (const auto& [position, text] : rewrites) {
        if (position < 0 || !items.replace(static_cast<std::size_t>(position), text)) {
            why = "cannot have its item " + std::to_string(position) + " written as " + text;
            return false;
        }
    }
    line = items.text();
    return true;
}

// A folder's own item line holding ids, to follow its header; a header of a CRLF file gets one that
// ends the same way.
std::string ownItemLine(const std::string& header, const std::vector<std::string>& ids) {
    std::string line = sectionline::itemLine(ids);
    if (!header.empty() && header.back() == '\r')
        line += '\r';
    return line;
}

// Where repairPass puts the items appended to into when into reads no item line (intoHasLine false):
// in a section at the end, into's own when it gets one anyway. The index of that one in edits.sections,
// edits.sections.size() for a section of its own, npos when the items need none.
std::size_t intoSectionAt(const TreeEdits& edits, bool intoHasLine) {
    if (intoHasLine || edits.appended.empty() || edits.into.empty())
        return std::string::npos;
    auto own = std::find_if(edits.sections.begin(), edits.sections.end(),
                            [&edits](const auto& section) { return section.first == edits.into; });
    return static_cast<std::size_t>(own - edits.sections.begin());
}

PassRefusal noValue(const std::string& folder) {
    return {folder, "has an item line with no \"=\" after \"Items\", which the phone reads no item from"};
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
                      std::ostream& log, PassRefusal& refusal) {
    ItemLineFinder finder(folder);
    TrailingRun run;
    bool endedWithFeed = true;
    std::uint64_t lines = copyLines(
        in, out,
        [&](std::string& line) {
            if (finder.isTarget(line) && !appendIds(line, ids, log))
                refusal = noValue(folder);
        },
        endedWithFeed, &run);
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
    run.finish(out, tail, {folder});
    return lines + tail.size();
}

std::uint64_t insertPass(std::istream& in, std::ostream& out, const std::string& folder,
                         const std::vector<std::string>& ids, std::size_t position, std::ostream& log,
                         PassRefusal& refusal) {
    ItemLineFinder finder(folder);
    TrailingRun run;
    std::uint64_t lines = streamLines(
        in, out,
        [&](std::string& line) {
            if (!finder.isTarget(line))
                return;
            ItemLine items(line);
            if (!items.takesItems()) {
                refusal = noValue(folder);
            } else if (!items.insert(position, ids)) {
                std::size_t size = items.size();
                refusal = {folder, "has no position " + std::to_string(position) + " (it holds " +
                                       std::to_string(size) + (size == 1 ? " item)" : " items)")};
            } else {
                logDots(log, 2 * ids.size());
                line = items.text();
            }
        },
        &run);
    if (finder.found()) {
        run.finish(out, {}, {folder});
        return lines;
    }
    if (position != 0) {
        refusal = {folder, "has no position " + std::to_string(position) + " (it holds no item)"};
        return lines;
    }
    run.finish(out, {sectionline::headerLine(folder), sectionline::itemLine(ids)}, {folder});
    return lines + 2;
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

std::uint64_t repairPass(std::istream& in, std::ostream& out, const TreeEdits& edits, PassRefusal& refusal) {
    static std::ostream quiet(nullptr); // a repair prints its own lines, not the dots of each edit
    ItemLineWalk walk;
    bool intoHasLine = edits.ownLines.count(edits.into) > 0;
    std::unordered_set<std::string> ownLinesWritten;
    TrailingRun run;
    bool endedWithFeed = true;
    std::uint64_t lines = copyLines(
        in, out,
        [&](std::string& line) {
            sectionline::Kind kind = sectionline::classify(line);
            if (kind == sectionline::Kind::Header) {
                walk.take(line, kind);
                std::string folder(sectionline::headerId(line));
                auto own = edits.ownLines.find(folder);
                if (own != edits.ownLines.end() && ownLinesWritten.insert(folder).second)
                    line += "\n" + ownItemLine(line, own->second);
                return;
            }
            std::vector<int> erase;
            bool appendHere = false;
            for (const std::string& folder : walk.take(line, kind)) {
                if (edits.ownLines.count(folder) > 0)
                    continue;
                // Rewrites keep the number of pieces, so the positions of the removals still hold.
                auto rewrites = edits.rewrites.find(folder);
                std::string why;
                if (rewrites != edits.rewrites.end() && !rewritePieces(line, rewrites->second, why))
                    refusal = {folder, why};
                auto found = edits.removals.find(folder);
                if (found != edits.removals.end())
                    erase.insert(erase.end(), found->second.begin(), found->second.end());
                appendHere = appendHere || folder == edits.into;
            }
            if (!erase.empty())
                eraseItems(line, distinctPositions(erase), quiet);
            if (appendHere && !edits.appended.empty() && !appendIds(line, edits.appended, quiet))
                refusal = noValue(edits.into);
            intoHasLine = intoHasLine || appendHere;
        },
        endedWithFeed, &run);
    if (endedWithFeed)
        ++lines;
    lines += ownLinesWritten.size();
    std::vector<std::pair<std::string, std::vector<std::string>>> sections = edits.sections;
    std::size_t intoAt = intoSectionAt(edits, intoHasLine);
    if (intoAt == sections.size())
        sections.push_back({edits.into, edits.appended});
    else if (intoAt != std::string::npos)
        sections[intoAt].second.insert(sections[intoAt].second.end(), edits.appended.begin(),
                                       edits.appended.end());
    std::vector<std::string> added;
    std::vector<std::string> addedTo;
    for (const auto& [folder, ids] : sections) {
        added.push_back(sectionline::headerLine(folder));
        added.push_back(sectionline::itemLine(ids));
        addedTo.push_back(folder);
    }
    run.finish(out, added, addedTo);
    return lines + added.size();
}

std::uint64_t repairPassLines(const TreeEdits& edits) {
    // The phone's pass reads one line more than the tree has line feeds: the last one without a feed,
    // or the empty read after the last feed. Each own line follows a header the tree has, as its
    // folder's section came from it; each added section is a header and an item line.
    const bool intoHasLine = edits.intoReadsLine || edits.ownLines.count(edits.into) > 0;
    const std::size_t sections =
        edits.sections.size() + (intoSectionAt(edits, intoHasLine) == edits.sections.size() ? 1 : 0);
    return edits.treeLineFeeds + 1 + edits.ownLines.size() + 2 * sections;
}
