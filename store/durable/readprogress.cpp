/*
 * Keeps the process's one progress callback in a function-local static and passes reports on to
 * it; while it is empty a report does nothing.
 */
#include "readprogress.h"

#include <utility>

namespace readprogress {

namespace {

Watcher& watcher() {
    static Watcher current;
    return current;
}

} // namespace

void watch(Watcher watcher) {
    readprogress::watcher() = std::move(watcher);
}

void report(std::uint64_t done, std::uint64_t total) {
    report(kReading, done, total);
}

void report(const Phase& phase, std::uint64_t done, std::uint64_t total) {
    if (const Watcher& current = watcher())
        current(phase, done, total);
}

} // namespace readprogress
