#include "registryrecords.h"

#include "identifierhash.h"
#include "sectionline.h"

#include <algorithm>
#include <cstring>

void RegistryRecords::clear() {
    std::string().swap(text_);
    std::vector<Record>().swap(records_);
    std::vector<std::uint64_t>().swap(slots_);
}

void RegistryRecords::reserveFor(std::size_t fileBytes) {
    text_.reserve(fileBytes);
    // A record is made only once a header line has given it its identifier, after the record before
    // it: the 38 bytes of the header and its line feed each (the last may lack the feed).
    records_.reserve(fileBytes / (sectionline::kHeaderLength + 1) + 1);
}

void RegistryRecords::add(std::string_view uuid, std::string_view name, int type) {
    Record record{text_.size(), static_cast<std::uint32_t>(uuid.size()), static_cast<std::uint8_t>(type)};
    text_.append(uuid);
    text_.append(name);
    records_.push_back(record);
}

RegistryRecordView RegistryRecords::operator[](std::size_t i) const {
    const Record& record = records_[i];
    std::size_t end = i + 1 < records_.size() ? records_[i + 1].at : text_.size();
    std::size_t nameAt = record.at + record.uuidSize;
    return {uuidOf(record), std::string_view(text_.data() + nameAt, end - nameAt), record.type};
}

void RegistryRecords::index() {
    // At most half full, so a probe ends after one or two slots.
    std::size_t capacity = 16;
    while (capacity < records_.size() * 2)
        capacity *= 2;
    slots_.assign(capacity, 0);
    const std::size_t mask = capacity - 1;
    // Each insertion's first slot is a miss in a table far larger than the cache. The hashes are taken
    // a few records ahead and their slots fetched meanwhile, so the misses overlap instead of queueing.
    constexpr std::size_t kAhead = 16;
    std::uint64_t ahead[kAhead];
    const std::size_t n = records_.size();
    for (std::size_t i = 0; i < std::min(kAhead, n); ++i) {
        ahead[i] = identifierHash(uuidOf(records_[i]));
        __builtin_prefetch(&slots_[ahead[i] & mask], 1);
    }
    for (std::size_t i = 0; i < n; ++i) {
        std::uint64_t hash = ahead[i % kAhead];
        if (i + kAhead < n) {
            std::uint64_t later = identifierHash(uuidOf(records_[i + kAhead]));
            ahead[i % kAhead] = later;
            __builtin_prefetch(&slots_[later & mask], 1);
        }
        insert(i, hash, mask);
    }
}

void RegistryRecords::insert(std::size_t record, std::uint64_t hash, std::size_t mask) {
    std::string_view uuid = uuidOf(records_[record]);
    std::uint64_t tag = hash & kTagBits;
    for (std::size_t slot = hash & mask;; slot = (slot + 1) & mask) {
        std::uint64_t held = slots_[slot];
        if (held == 0) {
            slots_[slot] = tag | (record + 1);
            return;
        }
        // A repeated identifier keeps pointing at its first record.
        if ((held & kTagBits) == tag && uuidOf(records_[(held & ~kTagBits) - 1]) == uuid)
            return;
    }
}

std::size_t RegistryRecords::firstOf(std::string_view uuid) const {
    return firstOf(uuid, identifierHash(uuid));
}

std::size_t RegistryRecords::distinct() const {
    // One pass over the slots, in order: far cheaper than looking every record up again.
    return static_cast<std::size_t>(
        std::count_if(slots_.begin(), slots_.end(), [](std::uint64_t held) { return held != 0; }));
}

std::size_t RegistryRecords::heldAtFirstSlot(std::uint64_t hash) const {
    std::uint64_t held = slots_[hash & (slots_.size() - 1)];
    if (held == 0 || (held & kTagBits) != (hash & kTagBits))
        return npos;
    return (held & ~kTagBits) - 1;
}

void RegistryRecords::prefetch(const std::uint64_t* hashes, std::size_t count) const {
    if (slots_.empty())
        return;
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t k = 0; k < count; ++k)
        __builtin_prefetch(&slots_[hashes[k] & mask]);
    for (std::size_t k = 0; k < count; ++k) {
        std::size_t record = heldAtFirstSlot(hashes[k]);
        if (record != npos)
            __builtin_prefetch(&records_[record]);
    }
    for (std::size_t k = 0; k < count; ++k) {
        std::size_t record = heldAtFirstSlot(hashes[k]);
        if (record != npos)
            __builtin_prefetch(text_.data() + records_[record].at);
    }
}
