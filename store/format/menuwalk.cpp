#include "menuwalk.h"

#include <unordered_set>

namespace menuwalk {

void walk(const std::string& root, const std::function<std::vector<std::string>(const std::string&)>& items,
          const std::function<bool(const std::string&)>& isFolder,
          const std::function<void(const Step&)>& visit) {
    struct Level {
        std::vector<std::string> ids;
        std::size_t next = 0;
        std::size_t step = npos; // the step of the folder whose items these are
    };
    std::unordered_set<std::string> opened{root};
    std::vector<Level> stack;
    stack.push_back({items(root), 0, npos});
    std::size_t steps = 0;
    while (!stack.empty()) {
        Level& level = stack.back();
        if (level.next == level.ids.size()) {
            stack.pop_back();
            continue;
        }
        // The id is copied out: the push below may move the level it stands in.
        const std::string id = level.ids[level.next++];
        const std::size_t parent = level.step;
        const bool folder = isFolder(id);
        const bool open = folder && opened.insert(id).second;
        visit({stack.size(), parent, id, folder, folder && !open});
        const std::size_t step = steps++;
        if (open)
            stack.push_back({items(id), 0, step});
    }
}

} // namespace menuwalk
