#include "menuoutline.h"

#include "format/identifier.h"
#include "format/itemline.h"
#include "format/menucatalogues.h"
#include "format/printableascii.h"
#include "format/treesnapshot.h"
#include "namedecoding.h"
#include "outlineform.h"
#include "outlinereader.h"
#include "outlinewalk.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <istream>
#include <memory>
#include <ostream>

namespace {

using namespace outlineform;

// Identifiers stand in one column after names up to this wide; a wider name pushes its own along.
constexpr std::size_t kWidestAligned = 44;

constexpr std::string_view kHelp =
    "# The menu as an outline: one entry a line, two blanks more indent inside each folder.\n"
    "#   Reorder lines to reorder a folder. Indent a line under another folder to move it there.\n"
    "#   Delete a line to take the entry out of its folder. Add a line with a known identifier\n"
    "#   (\"Weather  <07fbd5c6-...>\", or the identifier alone; velmora-cli apps lists them) to put\n"
    "#   that entry there. A name and \"/\" alone on a line make a new folder.\n"
    "# Names are for reading: renaming is not offered. Leave each <identifier> as it is. A folder met\n"
    "# twice has its entries listed once; elsewhere it says (shown above). Lines that begin with \"#\"\n"
    "# are comments.\n";
constexpr std::string_view kSourcesHelp =
    "# What this outline was made from, so that import can tell whether the menu changed meanwhile:\n";

std::string hexByte(unsigned char c) {
    char escaped[5];
    std::snprintf(escaped, sizeof escaped, "\\x%02x", c);
    return escaped;
}

// Columns a terminal gives a code point: two for the wide scripts (CJK, Hangul, full-width forms),
// none for combining marks, one for the rest.
std::size_t columnsOf(char32_t c) {
    if (c < 0x300)
        return 1;
    if (c <= 0x36F)
        return 0;
    const std::pair<char32_t, char32_t> wide[] = {{0x1100, 0x115F}, {0x2E80, 0x303E}, {0x3041, 0x33FF},
                                                  {0x3400, 0x4DBF}, {0x4E00, 0x9FFF}, {0xA000, 0xA4CF},
                                                  {0xAC00, 0xD7A3}, {0xF900, 0xFAFF}, {0xFE30, 0xFE4F},
                                                  {0xFF00, 0xFF60}, {0xFFE0, 0xFFE6}, {0x20000, 0x3FFFD}};
    for (const auto& [first, last] : wide) {
        if (c >= first && c <= last)
            return 2;
    }
    return 1;
}

// The columns of UTF-8 text (as shownName gives it, so well formed).
std::size_t columnsOf(std::string_view text) {
    std::size_t columns = 0;
    for (std::size_t i = 0; i < text.size();) {
        auto lead = static_cast<unsigned char>(text[i]);
        if (lead < 0x80) {
            ++columns;
            ++i;
            continue;
        }
        std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        auto c = static_cast<char32_t>(length == 1 ? lead : lead & (0x7F >> length));
        for (std::size_t k = 1; k < length && i + k < text.size(); ++k)
            c = (c << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
        columns += columnsOf(c);
        i += length;
    }
    return columns;
}

// The 16 hexadecimal digits of a digest, in digits.
std::string_view digestText(std::uint64_t digest, char (&digits)[16]) {
    for (std::size_t i = sizeof digits; i-- > 0; digest >>= 4)
        digits[i] = "0123456789abcdef"[digest & 0xF];
    return {digits, sizeof digits};
}

} // namespace

MenuOutline::Shown MenuOutline::shown(const MenuCatalogues& catalogues, std::string_view id) {
    return shown(catalogues.namedView(id));
}

MenuOutline::Shown MenuOutline::shown(const std::optional<RegistryView>& record) {
    Shown entry;
    if (record) {
        entry.name = shownName(record->name);
        entry.known = true;
        entry.folder = record->isFolder();
    } else {
        entry.name = noDataName;
    }
    return entry;
}

bool MenuOutline::shownAsItIs(std::string_view bytes) {
    if (bytes.empty() || bytes.front() == ' ' || bytes.front() == kComment || bytes.back() == ' ')
        return false;
    return isPrintableAscii(bytes);
}

std::string MenuOutline::shownName(std::string_view bytes) {
    // Most names are printable ASCII with nothing to escape: they are shown as they are.
    if (shownAsItIs(bytes))
        return std::string(bytes);
    std::string text;
    for (char byte : namedecoding::toUtf8(bytes)) {
        auto c = static_cast<unsigned char>(byte);
        if (c < 0x20 || c == 0x7f)
            text += hexByte(c);
        else
            text += byte;
    }
    // Blanks at either end would be read as indent or trailing space, a "#" in front as a comment.
    if (!text.empty() && (text.front() == ' ' || text.front() == kComment))
        text.replace(0, 1, hexByte(static_cast<unsigned char>(text.front())));
    if (!text.empty() && text.back() == ' ')
        text.replace(text.size() - 1, 1, hexByte(' '));
    return text;
}

std::string MenuOutline::labelOf(const Shown& entry, bool shownAbove) {
    std::string label = entry.name;
    if (entry.folder)
        label += kFolderMark;
    if (entry.folder && shownAbove)
        label += kShownAbove;
    return label;
}

std::string MenuOutline::digest(const TreeSnapshot& tree, std::string_view folder) {
    return digestOfLine(tree, tree.lineOf(folder));
}

std::string MenuOutline::digestOfLine(const TreeSnapshot& tree, std::size_t k) {
    if (k == TreeSnapshot::npos)
        return std::string(kNoLine);
    char digits[16];
    return std::string(digestText(tree.lineDigest(k), digits));
}

bool MenuOutline::digestOfLineIs(const TreeSnapshot& tree, std::size_t k, std::string_view digest) {
    if (k == TreeSnapshot::npos || digest.size() != 16)
        return k == TreeSnapshot::npos && digest == kNoLine;
    // Read back rather than written out: an outline names half a million of them.
    std::uint64_t value = 0;
    for (char c : digest) {
        if (c >= '0' && c <= '9')
            value = value << 4 | static_cast<std::uint64_t>(c - '0');
        else if (c >= 'a' && c <= 'f')
            value = value << 4 | static_cast<std::uint64_t>(c - 'a' + 10);
        else
            return false;
    }
    return value == tree.lineDigest(k);
}

std::vector<std::string> MenuOutline::plainItems(const TreeSnapshot& tree, std::string_view folder) {
    std::vector<std::string> ids;
    std::size_t k = tree.lineOf(folder);
    if (k == TreeSnapshot::npos)
        return ids;
    std::vector<std::string_view> views;
    outlinewalk::plainItemsOf(tree, k, views);
    ids.assign(views.begin(), views.end());
    return ids;
}

MenuOutline MenuOutline::of(const TreeSnapshot& tree, const MenuCatalogues& catalogues) {
    MenuOutline outline;
    outline.hasSources = true;
    outline.addSource(rootFolder, digest(tree, rootFolder));
    ItemRecords records(tree, catalogues);
    outlinewalk::walk(tree, records, [&](const outlinewalk::Step& step) {
        Line line;
        line.depth = step.depth - 1;
        line.parent = step.parent;
        line.id = outline.kept.keep(tree.idText(step.id));
        line.label = outline.kept.keep(labelOf(shown(step.record), step.again));
        outline.lines.push_back(line);
        if (step.folder && !step.again)
            outline.addSource(line.id, digest(tree, line.id));
        return true;
    });
    return outline;
}

namespace {

// Where the identifiers stand, for lines whose indent and label take up to widest columns.
std::size_t idColumn(std::size_t widest) {
    return std::min(widest, kWidestAligned) + 2;
}

// Appends one line of the outline to text, with its line feed.
void appendLine(std::string& text, std::size_t depth, std::string_view label, const std::string_view* id,
                std::size_t column) {
    std::size_t indent = kIndent * depth;
    text.append(indent, ' ');
    text += label;
    if (!id) {
        text += MenuOutline::kFolderMark;
    } else {
        std::size_t width = indent + columnsOf(label);
        text.append(width + 2 <= column ? column - width : 2, ' ');
        text += kIdOpen;
        text += *id;
        text += kIdClose;
    }
    text += '\n';
}

void appendSource(std::string& text, std::string_view folder, std::string_view digest) {
    text += kSourcePrefix;
    text += folder;
    text += ' ';
    text += digest;
    text += '\n';
}

// Writes what text holds to out once it holds a good block, and empties it.
void flush(std::string& text, std::ostream& out, std::size_t atLeast) {
    if (text.size() < atLeast)
        return;
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
    text.clear();
}

constexpr std::size_t kBlock = 64 * 1024;

// The text of an outline being written, written out a block at a time: each line is put together in
// place, without a string's checks for every piece of it.
class OutlineText {
public:
    explicit OutlineText(std::ostream& out) : out_(out), room_(new char[kRoom]) {}

