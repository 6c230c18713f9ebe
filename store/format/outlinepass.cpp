/*
 * Copies a tree line by line and puts the edits in on the way: rewritten lines, a line after a
 * folder's first header, and whole new sections. take must see the lines in their order, as the
 * walk and the counts build on those before, and finish comes once after the last.
 */
#include "outlinepass.h"

#include "itemlinewalk.h"
#include "sectionline.h"

#include <istream>
#include <ostream>
#include <unordered_set>

namespace {

class OutlineWriter {
public:
    OutlineWriter(std::ostream& out, const OutlineEdits& edits) : out_(out), edits_(edits) {}

    void take(std::string& line) {
        ++read_;
        sectionline::Kind kind = sectionline::classify(line);
        // Asked before this line is written, so the new sections stand ahead of the header. With
        // itemLineCount 3 they go in before the first header after the third item line.
        if (kind == sectionline::Kind::Header && itemLinesSeen_ == edits_.itemLineCount)
            writeSections();
        const std::vector<std::string>& readers = walk_.take(line, kind);
        if (kind == sectionline::Kind::Items)
            ++itemLinesSeen_;
        // Folders that share a line are answered by the first of them: a rewrite filed under
        // another is not found.
        if (!readers.empty()) {
            auto rewritten = edits_.lines.find(readers.front());
            if (rewritten != edits_.lines.end())
                line = rewritten->second;
        }
        write(line);
        if (kind == sectionline::Kind::Header) {
            std::string folder(sectionline::headerId(line));
            auto own = edits_.afterHeader.find(folder);
            // A folder enters headed_ only when it has a line to add, and its later headers add
            // none.
            if (own != edits_.afterHeader.end() && headed_.insert(folder).second) {
                write(own->second);
                ++added_;
            }
        }
    }

    std::uint64_t finish(bool endedWithFeed) {
        writeSections();
        // Counts one more than the line feeds read, plus the lines added: "a\nb\n" gives 2 + 1,
        // "a\nb" gives 2.
        return read_ + (endedWithFeed ? 1 : 0) + added_;
    }

private:
    void write(const std::string& line) {
        if (line.empty())
            return;
        out_.write(line.data(), static_cast<std::streamsize>(line.size()));
        out_.put('\n');
    }

    void writeSections() {
        if (sectionsWritten_)
            return;
        sectionsWritten_ = true;
        for (const std::string& line : edits_.sections)
            write(line);
        added_ += edits_.sections.size();
    }

    std::ostream& out_;
    const OutlineEdits& edits_;
    ItemLineWalk walk_;
    std::unordered_set<std::string> headed_;
    std::size_t itemLinesSeen_ = 0;
    bool sectionsWritten_ = false;
    std::uint64_t read_ = 0;
    std::uint64_t added_ = 0;
};

} // namespace

std::uint64_t outlinePass(std::istream& in, std::ostream& out, const OutlineEdits& edits) {
    OutlineWriter writer(out, edits);
    bool endedWithFeed = true;
    std::string line;
    while (std::getline(in, line)) {
        endedWithFeed = !in.eof();
        writer.take(line);
    }
    return writer.finish(endedWithFeed);
}
