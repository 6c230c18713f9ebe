#include "treesnapshot.h"

#include "blocklinereader.h"
#include "identifier.h"
#include "identifierhash.h"
#include "itemline.h"
#include "sectionline.h"

#include <algorithm>
#include <array>
#include <istream>

namespace {

// isCanonicalUuid for the 36 bytes at id, by a table: a read checks a million pieces, and a test
// holds the two to the same answer for every byte at every place.
bool isPlainId(const char* id) {
    static const std::array<bool, 256> hex = [] {
        std::array<bool, 256> digits{};
        for (char c : std::string_view("0123456789abcdefABCDEF"))
            digits[static_cast<unsigned char>(c)] = true;
        return digits;
    }();
    if (id[8] != '-' || id[13] != '-' || id[18] != '-' || id[23] != '-')
        return false;
    bool plain = true;
    for (std::size_t i = 0; i < sectionline::kIdLength; ++i) {
        if (i != 8 && i != 13 && i != 18 && i != 23)
            plain &= hex[static_cast<unsigned char>(id[i])];
    }
    return plain;
}

std::uint64_t fnv1a(std::string_view bytes) {
    std::uint64_t hash = 0xcbf29ce484222325ull;
    for (char byte : bytes) {
        hash ^= static_cast<unsigned char>(byte);
        hash *= 0x100000001b3ull;
    }
    return hash;
}

} // namespace

bool TreeSnapshot::plainPieces(std::string_view text, std::vector<std::string_view>& ids) {
    ids.clear();
    if (!sectionline::startsWith(text, sectionline::kItemsPrefix))
        return false;
    std::size_t at = sectionline::kItemsPrefix.size();
    while (at < text.size()) {
        std::string_view id = text.substr(at, sectionline::kIdLength);
        if (id.size() != sectionline::kIdLength || !isPlainId(id.data())) {
            ids.clear();
            return false;
        }
        ids.push_back(id);
        at += sectionline::kIdLength;
        // One separator between two identifiers; one at the end is no longer this form.
        if (at < text.size() && (text[at] != sectionline::kSeparator || at + 1 == text.size())) {
            ids.clear();
            return false;
        }
        ++at;
    }
    return true;
}

void TreeSnapshot::read(std::istream& in) {
    *this = TreeSnapshot();
    table_.assign(kFirstTableSize, kEmpty);
    capacity_ = kFirstTableSize / 2;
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
}

void TreeSnapshot::takeLine(std::string_view line) {
    digests_.push_back(fnv1a(line));
    if (!takePlain(line)) {
        spelled_.push_back(static_cast<std::uint32_t>(lineCount() - 1));
        spelledText_.push_back(kept_.keep(line));
        ItemLine::itemsOf(line, pieces_);
        for (std::string_view piece : pieces_) {
            if (isCanonicalUuid(piece))
                ids_.push_back(numberOf(piece, identifierHash(piece)));
        }
    }
    lineStarts_.push_back(static_cast<std::uint32_t>(ids_.size()));
}

bool TreeSnapshot::takePlain(std::string_view line) {
    if (!plainPieces(line, pieces_))
        return false;
    for (std::string_view id : pieces_)
        ids_.push_back(numberOf(id, identifierHash(id)));
    return true;
}

void TreeSnapshot::startFolder(std::string_view folder) {
    static_assert(kIdWidth == sectionline::kIdLength, "a header holds one identifier");
    std::uint32_t id = numberOf(folder, identifierHash(folder));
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
    for (std::size_t slot = hash & mask; table_[slot] != kEmpty; slot = (slot + 1) & mask) {
        std::uint64_t entry = table_[slot];
        if ((entry & ~kNumberMask) == fingerprint && idText(entry & kNumberMask) == text)
            return static_cast<std::uint32_t>(entry & kNumberMask);
    }
    if (idCount() == capacity_)
        grow();
    auto id = static_cast<std::uint32_t>(idCount());
    if (id % kIdsPerChunk == 0)
        // Left uninitialised: each identifier is written before it is read.
        idChunks_.emplace_back(new char[kIdsPerChunk * kIdWidth]);
    std::copy(text.begin(), text.end(), idChunks_.back().get() + (id % kIdsPerChunk) * kIdWidth);
    idFolders_.push_back(kNone);
    place(table_, hash, id);
    return id;
}

void TreeSnapshot::place(std::vector<std::uint64_t>& table, std::uint64_t hash, std::uint32_t id) {
    std::size_t mask = table.size() - 1;
    std::size_t slot = hash & mask;
    while (table[slot] != kEmpty)
        slot = (slot + 1) & mask;
    table[slot] = fingerprintOf(hash) | id;
}

void TreeSnapshot::grow() {
    // In the identifiers' order, which reads their text in place and not at random.
    std::vector<std::uint64_t>().swap(table_);
    capacity_ *= 2;
    table_.assign(2 * capacity_, kEmpty);
    for (std::size_t id = 0; id < idCount(); ++id)
        place(table_, identifierHash(idText(id)), static_cast<std::uint32_t>(id));
}

std::size_t TreeSnapshot::idNumber(std::string_view text) const {
    if (table_.empty() || text.size() != kIdWidth)
        return npos;
    std::uint64_t hash = identifierHash(text);
    std::uint64_t fingerprint = fingerprintOf(hash);
    std::size_t mask = table_.size() - 1;
    for (std::size_t slot = hash & mask; table_[slot] != kEmpty; slot = (slot + 1) & mask) {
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