    OutlineText& operator+=(std::string_view bytes) {
        if (bytes.size() > kRoom - size_)
            return spill(bytes);
        if (bytes.empty())
            return *this; // an empty name's view may point nowhere, which memcpy must not be given
        std::memcpy(room_.get() + size_, bytes.data(), bytes.size());
        size_ += bytes.size();
        return *this;
    }
    OutlineText& operator+=(char byte) { return *this += std::string_view(&byte, 1); }
    // Ends an entry's line with id (canonical, 36 bytes) in its brackets: the bytes a million lines end
    // with, copied as a block of a size known here.
    void endEntry(std::string_view id) {
        constexpr std::size_t kIdWidth = 36;
        constexpr std::size_t kEnd = kIdWidth + 3;
        if (id.size() != kIdWidth || kRoom - size_ < kEnd) {
            *this += kIdOpen;
            *this += id;
            *this += kIdClose;
            *this += '\n';
            return;
        }
        char* at = room_.get() + size_;
        at[0] = kIdOpen;
        std::memcpy(at + 1, id.data(), kIdWidth);
        at[kIdWidth + 1] = kIdClose;
        at[kIdWidth + 2] = '\n';
        size_ += kEnd;
    }
    void blanks(std::size_t count) {
        static const std::string many(64, ' ');
        for (std::size_t n; count > 0; count -= n) {
            n = std::min(count, many.size());
            *this += std::string_view(many.data(), n);
        }
    }
    // Writes out what is held, once a block is (at the end of a line).
    void flush() {
        if (size_ >= kBlock)
            finish();
    }
    // Writes out what is held.
    void finish() {
        out_.write(room_.get(), static_cast<std::streamsize>(size_));
        size_ = 0;
    }

private:
    // Room for a block and a line beyond it, or a piece too long for what is left.
    static constexpr std::size_t kRoom = 2 * kBlock;
    OutlineText& spill(std::string_view bytes) {
        finish();
        if (bytes.size() > kRoom) {
            out_.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
            return *this;
        }
        return *this += bytes;
    }

