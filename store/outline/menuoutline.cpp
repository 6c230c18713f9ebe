#include "menuoutline.h"

#include "format/identifier.h"
#include "format/itemline.h"
#include "format/menucatalogues.h"
#include "format/treesnapshot.h"
#include "namedecoding.h"
#include "outlinereader.h"
#include "outlinewalk.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <istream>
#include <ostream>

namespace {

constexpr std::size_t kIndent = 2; // blanks per level
constexpr char kComment = '#';
constexpr char kIdOpen = '<';
constexpr char kIdClose = '>';
constexpr std::string_view kSourcePrefix = "# made from ";
constexpr std::string_view kNoLine = "none";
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

// FNV-1a: a change of any byte changes it, which is all a digest of one line needs here.
std::uint64_t fnv1aValue(std::string_view bytes) {
    std::uint64_t hash = 0xcbf29ce484222325ull;
    for (char byte : bytes) {
        hash ^= static_cast<unsigned char>(byte);
        hash *= 0x100000001b3ull;
    }
    return hash;
}

std::string fnv1a(std::string_view bytes) {
    std::uint64_t hash = fnv1aValue(bytes);
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash));
    return text;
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
    return !bytes.empty() && bytes.front() != ' ' && bytes.front() != kComment && bytes.back() != ' ' &&
           std::all_of(bytes.begin(), bytes.end(), [](char byte) { return byte >= 0x20 && byte < 0x7f; });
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
    return k == TreeSnapshot::npos ? std::string(kNoLine) : fnv1a(tree.itemLine(k));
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
    return value == fnv1aValue(tree.itemLine(k));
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
    Shown entry; // of the item the walk is at: isFolder looks it up, visit uses it
    outlinewalk::walk(
        tree,
        [&](std::string_view id) {
            entry = shown(catalogues, id);
            return entry.folder;
        },
        [&](const outlinewalk::Step& step) {
            Line line;
            line.depth = step.depth - 1;
            line.parent = step.parent;
            line.id = outline.kept.keep(step.id);
            line.label = outline.kept.keep(labelOf(entry, step.again));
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

} // namespace

void MenuOutline::writeOf(const TreeSnapshot& tree, const MenuCatalogues& catalogues, std::ostream& out) {
    // Two walks, so that no line is held: the first finds the identifiers' column (it ends as soon as
    // a label is wide enough to settle it), the second writes.
    std::optional<RegistryView> record; // of the item the walk is at: isFolder looks it up, visit uses it
    auto isFolder = [&](std::string_view id) {
        record = catalogues.namedView(id);
        return record && record->isFolder();
    };
    std::string label;
    auto labelAt = [&](const outlinewalk::Step& step) {
        label = record ? shownName(record->name) : noDataName;
        if (step.folder)
            label += kFolderMark;
        if (step.folder && step.again)
            label += kShownAbove;
    };
    // The columns of the label labelAt makes, without making it for a name shown as it is (ASCII, a
    // column a byte).
    auto columnsAt = [&](const outlinewalk::Step& step) {
        if (!record || !shownAsItIs(record->name)) {
            labelAt(step);
            return columnsOf(label);
        }
        return record->name.size() + (step.folder ? kFolderMark.size() : 0) +
               (step.folder && step.again ? kShownAbove.size() : 0);
    };
    std::size_t widest = 0;
    outlinewalk::walk(tree, isFolder, [&](const outlinewalk::Step& step) {
        widest = std::max(widest, kIndent * (step.depth - 1) + columnsAt(step));
        return widest < kWidestAligned;
    });
    std::size_t column = idColumn(widest);
    std::string text(kHelp);
    // The sources by their number in the tree, four bytes each; one the tree has no header for (so
    // no line: "none") stands in order among them as kOther.
    constexpr std::uint32_t kOther = static_cast<std::uint32_t>(-1);
    std::vector<std::uint32_t> sources;
    std::vector<std::string_view> others;
    auto addSource = [&](std::string_view folder) {
        std::size_t number = tree.folderNumber(folder);
        sources.push_back(number == TreeSnapshot::npos ? kOther : static_cast<std::uint32_t>(number));
        if (number == TreeSnapshot::npos)
            others.push_back(folder);
    };
    addSource(rootFolder);
    outlinewalk::walk(tree, isFolder, [&](const outlinewalk::Step& step) {
        labelAt(step);
        appendLine(text, step.depth - 1, label, &step.id, column);
        flush(text, out, kBlock);
        if (step.folder && !step.again)
            addSource(step.id);
        return true;
    });
    text += kSourcesHelp;
    std::size_t other = 0;
    for (std::uint32_t number : sources) {
        if (number == kOther) {
            std::string_view folder = others[other++];
            appendSource(text, folder, digest(tree, folder));
        } else {
            appendSource(text, tree.folderId(number), digestOfLine(tree, tree.lineOfNumber(number)));
        }
        flush(text, out, kBlock);
    }
    flush(text, out, 0);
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
