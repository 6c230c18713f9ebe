#pragma once

#include "phoneroot.h"

#include <string>

class MenuStore;

// The fuzz targets' phone: one scratch phone per process (on tmpfs when there is one, so the store's
// fsyncs cost nothing) with the phone's folders made and the store's log discarded. Removed when the
// process ends normally.
namespace scratchroot {

// Makes the scratch phone once and returns it.
const PhoneRoot& phone();

// The process's one store, made once on the scratch phone's menu tree.
MenuStore& store();

// Writes bytes to the file at the fixed path; aborts when it cannot, since nothing after would mean
// anything.
void write(const std::string& fixedPath, const std::string& bytes);

// The file's bytes; aborts when it cannot be read.
std::string read(const std::string& fixedPath);

// Prints what went wrong and aborts, which libFuzzer reports as a crash with the input that did it.
[[noreturn]] void fail(const std::string& what);

} // namespace scratchroot
