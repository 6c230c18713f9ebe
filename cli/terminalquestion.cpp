/*
 * Opens the controlling terminal for one exchange, writes the whole question, then gathers bytes
 * up to a line feed.
 */
#include "terminalquestion.h"

#include "plainfiles.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace terminalquestion {

bool ask(const std::string& question, std::string& answer) {
    UniqueFd tty(::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC));
    if (!tty.valid())
        return false;
    for (std::size_t put = 0; put < question.size();) {
        ssize_t n = ::write(tty.get(), question.data() + put, question.size() - put);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        put += static_cast<std::size_t>(n);
    }
    // Cleared only once the question is out; an input that ends early returns false with the bytes
    // read so far in answer.
    answer.clear();
    for (;;) {
        char c = 0;
        ssize_t n = ::read(tty.get(), &c, 1);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        if (c == '\n')
            return true;
        answer += c;
    }
}

} // namespace terminalquestion
