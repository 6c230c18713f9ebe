#pragma once

#include "registryentry.h"

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

// One record of a catalogue seen where the catalogue holds it: the views stay valid until the records
// are cleared or added to.
struct RegistryRecordView {
    std::string_view uuid;
    std::string_view name;
    int type = 0;

    bool isFolder() const { return type == RegistryEntry::kFolderType; }
    // A copy that outlives the catalogue.
    RegistryEntry entry() const { return {std::string(uuid), std::string(name), type}; }
};

// The records of one registry file, held compactly: every identifier and name in one text arena, a
// small fixed record each, and one open-addressing index of record numbers hashed on the identifier's
// bytes. Nothing is allocated per record: a million records cost a few dozen allocations to make
// (the arenas growing) and three to free.
class RegistryRecords {
public:
    static constexpr std::size_t npos = static_cast<std::size_t>(-1);

    class iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = RegistryRecordView;
        using difference_type = std::ptrdiff_t;
        using pointer = void;
        using reference = RegistryRecordView;

        iterator(const RegistryRecords& records, std::size_t at) : records_(&records), at_(at) {}
        RegistryRecordView operator*() const { return (*records_)[at_]; }
        iterator& operator++() {
            ++at_;
            return *this;
        }
        bool operator==(const iterator& other) const { return at_ == other.at_; }
        bool operator!=(const iterator& other) const { return at_ != other.at_; }

    private:
        const RegistryRecords* records_;
        std::size_t at_;
    };

    // Forgets every record and the index, keeping none of their memory.
    void clear();
    // Makes room for the records of a file of this many bytes, so they are stored without the arena or
    // the records growing (and being copied as they grow): its size bounds the bytes of identifiers and
    // names its records hold, and their number, as each record starts with a header line of its own.
    // Pages never written cost nothing.
    void reserveFor(std::size_t fileBytes);
    // Appends a record, type being a type line's digit (the index does not see it until index() is
    // called).
    void add(std::string_view uuid, std::string_view name, int type);
    // Builds the index over the records added so far: an identifier leads to its first record.
    void index();

    std::size_t size() const { return records_.size(); }
    bool empty() const { return records_.empty(); }
    // Record i, in the order added; i below size().
    RegistryRecordView operator[](std::size_t i) const;
    // Its identifier alone, which needs no look at the record after it as its name does.
    std::string_view uuid(std::size_t i) const { return uuidOf(records_[i]); }
    iterator begin() const { return iterator(*this, 0); }
    iterator end() const { return iterator(*this, records_.size()); }

    // The number of the first record with this identifier; npos when none has it (or before index()).
    std::size_t firstOf(std::string_view uuid) const;
    // The same, hash being identifierHash(uuid): a lookup that tries several catalogues hashes once.
    // Inline, as a reader of the whole menu asks it a few times for every identifier of the tree.
    std::size_t firstOf(std::string_view uuid, std::uint64_t hash) const {
        if (slots_.empty())
            return npos;
        const std::uint64_t tag = hash & kTagBits;
        const std::size_t mask = slots_.size() - 1;
        for (std::size_t slot = hash & mask;; slot = (slot + 1) & mask) {
            const std::uint64_t held = slots_[slot];
            if (held == 0)
                return npos;
            const std::size_t record = (held & ~kTagBits) - 1;
            if ((held & kTagBits) == tag && uuidOf(records_[record]) == uuid)
                return record;
        }
    }
    // How many identifiers the index holds: size() when no identifier repeats (0 before index()).
    std::size_t distinct() const;
    // Fetches from memory what firstOf(uuid, hashes[k]) looks at for every k, a stage at a time so
    // that the misses of one stage overlap: the slots, the records they hold, those identifiers. Only a
    // hint: firstOf gives the same answer after it, sooner.
    void prefetch(const std::uint64_t* hashes, std::size_t count) const;

private:
    // The name runs from the end of the identifier to the next record's start (the arena's end for
    // the last), so its size needs no field.
    struct Record {
        std::uint64_t at;       // of the identifier in text_; the name follows it
        std::uint32_t uuidSize; // 36 from a header
        std::uint8_t type;
    };

    static constexpr std::uint64_t kTagBits = 0xffffffff00000000ULL;

    // Puts record, whose identifier hashes to hash, in the index unless an earlier record has its
    // identifier; mask is the table's size less one.
    void insert(std::size_t record, std::uint64_t hash, std::size_t mask);
    std::string_view uuidOf(const Record& record) const {
        return std::string_view(text_.data() + record.at, record.uuidSize);
    }
    // The record the first slot of hash holds when its tag matches, else npos.
    std::size_t heldAtFirstSlot(std::uint64_t hash) const;

    std::string text_;
    std::vector<Record> records_;
    // Each slot: 0 when empty, else the record's number plus one in the low half and the high half of
    // its identifier's hash, which settles most mismatches without looking at the record. Record numbers
    // fit the low half: a record takes over forty bytes of its file, and no registry file comes near
    // the 160 GB that four billion records would need.
    std::vector<std::uint64_t> slots_;
};
