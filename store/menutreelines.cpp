#include "menutreelines.h"

#include "menustore.h"
#include "menutreefile.h"

bool walkMenuTree(const MenuStore& store, const std::function<void(const MenuTreeLine&)>& each,
                  std::string& why) {
    // One read of the file for the whole tree: asking the store folder by folder would read it again
    // for every folder, which on a large tree costs far more than the walk.
    MenuTree menu(store.catalogues());
    if (!readMenuTree(
            store, [&menu](std::istream& in) { menu.readTree(in); }, why))
        return false;
    menu.walk(each);
    return true;
}
