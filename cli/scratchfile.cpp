/*
 * Holds a temporary file for the lifetime of an object: create makes and fills it, read fetches
 * its present content, and the destructor removes it by the name kept in path_. Only one name is
 * kept, so create is meant to be called once per object.
 */
#include "scratchfile.h"

#include "durable/readfile.h"
#include "durable/uniquefd.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <istream>
#include <sstream>
#include <sys/stat.h>
#include <vector>

ScratchFile::~ScratchFile() {
    if (!path_.empty())
        ::unlink(path_.c_str());
}

bool ScratchFile::create(const std::string& suffix, const std::string& text, std::string& error) {
    const char* dir = std::getenv("TMPDIR");
    std::string pattern = std::string(dir && *dir ? dir : "/tmp") + "/velmora-XXXXXX" + suffix;
    // mkstemps replaces the six X in place, so it needs a writable copy ending in a zero byte.
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    // mkstemps creates the file with O_EXCL and mode 0600: no name that was there is ever opened.
    UniqueFd fd(mkstemps(name.data(), static_cast<int>(suffix.size())));
    if (!fd.valid()) {
        error = "cannot make a file " + pattern + ": " + std::strerror(errno);
        return false;
    }
    // Set before the writing starts, so the destructor removes the file even when a write fails.
    path_ = name.data();
    for (std::size_t put = 0; put < text.size();) {
        ssize_t n = ::write(fd.get(), text.data() + put, text.size() - put);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            error = "cannot write " + path_ + ": " + std::strerror(errno);
            return false;
        }
        // write may take only part of the text, so the next round goes on from there.
        put += static_cast<std::size_t>(n);
    }
    // Some file systems report a failed write only at close, so its result counts too.
    if (!fd.close()) {
        error = "cannot write " + path_ + ": " + std::strerror(errno);
        return false;
    }
    return true;
}

bool ScratchFile::read(std::string& text, std::string& error) const {
    std::ostringstream all;
    safefile::ReadResult result = safefile::readFile(path_, [&all](std::istream& in) { all << in.rdbuf(); });
    if (result == safefile::ReadResult::Read) {
        // text is assigned only after a full read and keeps its old value on failure.
        text = all.str();
        return true;
    }
    // openForReading gives no errno for what opened but is no regular file.
    if (result == safefile::ReadResult::Missing && result.error == 0)
        error = path_ + " is not a regular file";
    else
        error = path_ + " cannot be read" + safefile::unreadReason(result);
    return false;
}
