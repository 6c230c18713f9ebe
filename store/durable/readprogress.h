#pragma once

#include <cstdint>
#include <functional>

// How far the reads of the phone's files have come, for a program that shows it on a long run. One
// watcher for the process, none unless a program sets one: every FdReadBuf tells it, after each
// block it reads, how many bytes of its file it has read and how large the file is (0 when that is not
// known, as for a pipe). The watcher runs on the reading thread and must be quick.
namespace readprogress {

using Watcher = std::function<void(std::uint64_t done, std::uint64_t total)>;

// Sets the watcher; an empty one stops the reports.
void watch(Watcher watcher);
// Tells the watcher, when there is one.
void report(std::uint64_t done, std::uint64_t total);

} // namespace readprogress
