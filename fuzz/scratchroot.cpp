/*
 * Function-local statics make the phone on first use, and the file helpers go through phone(), so
 * a target needs no set-up call.
 */
#include "scratchroot.h"

#include "durable/storelog.h"
#include "menustore.h"
#include "phonepaths.h"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <sys/stat.h>

namespace scratchroot {

namespace {

std::string tmpfsOrTemp() {
    struct stat st;
    return stat("/dev/shm", &st) == 0 && S_ISDIR(st.st_mode) ? "/dev/shm" : "";
}

struct ScratchPhone {
    PhoneRoot root{tmpfsOrTemp()};
    ScratchPhone() {
        makePhoneFolders(root.dir());
        // Done before phone() first returns, so the log is already off when store() builds its
        // MenuStore.
        setStoreLog(nullptr);
    }
};

} // namespace

const PhoneRoot& phone() {
    static const ScratchPhone made;
    return made.root;
}

MenuStore& store() {
    // phone() completes its static first, so at exit the store is destroyed before the phone.
    static const std::unique_ptr<MenuStore> made = std::make_unique<MenuStore>(phone().at(kMenuTreePath));
    return *made;
}

void write(const std::string& fixedPath, const std::string& bytes) {
    if (!phone().write(fixedPath, bytes))
        fail("cannot write " + phone().at(fixedPath));
}

std::string read(const std::string& fixedPath) {
    std::optional<std::string> bytes = phone().contents(fixedPath);
    if (!bytes)
        fail("cannot read " + phone().at(fixedPath));
    // fail() never returns, so bytes holds a value here.
    return *bytes;
}

void fail(const std::string& what) {
    std::fprintf(stderr, "fuzz check failed: %s\n", what.c_str());
    std::abort();
}

} // namespace scratchroot
