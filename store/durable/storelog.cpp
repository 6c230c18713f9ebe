#include "storelog.h"

#include <iostream>
#include <string>

namespace {

// A stream without a buffer: every write fails quietly, which is what "discard" means here.
std::ostream& discarded() {
    static std::ostream sink(nullptr);
    return sink;
}

std::ostream*& current() {
    static std::ostream* out = &std::cout;
    return out;
}

} // namespace

std::ostream& storeLog() {
    std::ostream* out = current();
    return out ? *out : discarded();
}

void setStoreLog(std::ostream* out) {
    current() = out;
}

void logDots(std::ostream& log, std::uint64_t count) {
    static const std::string block(4096, '.');
    while (count > 0) {
        std::uint64_t now = count < block.size() ? count : block.size();
        log.write(block.data(), static_cast<std::streamsize>(now));
        count -= now;
    }
}
