#include "outlinewalk.h"

#include "format/identifier.h"
#include "format/itemline.h"
#include "format/menucatalogues.h"
#include "format/sectionline.h"
#include "format/treesnapshot.h"

#include <array>
#include <string>
#include <unordered_set>
#include <vector>

namespace outlinewalk {

namespace {

// isCanonicalUuid for the 36 bytes at id, by a table: the walks check a million pieces each, and a
// test holds the two to the same answer for every byte at every place.
bool isPlainId(const char* id) {
    static const std::array<bool, 256> hex = [] {
        std::array<bool, 256> digits{};
        for (char c : std::string_view("0123456789abcdefABCDEF"))
            digits[static_cast<unsigned char>(c)] = true;
        return digits;
    }();
    if (id[8] != '-' || id[13] != '-' || id[18] != '-' || id[23] != '-')
        return false;
    bool plain = true;
    for (std::size_t i = 0; i < sectionline::kIdLength; ++i) {
        if (i != 8 && i != 13 && i != 18 && i != 23)
            plain &= hex[static_cast<unsigned char>(id[i])];
    }
    return plain;
}

} // namespace

bool plainPieces(std::string_view text, std::vector<std::string_view>& ids) {
    ids.clear();
    if (!sectionline::startsWith(text, sectionline::kItemsPrefix))
        return false;
    std::size_t at = sectionline::kItemsPrefix.size();
    while (at < text.size()) {
        std::string_view id = text.substr(at, sectionline::kIdLength);
        if (id.size() != sectionline::kIdLength || !isPlainId(id.data())) {
            ids.clear();
            return false;
        }
        ids.push_back(id);
        at += sectionline::kIdLength;
        // One separator between two identifiers; one at the end is no longer this form.
        if (at < text.size() && (text[at] != sectionline::kSeparator || at + 1 == text.size())) {
            ids.clear();
            return false;
        }
        ++at;
    }
    return true;
}

void plainItemsOf(const TreeSnapshot& tree, std::size_t k, std::vector<std::string_view>& ids) {
    std::string_view text = tree.itemLine(k);
    if (plainPieces(text, ids))
        return;
    ItemLine line{std::string(text)};
    for (const ItemLine::Piece& piece : line.pieces()) {
        std::string_view id = text.substr(piece.textBegin, piece.textEnd - piece.textBegin);
        if (isCanonicalUuid(id))
            ids.push_back(id);
    }
}

namespace {

// The folders opened so far: by their number when they have a header, else by their identifier.
class Opened {
public:
    explicit Opened(const TreeSnapshot& tree) : tree_(tree), numbered_(tree.folderCount(), false) {}

    // Marks folder opened; false when it was before. line gets the item line it reads (lineOf), from
    // the same lookup.
    bool open(std::string_view folder, std::size_t& line) {
        std::size_t number = tree_.folderNumber(folder);
        line = TreeSnapshot::npos;
        if (number == TreeSnapshot::npos)
            return others_.emplace(folder).second;
        if (numbered_[number])
            return false;
        numbered_[number] = true;
        line = tree_.lineOfNumber(number);
        return true;
    }

private:
    const TreeSnapshot& tree_;
    std::vector<bool> numbered_;
    std::unordered_set<std::string> others_;
};

} // namespace

void walk(const TreeSnapshot& tree, const std::function<bool(std::string_view)>& isFolder,
          const std::function<bool(const Step&)>& visit) {
    struct Level {
        std::vector<std::string_view> ids;
        std::size_t next = 0;
        std::size_t step = npos; // the step of the folder whose items these are
    };
    // k is the folder's item line, npos for none.
    auto itemsOf = [&tree](std::size_t k, Level& level) {
        level.ids.clear();
        level.next = 0;
        if (k != TreeSnapshot::npos)
            plainItemsOf(tree, k, level.ids);
    };
    Opened opened(tree);
    std::size_t line = TreeSnapshot::npos;
    opened.open(rootFolder, line);
    // Levels stay in place when the walk goes up, so their lists keep their room for the next folder.
    std::vector<Level> stack(1);
    std::size_t depth = 1;
    itemsOf(line, stack[0]);
    std::size_t steps = 0;
    while (depth > 0) {
        Level& level = stack[depth - 1];
        if (level.next == level.ids.size()) {
            --depth;
            continue;
        }
        const std::string_view id = level.ids[level.next++];
        const std::size_t parent = level.step;
        const bool folder = isFolder(id);
        const bool open = folder && opened.open(id, line);
        if (!visit({depth, parent, id, folder, folder && !open}))
            return;
        const std::size_t step = steps++;
        if (!open)
            continue;
        if (depth == stack.size())
            stack.emplace_back();
        // The id is a view of the snapshot, not of the level, so it holds when the stack grows.
        itemsOf(line, stack[depth]);
        stack[depth].step = step;
        ++depth;
    }
}

} // namespace outlinewalk
