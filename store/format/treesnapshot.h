#pragma once

#include "kepttext.h"

#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// The item lines of a whole menu tree as one read found them, byte for byte, for the changes that look
// at every folder at once (an outline's export and import). Each folder with a header gets the item
// line a listing of it reads (ItemLineWalk's rule): folders whose headers no item line stands between
// share the next one. Held compactly, as a million-line tree is: the item lines' bytes in blocks, the
// folders' identifiers side by side, and one table of numbers to find a folder by.
class TreeSnapshot {
public:
    static constexpr std::size_t npos = static_cast<std::size_t>(-1);

    // Reads the whole tree from in.
    void read(std::istream& in);

    // Which item line folder reads, npos when it reads none (no header, or no item line after it).
    std::size_t lineOf(std::string_view folder) const;
    // The same for folder number (folderNumber), without a lookup.
    std::size_t lineOfNumber(std::size_t number) const {
        return folderLines_[number] == kNoLine ? npos : folderLines_[number];
    }
    // The number of item lines that a folder reads, and item line k of them, in the order of the file.
    // The view holds while the snapshot does.
    std::size_t lineCount() const { return lines_.size(); }
    std::string_view itemLine(std::size_t k) const { return lines_[k]; }
    // The folders that read item line k, in the order of their first headers.
    std::vector<std::string_view> readersOf(std::size_t k) const;
    // The number of lines the tree's rules call item lines, whether a folder reads them or not.
    std::size_t itemLineCount() const { return itemLineCount_; }

    // Every folder with a header, numbered from 0 in the order of their first headers, for readers
    // that keep a mark per folder: the number of folder, npos when it has no header.
    std::size_t folderCount() const { return folderLines_.size(); }
    std::size_t folderNumber(std::string_view folder) const;
    // The identifier of folder number, a view that holds while the snapshot does.
    std::string_view folderId(std::size_t number) const {
        return {idChunks_[number / kIdsPerChunk].get() + (number % kIdsPerChunk) * kIdWidth, kIdWidth};
    }

private:
    void startFolder(std::string_view folder);
    void grow();
    // Puts folder number, whose identifier hashes to hash, in the first free slot of table from there.
    static void place(std::vector<std::uint64_t>& table, std::size_t hash, std::size_t number);
    static constexpr std::uint64_t kNumberMask = 0xFFFFFFFFu;
    static std::uint64_t fingerprintOf(std::size_t hash) {
        return static_cast<std::uint64_t>(hash) & ~kNumberMask;
    }

    // A header's identifier is its bytes 1 to 36, whatever they are: the identifiers stand side by side
    // in chunks that never move, found by the folder's number alone.
    static constexpr std::size_t kIdWidth = 36;
    static constexpr std::size_t kIdsPerChunk = 1 << 14;
    static constexpr std::uint32_t kNoLine = static_cast<std::uint32_t>(-1);
    // A slot of the table: the folder's number in the low half, the high half of its hash in the high
    // half, so that a probe looks at another folder's identifier only when that half matches.
    static constexpr std::uint64_t kEmpty = static_cast<std::uint64_t>(-1);

    KeptText kept_;                                 // the item lines' bytes, copied once
    std::vector<std::string_view> lines_;           // the item lines read
    std::vector<std::unique_ptr<char[]>> idChunks_; // the identifiers of the headers, by number
    std::vector<std::uint32_t> folderLines_;        // per folder: the item line it reads, kNoLine
    std::vector<std::uint32_t> readersStart_;       // per item line: its first reader (they follow in order)
    std::vector<std::uint64_t> table_;              // open addressing: slots as above, kEmpty
    std::size_t waitingFrom_ = 0;                   // the folders from here on wait for an item line
    std::size_t itemLineCount_ = 0;
};
