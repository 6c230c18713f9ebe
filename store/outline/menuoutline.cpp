#include "menuoutline.h"

#include "exportbuffer.h"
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
#include <array>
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

// The 16 hexadecimal digits of a digest, in digits: a byte's two digits at a time, from a table, as
// an outline names half a million digests.
std::string_view digestText(std::uint64_t digest, char (&digits)[16]) {
    static constexpr auto kPairs = [] {
        std::array<char, 512> pairs{};
        for (std::size_t byte = 0; byte < 256; ++byte) {
            pairs[2 * byte] = "0123456789abcdef"[byte >> 4];
            pairs[2 * byte + 1] = "0123456789abcdef"[byte & 0xF];
        }
        return pairs;
    }();
    for (std::size_t i = 0; i < 8; ++i) {
        std::size_t byte = (digest >> (56 - 8 * i)) & 0xFF;
        digits[2 * i] = kPairs[2 * byte];
        digits[2 * i + 1] = kPairs[2 * byte + 1];
    }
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
    if (k == TreeSnapshot::npos || digest.size() != kDigestLength)
        return k == TreeSnapshot::npos && digest == kNoLine;
    // Read back rather than written out: an outline names half a million of them.
    std::uint64_t value = 0;
    return digestValue(digest, value) && value == tree.lineDigest(k);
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
        line.label = outline.kept.keep(labelOf(shown(records.of(step.id)), step.again));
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

// What the writer knows of an identifier's label once it has met it, two bytes an identifier: the
// columns of its name as shown and its folder mark (not kShownAbove, which a step adds), saturated
// far past any column the identifiers stand in, and whether the name is shown as its bytes are.
class LabelWidths {
public:
    explicit LabelWidths(std::size_t ids) : widths_(ids, 0) {}

    // The label's columns, without kShownAbove, of the item of step (records: its record); label is
    // room for a label to be made.
    std::size_t columnsOf(const outlinewalk::Step& step, ItemRecords& records, std::string& label) {
        std::uint16_t& width = widths_[step.id];
        if (!(width & kKnown))
            width = measured(step, records, label);
        return width & kColumns;
    }
    // Whether the item of step, met before (columnsOf), has its name shown as its bytes are.
    bool shownAsItIs(const outlinewalk::Step& step) const { return widths_[step.id] & kAsItIs; }
    // The columns of a label with its marks.
    static std::size_t withMarks(std::size_t columns, const outlinewalk::Step& step) {
        return columns + (step.again ? MenuOutline::kShownAbove.size() : 0);
    }

private:
    static constexpr std::uint16_t kKnown = 0x8000;
    static constexpr std::uint16_t kAsItIs = 0x4000;
    static constexpr std::uint16_t kColumns = 0x3FFF;
    static_assert(kColumns > kWidestAligned + 2, "a saturated width still pushes its identifier along");

    static std::uint16_t measured(const outlinewalk::Step& step, ItemRecords& records, std::string& label) {
        const std::optional<RegistryView> record = records.of(step.id);
        const std::size_t mark = step.folder ? MenuOutline::kFolderMark.size() : 0;
        std::size_t columns;
        std::uint16_t flags = kKnown;
        if (record && MenuOutline::shownAsItIs(record->name)) {
            columns = record->name.size() + mark;
            flags |= kAsItIs;
        } else {
            label = record ? MenuOutline::shownName(record->name) : noDataName;
            columns = ::columnsOf(label) + mark;
        }
        return static_cast<std::uint16_t>(flags | std::min<std::size_t>(columns, kColumns));
    }

    std::vector<std::uint16_t> widths_;
};

// Copies bytes to at and returns the place after them. An empty view (no marks, an empty name) may
// point nowhere, which memcpy must not be given.
char* copied(char* at, std::string_view bytes) {
    if (!bytes.empty())
        std::memcpy(at, bytes.data(), bytes.size());
    return at + bytes.size();
}

// Appends an entry's line to text: its indent, its label (name, then marks) width columns wide with
// the indent, then its identifier (36 bytes) at column, two blanks after the label at least.
void appendEntry(ExportBuffer& text, std::size_t indent, std::string_view name, std::string_view marks,
                 std::size_t width, std::size_t column, std::string_view id) {
    static constexpr char kBlanks[ExportBuffer::kSlack] = {
        ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ',
        ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ',
        ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ',
        ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' '};
    const std::size_t gap = width + 2 <= column ? column - width : 2;
    const std::size_t size = indent + name.size() + marks.size() + gap + id.size() + 3;
    if (indent > sizeof kBlanks || gap > sizeof kBlanks || size > ExportBuffer::kMostRoom) {
        // A line too long to be put together in place: a name of thousands of bytes, or a folder
        // dozens of levels down.
        text.blanks(indent);
        text += name;
        text += marks;
        text.blanks(gap);
        text += kIdOpen;
        text += id;
        text += kIdClose;
        text += '\n';
        return;
    }
    // The blanks are copied a whole run at a time, the next piece writing over what is too many.
    char* at = text.room();
    std::memcpy(at, kBlanks, sizeof kBlanks);
    at += indent;
    at = copied(at, name);
    at = copied(at, marks);
    std::memcpy(at, kBlanks, sizeof kBlanks);
    at += gap;
    *at++ = kIdOpen;
    at = copied(at, id);
    *at++ = kIdClose;
    *at = '\n';
    text.wrote(size);
}

// Appends the line of step to text, its identifier at column; label is room for its label.
void appendStep(ExportBuffer& text, const TreeSnapshot& tree, ItemRecords& records, LabelWidths& widths,
                const outlinewalk::Step& step, std::size_t column, std::string& label) {
    const std::size_t indent = kIndent * (step.depth - 1);
    const std::size_t columns = widths.columnsOf(step, records, label);
    const std::string_view marks = marksOf(step);
    std::string_view name;
    if (widths.shownAsItIs(step)) {
        name = records.of(step.id)->name;
    } else {
        const std::optional<RegistryView> record = records.of(step.id);
        label = record ? MenuOutline::shownName(record->name) : noDataName;
        name = label;
    }
    appendEntry(text, indent, name, marks, indent + LabelWidths::withMarks(columns, step), column,
                tree.idText(step.id));
}

// Appends a source's line: the folder's identifier and the digest of the item line it read.
void appendSource(ExportBuffer& text, std::string_view folder, std::size_t k, const TreeSnapshot& tree) {
    char digits[16];
    std::string_view digest = k == TreeSnapshot::npos ? kNoLine : digestText(tree.lineDigest(k), digits);
    const std::size_t size = kSourcePrefix.size() + folder.size() + 1 + digest.size() + 1;
    char* at = text.room();
    at = copied(at, kSourcePrefix);
    at = copied(at, folder);
    *at++ = ' ';
    at = copied(at, digest);
    *at = '\n';
    text.wrote(size);
}

} // namespace

