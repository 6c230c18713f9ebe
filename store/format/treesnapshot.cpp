#include "treesnapshot.h"

#include "blocklinereader.h"
#include "identifier.h"
#include "identifierhash.h"
#include "itemline.h"
#include "sectionline.h"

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

// The digest of a line: FNV-1a, 64 bits, over its bytes.
constexpr std::uint64_t kFnvStart = 0xcbf29ce484222325ull;
constexpr std::uint64_t kFnvPrime = 0x100000001b3ull;

std::uint64_t fnv1a(std::uint64_t hash, std::string_view bytes) {
    for (char byte : bytes)
        hash = (hash ^ static_cast<unsigned char>(byte)) * kFnvPrime;
    return hash;
}

// Whether text has the shape of an item line in the store's own form or its prefix alone: after the
// prefix, a piece of an identifier's length every kItemStride bytes, a separator between two and none
// after the last. The pieces are not looked at.
bool hasOwnShape(std::string_view text) {
    using namespace sectionline;
    if (!startsWith(text, kItemsPrefix))
        return false;
    const std::string_view body = text.substr(kItemsPrefix.size());
    return body.empty() || hasOwnItemsShape(body);
}

// Whether text is an item line in the store's own form or its prefix alone: of that shape, with a
// plain identifier for each piece.
bool isOwnForm(std::string_view text) {
    using namespace sectionline;
    if (!hasOwnShape(text))
        return false;
    for (std::size_t at = kItemsPrefix.size(); at < text.size(); at += kItemStride) {
        if (!isCanonicalUuid(text.substr(at, kIdLength)))
            return false;
    }
    return true;
}

} // namespace

bool TreeSnapshot::plainPieces(std::string_view text, std::vector<std::string_view>& ids) {
    ids.clear();
    if (!isOwnForm(text))
        return false;
    for (std::size_t at = sectionline::kItemsPrefix.size(); at < text.size(); at += sectionline::kItemStride)
        ids.push_back(text.substr(at, sectionline::kIdLength));
    return true;
}

void TreeSnapshot::read(std::istream& in) {
    *this = TreeSnapshot();
    table_.assign(kFirstTableSize, kEmpty);
    tableBits_ = kFirstTableBits;
    capacity_ = kFirstTableSize / 2;
    if (std::streamsize left = in.rdbuf()->in_avail(); left > 0)
        reserveFor(static_cast<std::size_t>(left));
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
        auto k = static_cast<std::uint32_t>(lineCount());
        for (std::size_t f = waitingFrom_; f < folderLines_.size(); ++f)
            folderLines_[f] = k;
        readersStart_.push_back(static_cast<std::uint32_t>(waitingFrom_));
        waitingFrom_ = folderLines_.size();
        takeLine(line);
    }
    digestPlainLines();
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

void TreeSnapshot::takeLine(std::string_view line) {
    auto k = static_cast<std::uint32_t>(lineCount());
    if (takePlain(line)) {
        // Taken with the others once the whole tree is read (digestPlainLines).
        digests_.push_back(0);
    } else {
        digests_.push_back(fnv1a(kFnvStart, line));
        spelled_.push_back(k);
        spelledText_.push_back(kept_.keep(line));
        ItemLine::itemsOf(line, pieces_);
        for (std::string_view piece : pieces_) {
            if (isCanonicalUuid(piece))
                ids_.push_back(numberOf(piece, identifierHash(piece)));
        }
    }
    lineStarts_.push_back(static_cast<std::uint32_t>(ids_.size()));
}

void TreeSnapshot::digestPlainLines() {
    // A line's hash is one chain of multiplies, byte after byte; the lines' chains are taken four side
    // by side, so that each waits on its own multiply while the others' go on. A line in the store's
    // own form is the prefix, then its identifiers with a separator before each but the first.
    constexpr std::size_t kLanes = 4;
    const std::uint64_t afterPrefix = fnv1a(kFnvStart, sectionline::kItemsPrefix);
    std::vector<std::uint32_t> lanes;
    auto finish = [&](std::size_t k, std::uint64_t hash, const std::uint32_t* id) {
        for (; id != idsEnd(k); ++id) {
            if (id != idsBegin(k))
                hash = (hash ^ static_cast<unsigned char>(sectionline::kSeparator)) * kFnvPrime;
            hash = fnv1a(hash, idText(*id));
        }
        digests_[k] = hash;
    };
    auto digestLanes = [&] {
        std::uint64_t hash[kLanes];
        const std::uint32_t* id[kLanes];
        std::size_t common = static_cast<std::size_t>(-1);
        for (std::size_t lane = 0; lane < lanes.size(); ++lane) {
            hash[lane] = afterPrefix;
            id[lane] = idsBegin(lanes[lane]);
            common = std::min(common, static_cast<std::size_t>(idsEnd(lanes[lane]) - id[lane]));
        }
        if (lanes.size() == kLanes && common > 0)
            digestSideBySide(hash, id, common);
        for (std::size_t lane = 0; lane < lanes.size(); ++lane)
            finish(lanes[lane], hash[lane], id[lane]);
        lanes.clear();
    };
    std::size_t spelled = 0;
    for (std::size_t k = 0; k < lineCount(); ++k) {
        if (spelled < spelled_.size() && spelled_[spelled] == k) {
            ++spelled;
            continue;
        }
        lanes.push_back(static_cast<std::uint32_t>(k));
        if (lanes.size() == kLanes)
            digestLanes();
    }
    digestLanes();
}

