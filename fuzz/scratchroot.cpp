#include "scratchroot.h"

#include "phonepaths.h"
#include "storelog.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sys/stat.h>

namespace scratchroot {

namespace {

std::string makeRoot() {
    struct stat st;
    const char* tmp = std::getenv("TMPDIR");
    std::string base = stat("/dev/shm", &st) == 0 && S_ISDIR(st.st_mode) ? "/dev/shm"
                       : tmp && *tmp                                     ? tmp
                                                                         : "/tmp";
    std::string pattern = base + "/velmora-fuzz-XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    if (!mkdtemp(name.data()))
        fail("cannot make a scratch folder from " + pattern);
    std::string root = name.data();
    for (const char* fixed : {kMenuTreePath, kSysRegistryPath, kUserRegistryPath, kCardRegistryPath})
        std::filesystem::create_directories(std::filesystem::path(root + fixed).parent_path());
    std::filesystem::create_directories(root + kTempDir);
    setenv("VELMORA_ROOT", root.c_str(), 1);
    setStoreLog(nullptr);
    // The handler runs after static strings are gone, so it keeps a copy of its own.
    static char removeAtExit[4096];
    std::snprintf(removeAtExit, sizeof removeAtExit, "%s", root.c_str());
    std::atexit([] {
        std::error_code ignored;
        std::filesystem::remove_all(removeAtExit, ignored);
    });
    return root;
}

} // namespace

const std::string& dir() {
    static const std::string root = makeRoot();
    return root;
}

std::string at(const std::string& fixedPath) {
    return dir() + fixedPath;
}

void write(const std::string& fixedPath, std::string_view bytes) {
    std::ofstream out(at(fixedPath), std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.close();
    if (!out)
        fail("cannot write " + at(fixedPath));
}

std::string read(const std::string& fixedPath) {
    std::ifstream in(at(fixedPath), std::ios::binary);
    if (!in)
        fail("cannot read " + at(fixedPath));
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::vector<std::string> list(const std::string& fixedPath) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(at(fixedPath)))
        names.push_back(entry.path().filename().string());
    return names;
}

void fail(const std::string& what) {
    std::fprintf(stderr, "fuzz check failed: %s\n", what.c_str());
    std::abort();
}

} // namespace scratchroot
