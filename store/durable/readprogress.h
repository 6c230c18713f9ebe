#pragma once

#include <cstdint>
#include <functional>
#include <string_view>

// How far a long run's work has come, for a program that shows it. One watcher for the process, none
// unless a program sets one. Every FdReadBuf tells it, after each block it reads, how many bytes of its
// file it has read and how large the file is (0 when that is not known, as for a pipe), under the
// phase its reader names; work that reads nothing for long (a check's analysis) reports its own steps.
// The watcher runs on the thread that reads or works, one such thread at a time (a reader of a large
// tree reads it on threads that take turns), and must be quick; reports come at most once a large
// block of work.
namespace readprogress {

// What the work is doing, as the watcher may name it: a verb and what its amounts count (bytes when
// empty).
struct Phase {
    std::string_view doing;
    std::string_view counted;

    bool operator==(const Phase& other) const { return doing == other.doing && counted == other.counted; }
};

inline constexpr Phase kReading{"reading", ""};
inline constexpr Phase kRewriting{"rewriting", ""}; // a change's passes over the tree it reads
inline constexpr Phase kWriting{"writing", ""};     // the new tree copied into place
inline constexpr Phase kChecking{"checking", "steps"};
inline constexpr Phase kPlanning{"planning", "steps"}; // a repair's mends

using Watcher = std::function<void(const Phase& phase, std::uint64_t done, std::uint64_t total)>;

// Sets the watcher; an empty one stops the reports.
void watch(Watcher watcher);
// Tells the watcher, when there is one, that done of total bytes have been read.
void report(std::uint64_t done, std::uint64_t total);
// Tells the watcher, when there is one, that phase has come to done of total (0 when not known).
void report(const Phase& phase, std::uint64_t done, std::uint64_t total);

} // namespace readprogress
