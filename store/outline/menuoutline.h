#pragma once

#include "format/kepttext.h"
#include "format/registryentry.h"
#include "outlinelines.h"

#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class MenuCatalogues;
class TreeSnapshot;

// The menu as an outline that a person edits in a text editor, and such an outline read back. One
// entry a line, two blanks of indent per level below the root:
//
//   Phone              <7ef0edc4-accd-49a7-9725-a535f539aa46>   an entry: its name, then its identifier
//   Tools/             <723c2b15-29a7-4a43-8c7d-4635f204f1f9>   a folder: "/" after its name,
//     Calendar         <c74fa2bf-7920-4d6a-aedc-9350d0167d50>   its entries two blanks further in
//   Games/ (shown above)  <e5cbc939-f20a-46c9-b687-c102a012c535>   a folder met before: its entries
//                                                                 stand where it is shown first
//   Favourites/                                  a name and "/" alone: a new folder
//   <07fbd5c6-3c25-4f8d-8617-55d60e98f317>       an identifier alone (with or without the brackets)
//   # ...                                        a comment, from the indent's end on
//   # made from <folder> <digest>                what the outline was made from (see sources)
//
// A name is shown as the window shows it (UTF-8, GBK decoded), with control bytes, a blank at its
// start or end and a "#" at its start written as \xNN, so that the line reads back to the same text.
// Pieces of an item line that are no plain identifier are not shown. Lines may end in CRLF; blank
// lines are skipped. Reads and writes no file.
class MenuOutline {
public:
    static constexpr std::size_t npos = static_cast<std::size_t>(-1);

    struct Line {
        enum class Kind : std::uint8_t {
            Entry,     // an identifier, with what stands before it
            NewFolder, // a name and "/" alone
        };
        Kind kind = Kind::Entry;
        std::size_t number = 0;    // the line's number in the text, from 1
        std::size_t depth = 0;     // 0 for the root's entries
        std::size_t parent = npos; // the index in lines of the folder it stands in; npos for the root
        std::string_view id;       // an entry's identifier
        // An entry: what stands between the indent and the identifier, trailing blanks taken off (a
        // written outline: the shown name, "/" for a folder, kShownAbove). A new folder: its name.
        std::string_view label;
        // Both are views of the outline's own text (kept), held while it is.
    };

    // A folder the outline shows with its entries, and the digest of the item line it was made from.
    // Views of the outline's own text (kept), as its lines' are: half a million of them would
    // otherwise cost two allocations each.
    struct Source {
        std::string_view folder;
        std::string_view digest;
    };

    static constexpr std::string_view kFolderMark = "/";
    static constexpr std::string_view kShownAbove = " (shown above)";

    // How the outline shows one identifier: the record the listings find, the root as a folder of its
    // own name, and an identifier no catalogue knows under noDataName.
    struct Shown {
        std::string name; // as text (shownName)
        bool known = false;
        bool folder = false;
    };
    static Shown shown(const MenuCatalogues& catalogues, std::string_view id);
    // The same for the record a lookup found (none: no catalogue knows the identifier).
    static Shown shown(const std::optional<RegistryView>& record);
    // The bytes of a name as the outline shows them.
    static std::string shownName(std::string_view bytes);
    // Whether shownName gives bytes as they are (printable ASCII, nothing to escape).
    static bool shownAsItIs(std::string_view bytes);
    // What a written outline puts before an identifier: the name, and for a folder kFolderMark, then
    // kShownAbove when it was shown before.
    static std::string labelOf(const Shown& entry, bool shownAbove);
    // The digest of folder's item line in tree, 16 hexadecimal digits; "none" when it reads no line.
    static std::string digest(const TreeSnapshot& tree, std::string_view folder);
    // The same for item line k of tree, npos for none.
    static std::string digestOfLine(const TreeSnapshot& tree, std::size_t k);
    // Whether digestOfLine(tree, k) gives digest, without writing it out.
    static bool digestOfLineIs(const TreeSnapshot& tree, std::size_t k, std::string_view digest);
    // The plain identifiers on folder's item line in tree, in line order.
    static std::vector<std::string> plainItems(const TreeSnapshot& tree, std::string_view folder);

    // The outline of the menu that the root of tree reaches, each folder shown with its entries the
    // first time it is met (depth first, in line order), later as kShownAbove; names and kinds as
    // store's catalogues give them. Its sources are the folders shown with their entries, root first.
    static MenuOutline of(const TreeSnapshot& tree, const MenuCatalogues& catalogues);

    // Writes the outline of tree (as of gives it) to out without holding its lines.
    static void writeOf(const TreeSnapshot& tree, const MenuCatalogues& catalogues, std::ostream& out);

    // Writes the outline: a few lines on how to edit it, the entries with their identifiers in one
    // column, then the sources.
    void write(std::ostream& out) const;

    // Reads an outline from in into lines and sources. False, with one line a problem ("line 4: ..."),
    // when a line cannot be read: an indent that is no even number of blanks or goes more than one
    // level deeper than the line before, a line that is no entry, no new folder and no comment.
    bool read(std::istream& in, std::vector<std::string>& problems);

    OutlineLines<Line> lines;
    std::vector<Source> sources;
    // Adds a source, its text kept.
    void addSource(std::string_view folder, std::string_view digest) {
        sources.push_back({kept.keep(folder), kept.keep(digest)});
    }
    bool hasSources = false; // the outline said what it was made from
    // Where the lines' identifiers and labels are held: a million lines would otherwise cost two
    // allocations each.
    KeptText kept;
};
