#pragma once

#include <string>
#include <string_view>
#include <vector>

// The fuzz targets' phone: one scratch file system per process (on tmpfs when there is one, so the
// store's fsyncs cost nothing), pointed at by VELMORA_ROOT, with the store's log discarded. Removed
// when the process ends normally.
namespace scratchroot {

// Makes the scratch root once and returns its directory.
const std::string& dir();

// dir() followed by a fixed phone path such as "/tmp".
std::string at(const std::string& fixedPath);

// Writes bytes to the file at the fixed path; aborts when it cannot, since nothing after would mean
// anything.
void write(const std::string& fixedPath, std::string_view bytes);

// The file's bytes; aborts when it cannot be read.
std::string read(const std::string& fixedPath);

// The names in the directory at the fixed path.
std::vector<std::string> list(const std::string& fixedPath);

// Prints what went wrong and aborts, which libFuzzer reports as a crash with the input that did it.
[[noreturn]] void fail(const std::string& what);

} // namespace scratchroot
