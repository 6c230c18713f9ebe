#pragma once

#include "format/chunkedlines.h"
#include "menuoutline.h"

#include <cstdint>
#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

// What takes an outline's lines as they are read (outlinereader::read), so that a large outline need
// not be held whole: each view holds during the call only.
class OutlineVisitor {
public:
    virtual ~OutlineVisitor() = default;
    // An entry or a new folder: kind, number, depth, id and label as MenuOutline::Line has them; its
    // parent is left npos (the line last handed over at depth - 1 is it).
    virtual void line(const MenuOutline::Line& line) = 0;
    // A "# made from FOLDER DIGEST" line that reads as one.
    virtual void source(std::string_view folder, std::string_view digest) = 0;
};

namespace outlinereader {

// Reads the outline in to its end in large blocks, as MenuOutline::read reads it, and hands each line
// and source to visitor until a line cannot be read. False, with a line a problem appended to problems
// ("line 4: ..."), when a line cannot be read; the lines after it are still looked at for problems of
// their own. fingerprint, when given, gets a digest of every byte read.
bool read(std::istream& in, std::vector<std::string>& problems, OutlineVisitor& visitor,
          std::uint64_t* fingerprint = nullptr);
// The same with the lines parsed on the threads how says (the above takes threads for a large
// outline): the lines, problems and fingerprint are the same on any, for chunks of one size.
bool read(std::istream& in, std::vector<std::string>& problems, OutlineVisitor& visitor,
          std::uint64_t* fingerprint, const ChunkedReading& how);

} // namespace outlinereader