void MenuOutline::writeOf(const TreeSnapshot& tree, const MenuCatalogues& catalogues, std::ostream& out) {
    // Two walks, so that no line is held: the first finds the identifiers' column (it ends as soon as
    // a label is wide enough to settle it), the second writes. Each identifier's label is measured
    // once, however often it stands in the menu.
    ItemRecords records(tree, catalogues);
    records.lookUpAll();
    LabelWidths widths(tree.idCount());
    std::string label;
    std::size_t widest = 0;
    outlinewalk::walk(tree, records, [&](const outlinewalk::Step& step) {
        std::size_t columns = widths.columnsOf(step, records, label);
        widest = std::max(widest, kIndent * (step.depth - 1) + LabelWidths::withMarks(columns, step));
        return widest < kWidestAligned;
    });
    std::size_t column = idColumn(widest);
    ExportBuffer text(out);
    text += kHelp;
    // The sources by their identifier number, four bytes each, root first; a root that no line names
    // and no header has reads no line ("none"). Each folder is opened once: room for them all is
    // taken at once, and only what is written costs memory.
    constexpr std::uint32_t kUnkept = static_cast<std::uint32_t>(-1);
    std::vector<std::uint32_t> sources;
    sources.reserve(tree.idCount() + 1);
    std::size_t root = tree.idNumber(rootFolder);
    sources.push_back(root == TreeSnapshot::npos ? kUnkept : static_cast<std::uint32_t>(root));
    outlinewalk::walk(tree, records, [&](const outlinewalk::Step& step) {
        appendStep(text, tree, records, widths, step, column, label);
        if (step.folder && !step.again)
            sources.push_back(static_cast<std::uint32_t>(step.id));
        return true;
    });
    text += kSourcesHelp;
    for (std::uint32_t id : sources) {
        std::size_t folder = id == kUnkept ? TreeSnapshot::npos : tree.folderOfId(id);
        std::size_t k = folder == TreeSnapshot::npos ? TreeSnapshot::npos : tree.lineOfNumber(folder);
        appendSource(text, id == kUnkept ? std::string_view(rootFolder) : tree.idText(id), k, tree);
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
