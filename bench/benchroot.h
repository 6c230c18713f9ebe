#pragma once

#include <string>

// A scratch phone file system for one benchmark process: made under $TMPDIR (or /tmp), pointed at by
// VELMORA_ROOT while the object lives, removed with everything in it afterwards.
class BenchRoot {
public:
    BenchRoot();
    ~BenchRoot();
    BenchRoot(const BenchRoot&) = delete;
    BenchRoot& operator=(const BenchRoot&) = delete;

    // dir() followed by a fixed phone path such as "/tmp".
    std::string at(const std::string& fixedPath) const;
    const std::string& dir() const { return dir_; }

private:
    std::string dir_;
};
