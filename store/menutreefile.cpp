/*
 * Gives store code one way to read the menu tree file and one wording for its failures.
 * readMenuTreeSections passes a section parser to readMenuTree, which leaves opening and reading
 * to safefile::readFile; every failure gets its words from cannotRead.
 */
#include "menutreefile.h"

#include "durable/openforreading.h"
#include "durable/readfile.h"
#include "format/treesections.h"
#include "menustore.h"

namespace {

std::string cannotRead(const MenuStore& store, const safefile::ReadResult& read) {
    return "cannot read the menu tree " + store.menuTreePath + safefile::unreadReason(read);
}

} // namespace

bool menuTreeOpens(const MenuStore& store, std::string& why) {
    int error = 0;
    if (safefile::openForReading(store.menuTreePath, error).valid())
        return true;
    // Only the open was tried, so its error is wrapped as a Missing result to suit cannotRead.
    why = cannotRead(store, {safefile::ReadResult::Missing, error});
    return false;
}

bool readMenuTree(const MenuStore& store, const std::function<void(std::istream&)>& read, std::string& why) {
    safefile::ReadResult result = safefile::readFile(store.menuTreePath, read);
    if (result == safefile::ReadResult::Read)
        return true;
    why = cannotRead(store, result);
    return false;
}

bool readMenuTreeSections(const MenuStore& store, const std::function<void(const TreeSectionView&)>& each,
                          std::string& why) {
    return readMenuTree(
        store, [&each](std::istream& in) { readTreeSections(in, each); }, why);
}
