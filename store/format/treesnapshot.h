#pragma once

#include <cstddef>
#include <iosfwd>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

// The item lines of a whole menu tree as one read found them, byte for byte, for the changes that look
// at every folder at once (an outline's export and import). Each folder with a header gets the item
// line a listing of it reads (ItemLineWalk): folders whose headers no item line stands between share
// the next one.
class TreeSnapshot {
public:
    static constexpr std::size_t npos = static_cast<std::size_t>(-1);

    // Reads the whole tree from in.
    void read(std::istream& in);

    // Which of itemLines() folder reads, npos when it reads none (no header, or no item line after it).
    std::size_t lineOf(std::string_view folder) const;
    // The item lines that a folder reads, in the order of the file.
    const std::vector<std::string>& itemLines() const { return lines_; }
    // The folders that read item line k, in the order of their first headers.
    const std::vector<std::string>& readersOf(std::size_t k) const { return readers_[k]; }
    // The number of lines the tree's rules call item lines, whether a folder reads them or not.
    std::size_t itemLineCount() const { return itemLineCount_; }

private:
    std::vector<std::string> lines_;
    std::vector<std::vector<std::string>> readers_;
    std::unordered_map<std::string, std::size_t> lineOf_;
    std::size_t itemLineCount_ = 0;
};
