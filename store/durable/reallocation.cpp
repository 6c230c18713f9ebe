/*
 * Resolves paths through realpath and splits them into folder and name, falling back to the parent
 * folder when the path itself does not resolve.
 */
#include "reallocation.h"

#include <climits>
#include <cstdlib>

namespace safefile {

std::string resolved(const std::string& path) {
    char buffer[PATH_MAX];
    if (!realpath(path.c_str(), buffer))
        return {};
    return buffer;
}

std::string baseOf(const std::string& path) {
    // Without a slash rfind gives npos, and npos + 1 wraps to 0: the whole path is the name.
    return path.substr(path.rfind('/') + 1);
}

std::string directoryOf(const std::string& path) {
    std::string::size_type slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

bool realLocation(const std::string& path, std::string& dir, std::string& base) {
    std::string real = resolved(path);
    if (real.empty()) {
        real = resolved(directoryOf(path));
        if (real.empty())
            return false;
        // If /a is a link to /b, a missing /a/x becomes /b/x.
        real += "/" + baseOf(path);
    }
    dir = directoryOf(real);
    base = baseOf(real);
    return true;
}

std::string realPath(const std::string& path) {
    std::string dir, base;
    return realLocation(path, dir, base) ? dir + "/" + base : std::string();
}

} // namespace safefile
