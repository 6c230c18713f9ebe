#include "exportbuffer.h"

#include <algorithm>
#include <cstring>
#include <ostream>

ExportBuffer::ExportBuffer(std::ostream& out) : out_(out), buffer_(new char[kBuffer]) {}

ExportBuffer& ExportBuffer::operator+=(std::string_view bytes) {
    if (bytes.size() > kMostRoom) {
        finish();
        out_.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        return *this;
    }
    if (bytes.empty())
        return *this; // an empty name's view may point nowhere, which memcpy must not be given
    std::memcpy(room(), bytes.data(), bytes.size());
    wrote(bytes.size());
    return *this;
}

void ExportBuffer::blanks(std::size_t count) {
    for (std::size_t n; count > 0; count -= n) {
        n = std::min(count, kMostRoom);
        std::memset(room(), ' ', n);
        wrote(n);
    }
}

void ExportBuffer::finish() {
    out_.write(buffer_.get(), static_cast<std::streamsize>(size_));
    size_ = 0;
}
