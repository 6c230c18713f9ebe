#include "treesnapshot.h"

#include "blocklinereader.h"
#include "chunkedlines.h"
#include "identifier.h"
#include "identifierhash.h"
#include "sectionline.h"
#include "snapshotcut.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <istream>

namespace {

// Asks the processor to fetch what at points to, where the compiler offers that.
void prefetch(const void* at) {
#if defined(__GNUC__)
    __builtin_prefetch(at);
#else
    (void)at;
#endif
}

} // namespace

bool TreeSnapshot::plainPieces(std::string_view text, std::vector<std::string_view>& ids) {
    ids.clear();
    if (!isOwnItemForm(text))
        return false;
    for (std::size_t at = sectionline::kItemsPrefix.size(); at < text.size(); at += sectionline::kItemStride)
        ids.push_back(text.substr(at, sectionline::kIdLength));
    return true;
}

void TreeSnapshot::read(std::istream& in) {
    read(in, ChunkedReading::forRestOf(*in.rdbuf()));
}

void TreeSnapshot::read(std::istream& in, const ChunkedReading& how) {
    *this = TreeSnapshot();
    table_.assign(kFirstTableSize, kEmpty);
    tableBits_ = kFirstTableBits;
    capacity_ = kFirstTableSize / 2;
    if (const std::streamsize left = in.rdbuf()->in_avail(); left > 0)
        reserveFor(static_cast<std::size_t>(left));
    BlockLineReader reader(*in.rdbuf());
    // What needs no table (cutting the lines, checking their form, hashing, the digests) is done
    // chunk by chunk, on threads of its own for a large tree; the numbering follows here in turn.
    readInChunks<SnapshotCut>(reader, how, cutSnapshotLines, [this](const SnapshotCut& cut) { take(cut); });
}

void TreeSnapshot::take(const SnapshotCut& cut) {
    for (std::size_t k = 0; k < cut.lines.size(); ++k) {
        const SnapshotCut::Line& line = cut.lines[k];
        if (line.header) {
            startFolder(cut.ids[line.first], cut.hashes[line.first]);
            continue;
        }
        ++itemLineCount_;
        if (waitingFrom_ == folderLines_.size())
            continue;
        // The item line answers every folder waiting, as ItemLineWalk gives it to them.
        auto number = static_cast<std::uint32_t>(lineCount());
        for (std::size_t f = waitingFrom_; f < folderLines_.size(); ++f)
            folderLines_[f] = number;
        readersStart_.push_back(static_cast<std::uint32_t>(waitingFrom_));
        waitingFrom_ = folderLines_.size();
        takeLine(cut, k);
    }
}

void TreeSnapshot::reserveFor(std::size_t bytes) {
    // A folder takes a header line (and its line feed) at least, and an item line read needs a folder
    // of its own before it; a plain identifier takes its bytes and what ends it.
    const std::size_t folders = bytes / (sectionline::kHeaderLength + 1) + 1;
    const std::size_t ids = bytes / sectionline::kItemStride + 1;
    folderIds_.reserve(folders);
    folderLines_.reserve(folders);
    readersStart_.reserve(folders);
    lineStarts_.reserve(folders + 1);
    digests_.reserve(folders);
    ids_.reserve(ids);
    idFolders_.reserve(folders + ids);
}

void TreeSnapshot::takeLine(const SnapshotCut& cut, std::size_t k) {
    const SnapshotCut::Line& line = cut.lines[k];
    const std::uint32_t first = line.first;
    const std::uint32_t count = cut.end(k) - first;
    digests_.push_back(line.digest);
    if (line.plain) {
        numberPlain(cut.ids.data() + first, cut.hashes.data() + first, count);
    } else {
        spelled_.push_back(static_cast<std::uint32_t>(lineCount()));
        spelledText_.push_back(kept_.keep(line.text));
        for (std::uint32_t at = first; at < first + count; ++at)
            ids_.push_back(numberOf(cut.ids[at], cut.hashes[at]));
    }
    lineStarts_.push_back(static_cast<std::uint32_t>(ids_.size()));
}

void TreeSnapshot::numberPlain(const std::string_view* ids, const std::uint64_t* hashes, std::size_t count) {
    // An identifier that stood on an item line before mostly stands after the one it stood after
    // then, which was numbered right before it: the identifier numbered after the last one is tried
    // first, a look at one identifier's bytes. For the others, the slot a probe starts at is asked for
    // a few identifiers ahead, so that the table's cache misses over a long line overlap rather than
    // come one after another, and no more are asked for at once than the processor keeps in flight.
    constexpr std::size_t kAhead = 8;
    for (std::size_t k = 0; k < std::min(kAhead, count); ++k)
        prefetch(&table_[homeOf(hashes[k])]);
    for (std::size_t k = 0; k < count; ++k) {
        if (k + kAhead < count)
            prefetch(&table_[homeOf(hashes[k + kAhead])]);
        const std::uint32_t next = lastItem_ + 1;
        lastItem_ = numbersAs(next, ids[k].data()) ? next : numberOf(ids[k], hashes[k]);
        ids_.push_back(lastItem_);
    }
}

