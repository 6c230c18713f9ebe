/*
 * Redirects VELMORA_ROOT to a new directory by changing the process environment, so objects that
 * overlap must be destroyed in reverse order of creation for each to put back the value it found.
 * The file helpers join fixed paths to that directory; read and menuFiles go through contents,
 * which alone tells a missing file from one whose text is "<missing>".
 */
#include "phoneroot.h"

#include "phonepaths.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace fs = std::filesystem;

PhoneRoot::PhoneRoot(const std::string& base) {
    fs::path parent = base.empty() ? fs::temp_directory_path() : fs::path(base);
    std::string pattern = (parent / "velmora-test-XXXXXX").string();
    // mkdtemp replaces the six X in the buffer itself, so pattern holds the real name afterwards.
    // A throw here leaves the environment untouched.
    if (!mkdtemp(pattern.data()))
        throw std::runtime_error("cannot make a scratch directory from " + pattern);
    dir_ = pattern;
    // The value is copied because the setenv below may invalidate the pointer; hadRoot_ tells an
    // empty variable from an unset one.
    if (const char* old = std::getenv("VELMORA_ROOT")) {
        hadRoot_ = true;
        savedRoot_ = old;
    }
    setenv("VELMORA_ROOT", dir_.c_str(), 1);
}

PhoneRoot::~PhoneRoot() {
    if (hadRoot_)
        setenv("VELMORA_ROOT", savedRoot_.c_str(), 1);
    else
        unsetenv("VELMORA_ROOT");
    std::error_code ignored;
    fs::remove_all(dir_, ignored);
}

std::string PhoneRoot::at(const std::string& fixedPath) const {
    // Joined as strings: the / of fs::path would drop dir_ before an absolute path.
    return dir_ + fixedPath;
}

bool PhoneRoot::write(const std::string& fixedPath, const std::string& content) const {
    fs::path path = at(fixedPath);
    // Not looked at afterwards: without the folder the open fails, and the stream reports it.
    std::error_code error;
    fs::create_directories(path.parent_path(), error);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << content;
    // Closed first, so that a failed flush counts in the result.
    out.close();
    return !out.fail();
}

std::string PhoneRoot::read(const std::string& fixedPath) const {
    return contents(fixedPath).value_or("<missing>");
}

std::optional<std::string> PhoneRoot::contents(const std::string& fixedPath) const {
    std::ifstream in(at(fixedPath), std::ios::binary);
    if (!in)
        return std::nullopt;
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::vector<std::string> PhoneRoot::list(const std::string& fixedPath) const {
    std::vector<std::string> names;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(at(fixedPath), error))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

std::string PhoneRoot::expand(const std::string& text) const {
    std::string out;
    for (std::size_t i = 0; i < text.size();) {
        if (text.compare(i, 5, "$ROOT") == 0) {
            out += dir_;
            i += 5;
        } else {
            out += text[i++];
        }
    }
    return out;
}

void makePhoneFolders(const std::string& root) {
    for (const char* fixed : {kMenuTreePath, kSysRegistryPath, kUserRegistryPath, kCardRegistryPath})
        fs::create_directories(fs::path(root + fixed).parent_path());
    fs::create_directories(root + kTempDir);
}

std::string dots(std::size_t n) {
    return std::string(n, '.');
}

std::vector<std::string> PhoneRoot::menuFiles() const {
    std::vector<std::string> files;
    for (const char* path :
         {kMenuTreePath, kSysRegistryPath, kInstalledDBPath, kCardRegistryPath, kUserRegistryPath})
        files.push_back(read(path));
    return files;
}
