#include "phonepaths.h"

#include <cstdlib>

std::string phonePath(const std::string& fixedPath) {
    const char* root = std::getenv("VELMORA_ROOT");
    if (!root || !*root)
        return fixedPath;
    std::string prefix(root);
    // The fixed paths start with "/", so a root given as "dir/" must not double it.
    while (!prefix.empty() && prefix.back() == '/')
        prefix.pop_back();
    return prefix + fixedPath;
}