void TreeSnapshot::digestSideBySide(std::uint64_t (&hash)[4], const std::uint32_t* (&ids)[4],
                                    std::size_t count) const {
    const std::uint32_t* first[4] = {ids[0], ids[1], ids[2], ids[3]};
    std::uint64_t h0 = hash[0], h1 = hash[1], h2 = hash[2], h3 = hash[3];
    auto step = [](std::uint64_t h, char byte) { return (h ^ static_cast<unsigned char>(byte)) * kFnvPrime; };
    for (std::size_t i = 0; i < count; ++i) {
        if (i > 0) {
            h0 = step(h0, sectionline::kSeparator);
            h1 = step(h1, sectionline::kSeparator);
            h2 = step(h2, sectionline::kSeparator);
            h3 = step(h3, sectionline::kSeparator);
        }
        const char* t0 = idText(ids[0][i]).data();
        const char* t1 = idText(ids[1][i]).data();
        const char* t2 = idText(ids[2][i]).data();
        const char* t3 = idText(ids[3][i]).data();
        for (std::size_t b = 0; b < kIdWidth; ++b) {
            h0 = step(h0, t0[b]);
            h1 = step(h1, t1[b]);
            h2 = step(h2, t2[b]);
            h3 = step(h3, t3[b]);
        }
    }
    hash[0] = h0, hash[1] = h1, hash[2] = h2, hash[3] = h3;
    for (std::size_t lane = 0; lane < 4; ++lane)
        ids[lane] = first[lane] + count;
}

bool TreeSnapshot::takePlain(std::string_view line) {
    if (!hasOwnShape(line))
        return false;
    using sectionline::kIdLength, sectionline::kItemStride;
    // An identifier that stood on an item line before mostly stands after the one it stood after
    // then, which was numbered right before it: the identifier numbered after the last one taken is
    // tried first, a look at one identifier's bytes. Only the others are hashed, and each slot a
    // probe starts at is asked for a few of them before its probe, so that the table's cache misses
    // over a long line overlap rather than come one after another, and no more are asked for at once
    // than the processor keeps in flight.
    constexpr std::size_t kAhead = 8;
    inTurn_.clear();
    hashes_.clear();
    // Where the guesses stand along the line; the snapshot's own is moved only once the line is taken,
    // so a line refused half way leaves it as it was.
    std::uint32_t last = lastItem_;
    for (std::size_t at = sectionline::kItemsPrefix.size(); at < line.size(); at += kItemStride) {
        const char* text = line.data() + at;
        const std::uint32_t next = last + 1;
        const bool inTurn = numbersAs(next, text);
        // An identifier no header names was numbered from an item line, as a plain identifier: the same
        // bytes are one too. A header's bytes may be any.
        if (!(inTurn && idFolders_[next] == kNone) && !isCanonicalUuid(std::string_view(text, kIdLength)))
            return false;
        if (inTurn) {
            inTurn_.push_back(last = next);
            continue;
        }
        inTurn_.push_back(kNone);
        hashes_.push_back(identifierHash(std::string_view(text, kIdLength)));
        if (hashes_.size() <= kAhead)
            prefetch(&table_[homeOf(hashes_.back())]);
    }
    std::size_t at = sectionline::kItemsPrefix.size();
    std::size_t hashed = 0;
    for (std::uint32_t number : inTurn_) {
        if (number == kNone) {
            if (hashed + kAhead < hashes_.size())
                prefetch(&table_[homeOf(hashes_[hashed + kAhead])]);
            number = numberOf(line.substr(at, kIdLength), hashes_[hashed++]);
        }
        ids_.push_back(number);
        at += kItemStride;
    }
    if (!inTurn_.empty())
        lastItem_ = inTurn_.back() == kNone ? ids_.back() : inTurn_.back();
    return true;
}

void TreeSnapshot::startFolder(std::string_view folder) {
    static_assert(kIdWidth == sectionline::kIdLength, "a header holds one identifier");
    // Headers mostly follow in the order their folders were first named on the lines before them (a
    // tree laid out level by level): the identifier numbered after the last header's is tried before
    // the table, a look at bytes most likely in the cache already.
    std::uint32_t id = lastHeader_ + 1;
    if (!numbersAs(id, folder.data()))
        id = numberOf(folder, identifierHash(folder));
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
