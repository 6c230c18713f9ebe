#include "phonepaths.h"

#include <cstdlib>

std::string phoneRoot() {
    const char* root = std::getenv("VELMORA_ROOT");
    if (!root || !*root)
        return {};
    std::string prefix(root);
    // The fixed paths start with "/", so a root given as "dir/" must not double it.
    while (!prefix.empty() && prefix.back() == '/')
        prefix.pop_back();
    return prefix;
}

std::string phonePath(const std::string& fixedPath) {
    return phoneRoot() + fixedPath;
}
