/*
 * Keeps a set of identifiers and tells on each insert whether the identifier is new. One that
 * packs into two 64-bit halves goes to an open-addressing table split into parts, the all-zero one
 * to a flag, and any other to others_ as text. Keys are not removed, so a probe may stop at the
 * first empty slot.
 */
#include "seenheaders.h"

#include "sectionline.h"

#include <algorithm>

namespace {

// The value of a lower-case hexadecimal digit, or -1.
int digitValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

std::uint64_t slotHash(std::uint64_t high, std::uint64_t low) {
    std::uint64_t hash = (high ^ (low * 0x9e3779b97f4a7c15ULL)) * 0xc2b2ae3d27d4eb4fULL;
    // The low bits of a product depend only on the low bits of its factors, so high bits are
    // folded down for choosing the slot; the top bits, which choose the part, stay unchanged.
    return hash ^ (hash >> 31);
}

} // namespace

bool SeenHeaders::packed(std::string_view id, Key& key) {
    // Only lower-case digits: the same value in upper case is another identifier, whose text is kept.
    if (id.size() != sectionline::kIdLength)
        return false;
    std::uint64_t halves[2] = {0, 0};
    std::size_t digits = 0;
    for (std::size_t i = 0; i < id.size(); ++i) {
        if (i == 8 || i == 13 || i == 18 || i == 23) {
            if (id[i] != '-')
                return false;
            continue;
        }
        const int value = digitValue(id[i]);
        if (value < 0)
            return false;
        std::uint64_t& half = halves[digits / 16];
        half = half << 4 | static_cast<std::uint64_t>(value);
        ++digits;
    }
    key = {halves[0], halves[1]};
    return true;
}

bool SeenHeaders::insert(std::string_view id) {
    Key key;
    if (!packed(id, key))
        return others_.insert(id, false).second;
    if (key == Key{}) {
        const bool fresh = !zeroSeen_;
        zeroSeen_ = true;
        return fresh;
    }
    return insertPacked(key);
}

bool SeenHeaders::insertPacked(const Key& key) {
    const std::uint64_t hash = slotHash(key.high, key.low);
    Part& part = parts_[hash >> (64 - kPartBits)];
    // The probe below needs an empty slot to end on. A part without slots gets 8; with 4 keys in 8
    // slots, the next insert makes 16.
    if (2 * (part.count + 1) > part.slots.size())
        part.grow();
    const std::size_t mask = part.slots.size() - 1;
    for (std::size_t at = hash & mask;; at = (at + 1) & mask) {
        Key& slot = part.slots[at];
        if (slot == key)
            return false;
        if (slot == Key{}) {
            slot = key;
            ++part.count;
            ++count_;
            return true;
        }
    }
}

void SeenHeaders::Part::grow() {
    std::vector<Key> old(std::max<std::size_t>(8, 2 * slots.size()));
    old.swap(slots);
    const std::size_t mask = slots.size() - 1;
    for (const Key& key : old) {
        if (key == Key{})
            continue;
        // The mask has changed, so each key is placed anew; the keys are distinct, so only an
        // empty slot is looked for.
        std::size_t at = slotHash(key.high, key.low) & mask;
        while (!(slots[at] == Key{}))
            at = (at + 1) & mask;
        slots[at] = key;
    }
}
