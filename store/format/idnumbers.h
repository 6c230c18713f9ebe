#pragma once

#include "identifierhash.h"
#include "kepttext.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <utility>
#include <vector>

// Identifiers numbered 0, 1, 2 ... in the order they are first met, for the readers of the whole menu:
// one open-addressing table of small numbers, so a lookup costs one hash and, nearly always, one
// comparison, and no node or string is made per identifier. An identifier that outlives the table (a
// catalogue's record) is kept as a view; any other is copied once into large blocks of the table's own.
class IdNumbers {
public:
    static constexpr std::uint32_t npos = static_cast<std::uint32_t>(-1);
    using Hash = std::uint32_t; // hashOf's

    // Makes room for count identifiers without growing.
    void reserve(std::size_t count);
    // A count of places that leaves room to spare beyond count, for the lists that go with a reserved
    // table.
    static std::size_t withRoomToSpare(std::size_t count) { return count + count / 4 + 64; }
    // The number of id, npos when it was never met.
    std::uint32_t find(std::string_view id) const;
    // The number of id and whether it is new; a new id is kept as a view when lasting (its bytes stay
    // where they are while the table lives), else copied.
    std::pair<std::uint32_t, bool> insert(std::string_view id, bool lasting);
    // Inserts ids[0 .. count) in turn, as insert does, and sets numbers[k] to the number of ids[k]; an
    // id was new when its number is at least size() before the call. Faster than one insert at a time:
    // the places of all of them are fetched from memory together.
    void insertAll(const std::string_view* ids, std::size_t count, bool lasting, std::uint32_t* numbers);

    // For a reader that numbers many identifiers one after the other, as their order says, yet wants
    // their misses in the table to overlap: their hashes first (hashOf), then roomFor(count) and
    // prefetch(those hashes), then find or insert each with its hash. Between roomFor and the last of
    // them the table grows by at most count identifiers without moving.
    static std::uint32_t hashOf(std::string_view id) {
        return static_cast<std::uint32_t>(identifierHash(id));
    }
    // Makes room for count more identifiers without growing.
    void roomFor(std::size_t count);
    // Fetches from memory what a lookup of each of these hashes will look at. Only a hint: a lookup
    // after it gives the same answer, sooner.
    void prefetch(const std::uint32_t* hashes, std::size_t count) const;
    // find and insert for an id whose hash is hashOf(id).
    std::uint32_t find(std::string_view id, std::uint32_t hash) const;
    std::pair<std::uint32_t, bool> insert(std::string_view id, std::uint32_t hash, bool lasting) {
        return insertHashed(id, hash, lasting);
    }

    // The identifier numbered number, valid while the table lives.
    std::string_view operator[](std::uint32_t number) const { return ids_[number]; }
    std::size_t size() const { return ids_.size(); }

private:
    struct Slot {
        std::uint32_t hash = 0;
        std::uint32_t number = npos;
    };
    // The slot where id stands, or the empty one where it would go.
    std::size_t slotOf(std::string_view id, std::uint32_t hash) const;
    std::pair<std::uint32_t, bool> insertHashed(std::string_view id, std::uint32_t hash, bool lasting);
    void grow(std::size_t slots);

    std::vector<Slot> slots_;
    std::vector<std::string_view> ids_;
    // The identifiers that are not lasting, in blocks big enough that they cost nothing beside their
    // bytes and small enough for a short tree.
    KeptText copies_{64 * 1024};
    std::vector<std::uint32_t> hashes_; // insertAll's, kept for the next call
};
