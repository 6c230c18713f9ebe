/*
 * Collects the identifier texts of one item line, replacing whatever the given list held before.
 */
#include "outlinewalk.h"

namespace outlinewalk {

void plainItemsOf(const TreeSnapshot& tree, std::size_t k, std::vector<std::string_view>& ids) {
    ids.clear();
    for (const std::uint32_t* id = tree.idsBegin(k); id != tree.idsEnd(k); ++id)
        ids.push_back(tree.idText(*id));
}

} // namespace outlinewalk
