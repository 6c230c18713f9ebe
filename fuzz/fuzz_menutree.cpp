// The menu tree reader on arbitrary bytes: for the root and every folder with a header in the file,
// the store's item line and listings must match a plain reading of the same rules.
#include "menumodel.h"
#include "menustore.h"
#include "phonepaths.h"
#include "scratchroot.h"

#include <cstdint>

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
    return 0;
}
