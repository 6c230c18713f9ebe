// The menu tree reader on arbitrary bytes: for the root and every folder with a header in the file,
// the store's item line and listings must match a plain reading of the same rules; and so must the
// lines and item lines read in blocks small enough to put a block's end inside them.
#include "format/blocklinereader.h"
#include "format/itemlinewalk.h"
#include "format/numberedtreereader.h"
#include "format/treesections.h"
#include "menumodel.h"
#include "menustore.h"
#include "phonepaths.h"
#include "scratchroot.h"

#include <cstdint>
#include <map>
#include <sstream>

namespace {

void checkFolder(MenuStore& menu, const std::vector<std::string>& lines, const std::string& folder) {
    using scratchroot::fail;
    long index = menumodel::itemLineOf(lines, folder);
    std::vector<std::string> expected =
        index < 0 ? std::vector<std::string>{} : menumodel::items(lines[static_cast<std::size_t>(index)]);
    menu.currentFolder = folder;
    std::vector<std::string> ids;
    int count = -1;
    menu.readFolderItems(ids, count);
    if (ids != expected || count != static_cast<int>(ids.size()))
        fail("items of " + folder + " differ from the plain reading");
    std::vector<RegistryEntry> entries;
    menu.listItems(entries, count);
    if (count != static_cast<int>(expected.size()) || entries.size() != expected.size())
        fail("the item listing of " + folder + " lost or made up items");
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (entries[i].uuid != expected[i] || entries[i].name != noDataName || entries[i].type != 0)
            fail("item " + std::to_string(i) + " of " + folder + " is listed wrongly");
    }
    std::vector<RegistryEntry> folders;
    menu.listFolders(folders, count);
    if (count != 0 || !folders.empty())
        fail("no catalogue knows a folder, yet " + folder + " lists one");
}

// folder -> the item lines walk hands over for it, reading bytes in blocks of blockSize.
std::map<std::string, std::vector<std::string>> walked(const std::string& bytes, std::size_t blockSize,
                                                       ItemLineWalk walk) {
    std::stringbuf in(bytes);
    BlockLineReader lines(in, blockSize);
    std::map<std::string, std::vector<std::string>> found;
    walkItemLines(lines, walk, [&found](const std::string& folder, std::string_view line) {
        found[folder].emplace_back(line);
        return true;
    });
    return found;
}

void checkBlocks(const std::string& bytes, const std::vector<std::string>& lines, std::size_t blockSize) {
    using scratchroot::fail;
    std::stringbuf in(bytes);
    BlockLineReader reader(in, blockSize);
    std::vector<std::string> read;
    for (std::string_view line; reader.next(line);)
        read.emplace_back(line);
    if (read != lines)
        fail("the lines in blocks of " + std::to_string(blockSize) + " differ from the plain reading");
    auto all = walked(bytes, blockSize, ItemLineWalk());
    int folders = 0;
    for (const std::string& line : lines) {
        if (!menumodel::isHeader(line))
            continue;
        std::string folder = line.substr(1, 36);
        long index = menumodel::itemLineOf(lines, folder);
        std::vector<std::string> expected;
        if (index >= 0)
            expected.push_back(lines[static_cast<std::size_t>(index)]);
        if (all[folder] != expected)
            fail("the walk of every folder in blocks of " + std::to_string(blockSize) + " gives " + folder +
                 " another item line");
        if (folders++ < 16 && walked(bytes, blockSize, ItemLineWalk(folder))[folder] != expected)
            fail("the walk of " + folder + " alone in blocks of " + std::to_string(blockSize) +
                 " gives another item line");
    }
}

// The numbered reader in blocks of blockSize, as how says, against the section reader: the same
// folders, items and item lines, and every identifier numbered as inserting the sections' one by one
// numbers it.
void checkNumbered(const std::string& bytes, std::size_t blockSize, const ChunkedReading& how = {}) {
    using scratchroot::fail;
    std::istringstream whole(bytes);
    std::vector<TreeSection> expected = readTreeSections(whole);
    IdNumbers inTurn;
    for (const TreeSection& section : expected) {
        inTurn.insert(section.folder, false);
        for (const std::string& item : section.items)
            inTurn.insert(item, false);
    }
    std::stringbuf in(bytes);
    BlockLineReader lines(in, blockSize);
    IdNumbers ids;
    std::size_t next = 0;
    readNumberedSections(
        lines, ids,
        [&](const NumberedSections& batch) {
            for (const NumberedSection& s : batch.sections) {
                if (next >= expected.size())
                    fail("the numbered reader gives more folders than the section reader");
                const TreeSection& e = expected[next++];
                std::vector<std::string> items;
                for (std::uint32_t k = s.itemsBegin; k < s.itemsEnd; ++k)
                    items.emplace_back(ids[batch.items[k]]);
                if (ids[s.folder] != e.folder || items != e.items || s.hasItemLine() != e.hasItemLine ||
                    s.itemLine != e.itemLine || s.takesItems != e.takesItems)
                    fail("the numbered reader in blocks of " + std::to_string(blockSize) + " on " +
                         std::to_string(how.threads) + " threads reads " + e.folder + " otherwise");
            }
        },
        how);
    if (next != expected.size())
        fail("the numbered reader gives fewer folders than the section reader");
    if (ids.size() != inTurn.size())
        fail("the numbered reader numbers another count of identifiers");
    for (std::uint32_t k = 0; k < ids.size(); ++k) {
        if (ids[k] != inTurn[k])
            fail("the numbered reader numbers " + std::string(ids[k]) + " out of turn");
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string bytes(reinterpret_cast<const char*>(data), size);
    MenuStore& menu = scratchroot::store();
    scratchroot::write(kMenuTreePath, bytes);
    std::vector<std::string> lines = menumodel::lines(bytes);
    checkFolder(menu, lines, rootFolder);
    int folders = 0;
    for (const std::string& line : lines) {
        if (menumodel::isHeader(line) && folders++ < 16)
            checkFolder(menu, lines, line.substr(1, 36));
    }
    // Blocks of one byte end a block at every place; the other size varies with the input.
    for (std::size_t blockSize : {std::size_t{1}, 1 + size % 61}) {
        checkBlocks(bytes, lines, blockSize);
        checkNumbered(bytes, blockSize);
    }
    // In chunks of a few bytes, cut on two threads.
    checkNumbered(bytes, 1 + size % 61, ChunkedReading{2, 8 + size % 57});
    return 0;
}
