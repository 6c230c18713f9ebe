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
    // Makes room for this many bytes of identifiers and names, so a file's records are stored without
    // the arena growing: a file's size bounds what its records hold. Pages never written cost nothing.
    void reserveText(std::size_t bytes);
    // Appends a record, type being a type line's digit (the index does not see it until index() is
    // called).
    void add(std::string_view uuid, std::string_view name, int type);
    // Builds the index over the records added so far: an identifier leads to its first record.
    void index();

    std::size_t size() const { return records_.size(); }
    bool empty() const { return records_.empty(); }
    // Record i, in the order added; i below size().
    RegistryRecordView operator[](std::size_t i) const;
    iterator begin() const { return iterator(*this, 0); }
    iterator end() const { return iterator(*this, records_.size()); }

    // The number of the first record with this identifier; npos when none has it (or before index()).
    std::size_t firstOf(std::string_view uuid) const;
    // The same, hash being identifierHash(uuid): a lookup that tries several catalogues hashes once.
    std::size_t firstOf(std::string_view uuid, std::uint64_t hash) const;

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
    std::string_view uuidOf(const Record& record) const;

    std::string text_;
    std::vector<Record> records_;
    // Each slot: 0 when empty, else the record's number plus one in the low half and the high half of
    // its identifier's hash, which settles most mismatches without looking at the record. Record numbers
    // fit the low half: a record takes over forty bytes of its file, and no registry file comes near
    // the 160 GB that four billion records would need.
    std::vector<std::uint64_t> slots_;
};
