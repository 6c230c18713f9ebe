#pragma once

#include "kepttext.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iosfwd>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

struct ChunkedReading;
struct SnapshotCut;

// The item lines of a whole menu tree as one read found them, for the changes that look at every
// folder at once (an outline's export and import). Each folder with a header gets the item line a
// listing of it reads (ItemLineWalk's rule): folders whose headers no item line stands between share
// the next one.
//
// Held compactly, as a million-line tree is. Every identifier met (a header's, or a plain identifier
// on an item line that a folder reads) is kept once and numbered; a line in the store's own form
// ("Items = " and canonical identifiers joined by single ";") is held as its identifiers' numbers
// alone, which give its bytes back exactly, and only a line in any other form keeps its bytes. Each
// line's digest is taken once, as part of the read.
class TreeSnapshot {
public:
    static constexpr std::size_t npos = static_cast<std::size_t>(-1);

    // Reads the whole tree from in, on threads beside this one for a large tree.
    void read(std::istream& in);
    // The same, on the threads how says: what is read is the same on any.
    void read(std::istream& in, const ChunkedReading& how);

    // Which item line folder reads, npos when it reads none (no header, or no item line after it).
    std::size_t lineOf(std::string_view folder) const;
    // The same for folder number (folderNumber), without a lookup.
    std::size_t lineOfNumber(std::size_t number) const {
        return folderLines_[number] == kNone ? npos : folderLines_[number];
    }
    // The number of item lines that a folder reads, and item line k of them, in the order of the file,
    // byte for byte. The view holds while the snapshot does (a line held by its numbers is spelled out
    // once, when first asked for: a snapshot is for one thread at a time). Readers that want a line's
    // identifiers ask idsBegin and idsEnd, which spell out nothing.
    std::size_t lineCount() const { return lineStarts_.size() - 1; }
    std::string_view itemLine(std::size_t k) const;
    // The FNV-1a hash (64 bits) of item line k's bytes.
    std::uint64_t lineDigest(std::size_t k) const { return digests_[k]; }
    // The plain identifiers on item line k (its pieces that are canonical identifiers, as ItemLine
    // splits it), in line order, as identifier numbers (idText): [begin, end).
    const std::uint32_t* idsBegin(std::size_t k) const { return ids_.data() + lineStarts_[k]; }
    const std::uint32_t* idsEnd(std::size_t k) const { return ids_.data() + lineStarts_[k + 1]; }
    // Whether item line k is in the store's own form (its plain identifiers are then all it holds).
    bool isPlain(std::size_t k) const { return !isSpelled(k); }
    // True when text is an item line in the store's own form or its prefix alone: ids then gets its
    // pieces, as ItemLine gives them, views of text. False, with ids empty, for any other line.
    static bool plainPieces(std::string_view text, std::vector<std::string_view>& ids);
    // The folders that read item line k, in the order of their first headers.
    std::vector<std::string_view> readersOf(std::size_t k) const;
    // The number of lines the tree's rules call item lines, whether a folder reads them or not.
    std::size_t itemLineCount() const { return itemLineCount_; }

    // Every folder with a header, numbered from 0 in the order of their first headers, for readers
    // that keep a mark per folder: the number of folder, npos when it has no header.
    std::size_t folderCount() const { return folderLines_.size(); }
    std::size_t folderNumber(std::string_view folder) const;
    // The identifier of folder number, a view that holds while the snapshot does.
    std::string_view folderId(std::size_t number) const { return idText(folderIds_[number]); }