    std::ostream& out_;
    std::unique_ptr<char[]> room_;
    std::size_t size_ = 0;
};

// What follows a folder's name on a written outline: kFolderMark, and kShownAbove when it was shown
// before.
std::string_view marksOf(const outlinewalk::Step& step) {
    constexpr std::string_view kMarkedAbove = "/ (shown above)";
    static_assert(kMarkedAbove.substr(0, MenuOutline::kFolderMark.size()) == MenuOutline::kFolderMark &&
                      kMarkedAbove.substr(MenuOutline::kFolderMark.size()) == MenuOutline::kShownAbove,
                  "a folder shown above: its mark, then the words");
    if (!step.folder)
        return {};
    return step.again ? kMarkedAbove : MenuOutline::kFolderMark;
}

bool isShownAsItIs(const outlinewalk::Step& step) {
    return step.record && MenuOutline::shownAsItIs(step.record->name);
}

// The label of step (labelOf) into label.
const std::string& labelOf(const outlinewalk::Step& step, std::string& label) {
    label = step.record ? MenuOutline::shownName(step.record->name) : noDataName;
    label += marksOf(step);
    return label;
}

// The columns of the label of step, without making it for a name shown as it is (ASCII, a column a
// byte); label is room for it otherwise.
std::size_t labelColumns(const outlinewalk::Step& step, std::string& label) {
    if (isShownAsItIs(step))
        return step.record->name.size() + marksOf(step).size();
    return columnsOf(labelOf(step, label));
}

// Appends the line of step to text, its identifier at column; label is room for its label.
void appendEntry(OutlineText& text, const TreeSnapshot& tree, const outlinewalk::Step& step,
                 std::size_t column, std::string& label) {
    std::size_t indent = kIndent * (step.depth - 1);
    std::size_t width = indent;
    text.blanks(indent);
    if (isShownAsItIs(step)) {
        std::string_view marks = marksOf(step);
        text += step.record->name;
        text += marks;
        width += step.record->name.size() + marks.size();
    } else {
        text += labelOf(step, label);
        width += columnsOf(label);
    }
    text.blanks(width + 2 <= column ? column - width : 2);
    text.endEntry(tree.idText(step.id));
    text.flush();
}

} // namespace

void MenuOutline::writeOf(const TreeSnapshot& tree, const MenuCatalogues& catalogues, std::ostream& out) {
    // Two walks, so that no line is held: the first finds the identifiers' column (it ends as soon as
    // a label is wide enough to settle it), the second writes.
    ItemRecords records(tree, catalogues);
    records.lookUpAll();
    std::string label;
    std::size_t widest = 0;
    outlinewalk::walk(tree, records, [&](const outlinewalk::Step& step) {
        widest = std::max(widest, kIndent * (step.depth - 1) + labelColumns(step, label));
        return widest < kWidestAligned;
    });
    std::size_t column = idColumn(widest);
    OutlineText text(out);
    text += kHelp;
    // The sources by their identifier number, four bytes each, root first; a root that no line names
    // and no header has reads no line ("none").
    constexpr std::uint32_t kUnkept = static_cast<std::uint32_t>(-1);
    std::vector<std::uint32_t> sources;
    std::size_t root = tree.idNumber(rootFolder);
    sources.push_back(root == TreeSnapshot::npos ? kUnkept : static_cast<std::uint32_t>(root));
    outlinewalk::walk(tree, records, [&](const outlinewalk::Step& step) {
        appendEntry(text, tree, step, column, label);
        if (step.folder && !step.again)
            sources.push_back(static_cast<std::uint32_t>(step.id));
        return true;
    });
    text += kSourcesHelp;
    char digits[16];
    for (std::uint32_t id : sources) {
        std::size_t folder = id == kUnkept ? TreeSnapshot::npos : tree.folderOfId(id);
        std::size_t k = folder == TreeSnapshot::npos ? TreeSnapshot::npos : tree.lineOfNumber(folder);
        text += kSourcePrefix;
        text += id == kUnkept ? std::string_view(rootFolder) : tree.idText(id);
        text += ' ';
        if (k == TreeSnapshot::npos)
            text += kNoLine;
        else
            text += digestText(tree.lineDigest(k), digits);
        text += '\n';
        text.flush();
    }
    text.finish();
}

void MenuOutline::write(std::ostream& out) const {
    std::size_t widest = 0;
    for (const Line& line : lines)
        widest = std::max(widest, kIndent * line.depth + columnsOf(line.label));
    std::size_t column = idColumn(widest);
    std::string text(kHelp);
    for (const Line& line : lines) {
        std::string_view id = line.id;
        appendLine(text, line.depth, line.label, line.kind == Line::Kind::NewFolder ? nullptr : &id, column);
        flush(text, out, kBlock);
    }
    text += kSourcesHelp;
    for (const Source& source : sources)
        appendSource(text, source.folder, source.digest);
    flush(text, out, 0);
}

namespace {

// Keeps each line and source read, its text kept in the outline.
class HeldLines : public OutlineVisitor {
public:
    explicit HeldLines(MenuOutline& outline) : outline_(outline) {}

    void line(const MenuOutline::Line& read) override {
        MenuOutline::Line line = read;
        line.parent = line.depth == 0 ? MenuOutline::npos : open_[line.depth - 1];
        line.id = outline_.kept.keep(read.id);
        line.label = outline_.kept.keep(read.label);
        open_.resize(line.depth);
        open_.push_back(outline_.lines.size());
        outline_.lines.push_back(line);
    }

    void source(std::string_view folder, std::string_view digest) override {
        outline_.addSource(folder, digest);
        outline_.hasSources = true;
    }

private:
    MenuOutline& outline_;
    std::vector<std::size_t> open_; // the line last kept at each depth, so far down as it goes
};

} // namespace

bool MenuOutline::read(std::istream& in, std::vector<std::string>& problems) {
    lines.clear();
    sources.clear();
    kept = KeptText();
    hasSources = false;
    HeldLines held(*this);
    return outlinereader::read(in, problems, held);
}
