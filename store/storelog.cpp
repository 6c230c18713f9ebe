#include "storelog.h"

#include <iostream>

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