    // Every identifier kept (the folders' headers and the plain identifiers of the lines held),
    // numbered from 0 as first met: how many, the text of one (a view that holds while the snapshot
    // does), its number (npos when none is kept), and its folder number (npos when it has no header).
    std::size_t idCount() const { return idFolders_.size(); }
    std::string_view idText(std::size_t id) const {
        return {idChunks_[id / kIdsPerChunk].get() + (id % kIdsPerChunk) * kIdWidth, kIdWidth};
    }
    std::size_t idNumber(std::string_view text) const;
    std::size_t folderOfId(std::size_t id) const { return idFolders_[id] == kNone ? npos : idFolders_[id]; }

private:
    // Takes room at once for all that a tree of this many bytes can hold, so that no array is copied
    // as it grows; room never written to costs no memory, its pages never touched.
    void reserveFor(std::size_t bytes);
    // Takes what cut holds, in turn.
    void take(const SnapshotCut& cut);
    // hash is identifierHash(folder).
    void startFolder(std::string_view folder, std::uint64_t hash);
    // Takes item line k of cut, which answers the folders waiting.
    void takeLine(const SnapshotCut& cut, std::size_t k);
    // Numbers the count identifiers of a line in the store's own form, each with its hash.
    void numberPlain(const std::string_view* ids, const std::uint64_t* hashes, std::size_t count);
    bool isSpelled(std::size_t k) const;
    // The number of text (36 bytes), numbered now if it was not yet; hash is identifierHash(text).
    std::uint32_t numberOf(std::string_view text, std::uint64_t hash);
    // Whether number is an identifier's and its bytes are the 36 at text: a reader's guess that the
    // next header or item is the one numbered after the last, checked without the table.
    bool numbersAs(std::uint32_t number, const char* text) const {
        return number < idCount() && std::memcmp(idText(number).data(), text, kIdWidth) == 0;
    }
    void grow();
    // Puts entry (a slot's contents, as below) in the first free slot of the table from its home.
    void place(std::uint64_t entry);
    static constexpr std::uint64_t kNumberMask = 0xFFFFFFFFu;
    static std::uint64_t fingerprintOf(std::uint64_t hash) { return hash & ~kNumberMask; }
    // The slot a probe for hash (or for an entry, which keeps the hash's top bits) starts at.
    std::size_t homeOf(std::uint64_t hash) const {
        return static_cast<std::size_t>(hash >> (64 - tableBits_));
    }

    // A header's identifier is its bytes 1 to 36, whatever they are; a plain identifier on a line is
    // 36 bytes too. They stand side by side in chunks that never move, found by their number alone.
    static constexpr std::size_t kIdWidth = 36;
    static constexpr std::size_t kIdsPerChunk = 1 << 14;
    static constexpr std::uint32_t kNone = static_cast<std::uint32_t>(-1);
    // A slot of the table: the identifier's number in the low half, the high half of its hash in the
    // high half, so that a probe looks at another identifier's text only when that half matches. The
    // table has 2^tableBits_ slots, and a hash's home is its top tableBits_ bits, which the high half
    // holds up to 2^32 slots: there the table stops growing and fills past half (identifiers are
    // numbered in 32 bits, so they still fit).
    static constexpr std::uint64_t kEmpty = static_cast<std::uint64_t>(-1);
    static constexpr unsigned kFirstTableBits = 12;
    static constexpr unsigned kMostTableBits = 32;
    static constexpr std::size_t kFirstTableSize = std::size_t{1} << kFirstTableBits;

    std::vector<std::unique_ptr<char[]>> idChunks_; // the identifiers' text, by number
    std::vector<std::uint32_t> idFolders_;          // per identifier: its folder number, kNone
    std::vector<std::uint64_t> table_;              // open addressing: slots as above, kEmpty
    std::size_t capacity_ = 0;                      // the identifiers the table takes, half its slots
    unsigned tableBits_ = kFirstTableBits;
    std::vector<std::uint32_t> folderIds_;     // per folder: its identifier's number
    std::vector<std::uint32_t> folderLines_;   // per folder: the item line it reads, kNone
    std::vector<std::uint32_t> readersStart_;  // per item line: its first reader (they follow in order)
    std::vector<std::uint32_t> ids_;           // the lines' plain identifiers, line after line
    std::vector<std::uint32_t> lineStarts_{0}; // per item line: where its identifiers start in ids_
    std::vector<std::uint64_t> digests_;       // per item line: lineDigest
    // The lines in another form, by their number (few: the store writes its own form), and their bytes.
    std::vector<std::uint32_t> spelled_;
    KeptText kept_;
    std::vector<std::string_view> spelledText_;
    // The lines in the store's own form spelled out so far, for itemLine.
    mutable std::unordered_map<std::size_t, std::string_view> spelledOut_;
    mutable KeptText spelledOutText_;
    // The number of the identifier of the last header read; kNone before the first.
    std::uint32_t lastHeader_ = kNone;
    // The number of the last plain identifier of the last item line in the store's own form taken.
    std::uint32_t lastItem_ = kNone;
    std::size_t waitingFrom_ = 0; // the folders from here on wait for an item line
    std::size_t itemLineCount_ = 0;
};
