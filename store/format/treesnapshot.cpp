#include "treesnapshot.h"

#include "blocklinereader.h"
#include "identifierhash.h"
#include "sectionline.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <istream>

void TreeSnapshot::read(std::istream& in) {
    *this = TreeSnapshot();
    table_.assign(1024, kEmpty);
    BlockLineReader reader(*in.rdbuf());
    std::string_view line;
    while (reader.next(line)) {
        sectionline::Kind kind = sectionline::classify(line);
        if (kind == sectionline::Kind::Header) {
            startFolder(sectionline::headerId(line));
            continue;
        }
        if (kind != sectionline::Kind::Items)
            continue;
        ++itemLineCount_;
        if (waitingFrom_ == folderLines_.size())
            continue;
        // The item line answers every folder waiting, as ItemLineWalk gives it to them.
        auto k = static_cast<std::uint32_t>(lines_.size());
        for (std::size_t f = waitingFrom_; f < folderLines_.size(); ++f)
            folderLines_[f] = k;
        readersStart_.push_back(static_cast<std::uint32_t>(waitingFrom_));
        waitingFrom_ = folderLines_.size();
        lines_.push_back(kept_.keep(line));
    }
}

void TreeSnapshot::startFolder(std::string_view folder) {
    // A later header of the same folder starts nothing new.
    if (folderNumber(folder) != npos)
        return;
    if (2 * (folderLines_.size() + 1) > table_.size())
        grow();
    static_assert(kIdWidth == sectionline::kIdLength, "a header holds one identifier");
    std::size_t number = folderLines_.size();
    if (number % kIdsPerChunk == 0)
        // Left uninitialised: each identifier is written before it is read.
        idChunks_.emplace_back(new char[kIdsPerChunk * kIdWidth]);
    std::copy(folder.begin(), folder.end(), idChunks_.back().get() + (number % kIdsPerChunk) * kIdWidth);
    folderLines_.push_back(kNoLine);
    place(table_, identifierHash(folder), number);
}

void TreeSnapshot::place(std::vector<std::uint64_t>& table, std::size_t hash, std::size_t number) {
    std::size_t mask = table.size() - 1;
    std::size_t slot = hash & mask;
    while (table[slot] != kEmpty)
        slot = (slot + 1) & mask;
    table[slot] = fingerprintOf(hash) | number;
}

void TreeSnapshot::grow() {
    std::vector<std::uint64_t> table(table_.size() * 2, kEmpty);
    for (std::uint64_t entry : table_) {
        if (entry != kEmpty)
            place(table, identifierHash(folderId(entry & kNumberMask)), entry & kNumberMask);
    }
    table_.swap(table);
}

std::size_t TreeSnapshot::folderNumber(std::string_view folder) const {
    if (table_.empty() || folder.size() != kIdWidth)
        return npos;
    std::size_t hash = identifierHash(folder);
    std::uint64_t fingerprint = fingerprintOf(hash);
    std::size_t mask = table_.size() - 1;
    for (std::size_t slot = hash & mask; table_[slot] != kEmpty; slot = (slot + 1) & mask) {
        std::uint64_t entry = table_[slot];
        if ((entry & ~kNumberMask) == fingerprint && folderId(entry & kNumberMask) == folder)
            return entry & kNumberMask;
    }
    return npos;
}

std::size_t TreeSnapshot::lineOf(std::string_view folder) const {
    std::size_t number = folderNumber(folder);
    return number == npos ? npos : lineOfNumber(number);
}

std::vector<std::string_view> TreeSnapshot::readersOf(std::size_t k) const {
    std::size_t end = k + 1 < readersStart_.size() ? readersStart_[k + 1] : waitingFrom_;
    std::vector<std::string_view> readers;
    for (std::size_t f = readersStart_[k]; f < end; ++f)
        readers.push_back(folderId(f));
    return readers;
}
