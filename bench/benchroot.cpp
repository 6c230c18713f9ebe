/*
 * Makes a uniquely named folder, has it filled and points the process-wide VELMORA_ROOT at it, so
 * only one of these should live at a time.
 */
#include "benchroot.h"

#include "phonegenerator.h"

#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <vector>

BenchRoot::BenchRoot() {
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/velmora-bench-XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    // mkdtemp writes the final name over the X's, so it needs a writable, terminated copy.
    name.push_back('\0');
    if (!mkdtemp(name.data()))
        throw std::runtime_error("cannot make a scratch folder from " + pattern);
    dir_ = name.data();
    phonegenerator::makeFolders(dir_);
    setenv("VELMORA_ROOT", dir_.c_str(), 1);
}

BenchRoot::~BenchRoot() {
    unsetenv("VELMORA_ROOT");
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
}

std::string BenchRoot::at(const std::string& fixedPath) const {
    return dir_ + fixedPath;
}
