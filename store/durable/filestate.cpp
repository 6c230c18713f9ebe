/*
 * Turns stat results into FileState values and compares them. The stateOf functions give an absent
 * state when stat or fstat fails, whatever the reason, so absent does not prove that the name is
 * free.
 */
#include "filestate.h"

#include <sys/stat.h>

namespace safefile {

namespace {

long long nanoseconds(const struct timespec& at) {
    // 2 s and 5 ns become 2000000005, so that two times compare as one number.
    return static_cast<long long>(at.tv_sec) * 1000000000LL + at.tv_nsec;
}

} // namespace

bool isRegular(int fd) {
    struct stat st;
    return fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
}

FileState FileState::of(const struct stat& st) {
    FileState state;
    state.exists = true;
    state.device = st.st_dev;
    state.inode = st.st_ino;
    state.size = st.st_size;
    state.modified = nanoseconds(st.st_mtim);
    return state;
}

bool FileState::operator==(const FileState& other) const {
    if (exists != other.exists)
        return false;
    // Two absent states are equal whatever their other fields hold. Here kUnknownTime is compared
    // like any other time, unlike in stillIs.
    return !exists || (device == other.device && inode == other.inode && size == other.size &&
                       modified == other.modified);
}

FileState stateOf(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 ? FileState::of(st) : FileState();
}

FileState stateOf(int fd) {
    struct stat st;
    return fstat(fd, &st) == 0 ? FileState::of(st) : FileState();
}

bool stillIs(const FileState& recorded, const FileState& now) {
    if (recorded.exists != now.exists)
        return false;
    if (!recorded.exists)
        return true;
    // Device, inode and size must match even when the recorded time is unknown.
    return recorded.device == now.device && recorded.inode == now.inode && recorded.size == now.size &&
           (recorded.modified == FileState::kUnknownTime || recorded.modified == now.modified);
}

} // namespace safefile
