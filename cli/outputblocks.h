#pragma once

#include <cstddef>
#include <ostream>
#include <string>

// Writes the lines gathered in lines to out, and empties it, once they fill a large block: a write a
// line costs more than making the line when a command prints a million of them. The caller writes
// what is left at the end.
inline void writeBlockWhenFull(std::ostream& out, std::string& lines) {
    constexpr std::size_t kBlock = 1 << 20;
    if (lines.size() < kBlock)
        return;
    out.write(lines.data(), static_cast<std::streamsize>(lines.size()));
    lines.clear();
}
