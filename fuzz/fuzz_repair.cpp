// The repair on arbitrary trees. Byte 0 chooses the tree: even, a broken one built from the bytes that
// follow (repairproperty::randomTree); odd, the bytes after it as they stand. The tree is repaired twice
// against fixed catalogues, and the property must hold (tests/support/repairproperty.h): the second
// repair changes nothing, check then finds exactly what the first one kept, and no other folder reads
// the item line of a section the first one added.
#include "menustore.h"
#include "phonepaths.h"
#include "repairproperty.h"
#include "scratchroot.h"

#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

MenuStore& phoneStore() {
    // The catalogues go down before the store reads them; versions would only cost time here.
    static MenuStore& store = []() -> MenuStore& {
        setenv("VELMORA_HISTORY_KEEP", "0", 1);
        repairproperty::layCatalogues(scratchroot::phone(), true);
        return scratchroot::store();
    }();
    return store;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1)
        return 0;
    MenuStore& store = phoneStore();
    std::string tree;
    if (data[0] % 2 == 0) {
        std::size_t at = 1;
        repairproperty::Pick pick = [&](unsigned bound) { return at < size ? data[at++] % bound : 0u; };
        tree = repairproperty::randomTree(pick);
    } else {
        tree.assign(reinterpret_cast<const char*>(data + 1), size - 1);
    }
    scratchroot::write(kMenuTreePath, tree);
    std::string wrong = repairproperty::check(store, scratchroot::phone());
    if (!wrong.empty())
        scratchroot::fail(wrong);
    return 0;
}
