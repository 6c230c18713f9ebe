/*
 * Builds the texts for failed opens and writes, taking the system's words from an errno value. A
 * value of 0 stands for a failure without such words, and each function treats it in its own way.
 */
#include "fileproblems.h"

#include "uniquefd.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>

namespace safefile {

std::string notRegular(const std::string& path) {
    return path + " is not a regular file, left as it is.";
}

std::string writeFailed(const std::string& path, int error) {
    return "Write " + path + " failed" + (error != 0 ? ": " + reason(error) : std::string()) +
           ", the file is unchanged.";
}

std::string reason(int error) {
    return error != 0 ? std::strerror(error) : "not a regular file";
}

std::string withReason(const std::string& line, int error) {
    if (error == 0)
        return line;
    // "Open a failed." with ENOENT is split before its last character and becomes "Open a failed:
    // No such file or directory."; a line without the final stop gets the reason at its end.
    std::string::size_type end = !line.empty() && line.back() == '.' ? line.size() - 1 : line.size();
    return line.substr(0, end) + ": " + reason(error) + line.substr(end);
}

std::string openFailure(const std::string& path) {
    struct stat st;
    if (::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode))
        return notRegular(path);
    return "Open " + path + " failed.";
}

std::string openProblem(const std::string& path) {
    struct stat st;
    if (::stat(path.c_str(), &st) != 0)
        return std::strerror(errno);
    if (!S_ISREG(st.st_mode))
        return "not a regular file";
    // stat needs no read permission on the file, so only a real open shows whether it can be read.
    // O_NONBLOCK keeps the open from hanging if a FIFO has taken the name since.
    UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    return fd.valid() ? std::string() : std::strerror(errno);
}

} // namespace safefile