void TreeSnapshot::startFolder(std::string_view folder, std::uint64_t hash) {
    static_assert(kIdWidth == sectionline::kIdLength, "a header holds one identifier");
    // Headers mostly follow in the order their folders were first named on the lines before them (a
    // tree laid out level by level): the identifier numbered after the last header's is tried before
    // the table, a look at bytes most likely in the cache already.
    std::uint32_t id = lastHeader_ + 1;
    if (!numbersAs(id, folder.data()))
        id = numberOf(folder, hash);
    lastHeader_ = id;
    // A later header of the same folder starts nothing new.
    if (idFolders_[id] != kNone)
        return;
    idFolders_[id] = static_cast<std::uint32_t>(folderLines_.size());
    folderIds_.push_back(id);
    folderLines_.push_back(kNone);
}

std::uint32_t TreeSnapshot::numberOf(std::string_view text, std::uint64_t hash) {
    std::uint64_t fingerprint = fingerprintOf(hash);
    std::size_t mask = table_.size() - 1;
    for (std::size_t slot = homeOf(hash); table_[slot] != kEmpty; slot = (slot + 1) & mask) {
        std::uint64_t entry = table_[slot];
        if ((entry & ~kNumberMask) == fingerprint &&
            std::memcmp(idText(entry & kNumberMask).data(), text.data(), kIdWidth) == 0)
            return static_cast<std::uint32_t>(entry & kNumberMask);
    }
    if (idCount() == capacity_ && tableBits_ < kMostTableBits)
        grow();
    auto id = static_cast<std::uint32_t>(idCount());
    if (id % kIdsPerChunk == 0)
        // Left uninitialised: each identifier is written before it is read.
        idChunks_.emplace_back(new char[kIdsPerChunk * kIdWidth]);
    std::copy(text.begin(), text.end(), idChunks_.back().get() + (id % kIdsPerChunk) * kIdWidth);
    idFolders_.push_back(kNone);
    place(fingerprintOf(hash) | id);
    return id;
}

void TreeSnapshot::place(std::uint64_t entry) {
    std::size_t mask = table_.size() - 1;
    std::size_t slot = homeOf(entry);
    while (table_[slot] != kEmpty)
        slot = (slot + 1) & mask;
    table_[slot] = entry;
}

void TreeSnapshot::grow() {
    // A slot's home is the top bits of the hash, which its entry keeps: each entry moves from where
    // it stands to about twice as far on, so the old table is read and the new one written in order,
    // and no identifier's text is hashed again.
    std::vector<std::uint64_t> old(2 * table_.size(), kEmpty);
    old.swap(table_);
    capacity_ *= 2;
    ++tableBits_;
    for (std::uint64_t entry : old) {
        if (entry != kEmpty)
            place(entry);
    }
}

std::size_t TreeSnapshot::idNumber(std::string_view text) const {
    if (table_.empty() || text.size() != kIdWidth)
        return npos;
    std::uint64_t hash = identifierHash(text);
    std::uint64_t fingerprint = fingerprintOf(hash);
    std::size_t mask = table_.size() - 1;
    for (std::size_t slot = homeOf(hash); table_[slot] != kEmpty; slot = (slot + 1) & mask) {
        std::uint64_t entry = table_[slot];
        if ((entry & ~kNumberMask) == fingerprint && idText(entry & kNumberMask) == text)
            return entry & kNumberMask;
    }
    return npos;
}

std::size_t TreeSnapshot::folderNumber(std::string_view folder) const {
    std::size_t id = idNumber(folder);
    return id == npos ? npos : folderOfId(id);
}

std::size_t TreeSnapshot::lineOf(std::string_view folder) const {
    std::size_t number = folderNumber(folder);
    return number == npos ? npos : lineOfNumber(number);
}

bool TreeSnapshot::isSpelled(std::size_t k) const {
    return std::binary_search(spelled_.begin(), spelled_.end(), static_cast<std::uint32_t>(k));
}

std::string_view TreeSnapshot::itemLine(std::size_t k) const {
    auto spelled = std::lower_bound(spelled_.begin(), spelled_.end(), static_cast<std::uint32_t>(k));
    if (spelled != spelled_.end() && *spelled == k)
        return spelledText_[static_cast<std::size_t>(spelled - spelled_.begin())];
    if (auto done = spelledOut_.find(k); done != spelledOut_.end())
        return done->second;
    // The store's own form: its identifiers joined by single separators after the prefix.
    std::string text(sectionline::kItemsPrefix);
    for (const std::uint32_t* id = idsBegin(k); id != idsEnd(k); ++id) {
        if (id != idsBegin(k))
            text += sectionline::kSeparator;
        text += idText(*id);
    }
    std::string_view kept = spelledOutText_.keep(text);
    spelledOut_.emplace(k, kept);
    return kept;
}

std::vector<std::string_view> TreeSnapshot::readersOf(std::size_t k) const {
    std::size_t end = k + 1 < readersStart_.size() ? readersStart_[k + 1] : waitingFrom_;
    std::vector<std::string_view> readers;
    for (std::size_t f = readersStart_[k]; f < end; ++f)
        readers.push_back(folderId(f));
    return readers;
}
