#pragma once

#include "idnumbers.h"

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

// The identifiers of the section headers a walk of the tree has read, to tell a folder's first header
// from a later one. A header's identifier in the canonical lower-case form the phone writes is kept as
// its sixteen bytes of value, in the slot its hash leads to: no copy of its text, and one place in
// memory to look at. Any other identifier is copied as it is.
class SeenHeaders {
public:
    // Adds id; true when it was not there before.
    bool insert(std::string_view id);
    bool empty() const { return count_ == 0 && others_.size() == 0; }

private:
    struct Key {
        std::uint64_t high = 0;
        std::uint64_t low = 0;
        bool operator==(const Key& other) const { return high == other.high && low == other.low; }
    };
    // The value of a canonical lower-case identifier; false for any other.
    static bool packed(std::string_view id, Key& key);
    bool insertPacked(const Key& key);

    // The table in parts, the top bits of a key's hash choosing the part, each grown on its own:
    // growing copies one small part, and the memory of the whole is never held twice. Each part is
    // open addressing, at most half full; the value 0 marks an empty slot, so the identifier of value
    // 0 is told by a flag of its own.
    struct Part {
        std::vector<Key> slots;
        std::size_t count = 0;
        void grow();
    };
    static constexpr std::size_t kPartBits = 8;
    std::vector<Part> parts_ = std::vector<Part>(std::size_t{1} << kPartBits);
    std::size_t count_ = 0;
    bool zeroSeen_ = false;
    IdNumbers others_;
};
