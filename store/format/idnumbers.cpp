#include "idnumbers.h"

#include <algorithm>
#include <cstring>

void IdNumbers::reserve(std::size_t count) {
    // The list of identifiers with room to spare: a reader that meets a few more than it made room for
    // (the root, identifiers no catalogue holds) then does not copy the whole list into one twice as
    // large, and room it never takes is never touched.
    ids_.reserve(withRoomToSpare(count));
    // Kept at most half full, so a search ends after a step or two.
    std::size_t slots = 16;
    while (slots < 2 * count)
        slots *= 2;
    if (slots > slots_.size())
        grow(slots);
}

std::size_t IdNumbers::slotOf(std::string_view id, std::uint32_t hash) const {
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t at = hash & mask;; at = (at + 1) & mask) {
        const Slot& slot = slots_[at];
        if (slot.number == npos || (slot.hash == hash && ids_[slot.number] == id))
            return at;
    }
}

std::uint32_t IdNumbers::find(std::string_view id) const {
    return find(id, hashOf(id));
}

std::uint32_t IdNumbers::find(std::string_view id, std::uint32_t hash) const {
    if (slots_.empty())
        return npos;
    return slots_[slotOf(id, hash)].number;
}

void IdNumbers::roomFor(std::size_t count) {
    if (2 * (ids_.size() + count) <= slots_.size())
        return;
    std::size_t slots = std::max<std::size_t>(16, slots_.size());
    while (slots < 2 * (ids_.size() + count))
        slots *= 2;
    grow(slots);
}

void IdNumbers::prefetch(const std::uint32_t* hashes, std::size_t count) const {
    // In a table far larger than the cache each lookup costs misses one after the other: its slot,
    // then the identifier it holds, then that identifier's bytes. Taken a stage at a time over all
    // hashes, the misses of one stage overlap.
    if (slots_.empty())
        return;
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t k = 0; k < count; ++k)
        __builtin_prefetch(&slots_[hashes[k] & mask]);
    for (std::size_t k = 0; k < count; ++k) {
        const Slot& slot = slots_[hashes[k] & mask];
        if (slot.number != npos && slot.hash == hashes[k])
            __builtin_prefetch(&ids_[slot.number]);
    }
    for (std::size_t k = 0; k < count; ++k) {
        const Slot& slot = slots_[hashes[k] & mask];
        if (slot.number != npos && slot.hash == hashes[k])
            __builtin_prefetch(ids_[slot.number].data());
    }
}

std::pair<std::uint32_t, bool> IdNumbers::insert(std::string_view id, bool lasting) {
    return insertHashed(id, hashOf(id), lasting);
}

void IdNumbers::insertAll(const std::string_view* ids, std::size_t count, bool lasting,
                          std::uint32_t* numbers) {
    roomFor(count);
    hashes_.resize(count);
    for (std::size_t k = 0; k < count; ++k)
        hashes_[k] = hashOf(ids[k]);
    prefetch(hashes_.data(), count);
    for (std::size_t k = 0; k < count; ++k)
        numbers[k] = insertHashed(ids[k], hashes_[k], lasting).first;
}

std::pair<std::uint32_t, bool> IdNumbers::insertHashed(std::string_view id, std::uint32_t hash,
                                                       bool lasting) {
    if (2 * (ids_.size() + 1) > slots_.size())
        grow(std::max<std::size_t>(16, 2 * slots_.size()));
    Slot& slot = slots_[slotOf(id, hash)];
    if (slot.number != npos)
        return {slot.number, false};
    slot = {hash, static_cast<std::uint32_t>(ids_.size())};
    ids_.push_back(lasting ? id : copies_.keep(id));
    return {slot.number, true};
}

void IdNumbers::grow(std::size_t slots) {
    std::vector<Slot> old(slots, Slot{});
    old.swap(slots_);
    const std::size_t mask = slots_.size() - 1;
    for (const Slot& slot : old) {
        if (slot.number == npos)
            continue;
        std::size_t at = slot.hash & mask;
        while (slots_[at].number != npos)
            at = (at + 1) & mask;
        slots_[at] = slot;
    }
}
