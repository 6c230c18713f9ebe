#pragma once

#include <streambuf>
#include <string>

// Copying a stream's bytes and comparing two files' bytes.
namespace safefile {

// Copies everything in to out; false when a write failed (a read error looks like the end of in, so
// the caller checks its source).
bool copyAll(std::streambuf& in, std::streambuf& out);

// Whether the regular files a and b hold the same bytes.
bool sameBytes(const std::string& a, const std::string& b);

} // namespace safefile
