/*
 * Runs walkFrom over string identifiers with a fresh set of opened folders per call; only an id's
 * first insertion succeeds, so a folder opens once.
 */
#include "menuwalk.h"

#include <unordered_set>

namespace menuwalk {

void walk(const std::string& root, const std::function<std::vector<std::string>(const std::string&)>& items,
          const std::function<bool(const std::string&)>& isFolder,
          const std::function<void(const Step&)>& visit) {
    std::unordered_set<std::string> opened;
    walkFrom(
        root, items, isFolder, [&opened](const std::string& id) { return opened.insert(id).second; }, visit);
}

} // namespace menuwalk
