// The rewriter on arbitrary bytes. The first bytes choose the change, the rest is the menu tree:
//   byte 0: even adds, odd removes; byte 1: the folder (0 the root, k the k-th header of the tree);
//   byte 2: how many identifiers or positions (1 to 4); then one byte per position.
// After the change every line but the folder's item line must come through unchanged and in order
// (empty lines aside), the item line must be the one the rules give, reading it back must give the
// expected identifiers, and nothing may be left in the temporary folders. An add to an item line that
// takes no items ("Items" and no "=") must be refused and leave the tree byte for byte.
#include "menumodel.h"
#include "menustore.h"
#include "phonepaths.h"
#include "phonerecords.h"
#include "scratchroot.h"

#include <algorithm>
#include <cstdint>

namespace {

using scratchroot::fail;

std::vector<std::string> withoutEmpty(const std::vector<std::string>& lines) {
    std::vector<std::string> kept;
    for (const std::string& line : lines) {
        if (!line.empty())
            kept.push_back(line);
    }
    return kept;
}

std::string pickFolder(const std::vector<std::string>& lines, unsigned choice) {
    std::vector<std::string> headers;
    for (const std::string& line : lines) {
        if (menumodel::isHeader(line))
            headers.push_back(line.substr(1, 36));
    }
    if (choice == 0 || headers.empty())
        return rootFolder;
    return headers[(choice - 1) % headers.size()];
}

// Applications no catalogue knows, so an add is never refused as a folder put inside itself.
std::vector<std::string> newIds(unsigned count) {
    static const std::vector<std::string> pool = {
        "0f0f0f0f-0000-4000-8000-000000000001", "0f0f0f0f-0000-4000-8000-000000000002",
        "0f0f0f0f-0000-4000-8000-000000000003", "0f0f0f0f-0000-4000-8000-000000000004"};
    return {pool.begin(), pool.begin() + count};
}

// Where a section added at the end goes: in front of the lines from the first header after the tree's
// last item line when a header of another folder stands among them (one still waiting for its item line
// would take the section's), else after every line.
std::size_t addedSectionAt(const std::vector<std::string>& lines, const std::string& folder) {
    std::size_t runStart = lines.size();
    bool others = false;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (menumodel::isHeader(lines[i])) {
            runStart = std::min(runStart, i);
            others = others || lines[i].substr(1, 36) != folder;
        } else if (lines[i].compare(0, 5, "Items") == 0) {
            runStart = lines.size();
            others = false;
        }
    }
    return others ? runStart : lines.size();
}

// The tree the change must give, as lines without the empty ones; itemLine gets the changed line's
// index, -1 when a new section was added.
std::vector<std::string> expectedTree(std::vector<std::string> before, const std::string& folder, bool add,
                                      const std::vector<std::string>& ids, const std::vector<int>& positions,
                                      long& itemLine) {
    itemLine = menumodel::itemLineOf(before, folder);
    if (itemLine >= 0) {
        std::string& line = before[static_cast<std::size_t>(itemLine)];
        line = add ? menumodel::appended(line, ids) : menumodel::removed(line, positions);
    } else if (add) {
        std::vector<std::string> section = menumodel::lines(menuSection(folder, ids));
        auto at = before.begin() + static_cast<long>(addedSectionAt(before, folder));
        before.insert(at, section.begin(), section.end());
    }
    std::vector<std::string> after = withoutEmpty(before);
    // The changed line's place among the lines that are kept.
    itemLine = menumodel::itemLineOf(after, folder);
    return after;
}

std::vector<std::string> expectedItems(const std::string& oldLine, bool add,
                                       const std::vector<std::string>& ids,
                                       const std::vector<int>& positions) {
    std::vector<std::string> before = menumodel::items(oldLine);
    if (add) {
        before.insert(before.end(), ids.begin(), ids.end());
        return before;
    }
    std::vector<std::string> kept;
    for (std::size_t k = 0; k < before.size(); ++k) {
        bool gone = false;
        for (int position : positions)
            gone = gone || static_cast<std::size_t>(position) == k;
        if (!gone)
            kept.push_back(before[k]);
    }
    return kept;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 3)
        return 0;
    bool add = data[0] % 2 == 0;
    unsigned count = 1 + data[2] % 4;
    if (size < 3 + count)
        return 0;
    std::vector<int> positions;
    for (unsigned i = 0; i < count; ++i) {
        int position = data[3 + i] % 48;
        bool repeat = false;
        for (int seen : positions)
            repeat = repeat || seen == position;
        if (!repeat)
            positions.push_back(position);
    }
    std::string bytes(reinterpret_cast<const char*>(data + 3 + count), size - 3 - count);
    std::vector<std::string> lines = menumodel::lines(bytes);
    std::string folder = pickFolder(lines, data[1]);
    std::vector<std::string> ids = newIds(count);

    long oldIndex = menumodel::itemLineOf(lines, folder);
    std::string oldLine = oldIndex >= 0 ? lines[static_cast<std::size_t>(oldIndex)] : "Items = ";
    long itemLine = -1;
    std::vector<std::string> expected = expectedTree(lines, folder, add, ids, positions, itemLine);

    scratchroot::write(kMenuTreePath, bytes);
    MenuStore& menu = scratchroot::store();
    menu.currentFolder = folder;
    // The identifiers are made up: no catalogue knows them, which an add takes only when told so.
    bool ok = add ? menu.addItems(ids, MenuStore::Identifiers::Any) : menu.removeItems(positions);
    if (add && oldIndex >= 0 && !menumodel::takesItems(oldLine)) {
        if (ok || menu.lastError.empty() || scratchroot::read(kMenuTreePath) != bytes)
            fail("an add into a line that takes no items was not refused, or changed the tree");
        return 0;
    }
    if (!ok)
        fail("the rewrite failed: " + menu.lastError);

    std::vector<std::string> after = menumodel::lines(scratchroot::read(kMenuTreePath));
    if (after != expected)
        fail("the tree differs from the expected one (item line " + std::to_string(itemLine) + ")");
    if (!scratchroot::phone().list(kTempDir).empty() ||
        scratchroot::phone().list("/ezx_user/download/appwrite/am").size() != 1)
        fail("a temporary file was left behind");

    std::vector<std::string> read;
    int readCount = 0;
    menu.readFolderItems(read, readCount);
    if (read != expectedItems(oldLine, add, ids, positions))
        fail("reading the folder back does not give the expected identifiers");
    return 0;
}
