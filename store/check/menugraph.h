#pragma once

#include "format/cataloguenumbers.h"
#include "format/catalogueproblem.h"
#include "format/idnumbers.h"
#include "format/menucatalogues.h"
#include "format/numberedtreereader.h"
#include "format/treesections.h"
#include "nodelists.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// How a line shows the bytes of a name or identifier from the phone's files, for a caller that prints
// them as text; an empty one keeps them as they are.
using FieldText = std::function<std::string(std::string_view)>;

// The menu tree and the four catalogues as one graph, for the check and the repair: every identifier
// met, resolved once as the listings resolve it (the first catalogue that knows one decides its name,
// its type and whether it is a folder; the root is a folder even when no catalogue knows it), and
// every folder's section with its items. Reads no file itself.
class MenuGraph {
public:
    static constexpr std::size_t npos = static_cast<std::size_t>(-1);

    // The identifier and name are views: of the catalogues' records, of the graph's own copy of an
    // identifier no catalogue holds, or of noDataName.
    // An index in sections() kept in 32 bits, read and set as the full-width index it stands for,
    // npos included.
    class SectionIndex {
    public:
        SectionIndex& operator=(std::size_t k) {
            value_ = k == npos ? kNone : static_cast<std::uint32_t>(k);
            return *this;
        }
        operator std::size_t() const { return value_ == kNone ? npos : value_; }

    private:
        static constexpr std::uint32_t kNone = static_cast<std::uint32_t>(-1);
        std::uint32_t value_ = kNone;
    };
    // A record's type (a digit on the phone) kept in 16 bits, read and set as an int.
    class RecordType {
    public:
        RecordType(int type = 0) : value_(static_cast<std::int16_t>(type)) {}
        operator int() const { return value_; }

    private:
        std::int16_t value_;
    };
    // 40 bytes on a 64-bit machine, as a graph of a large menu has a million: the section and type
    // narrowed, the marks one bit each.
    struct Node {
        Node() : known(false), folder(false), autoRun(false), plain(false) {}

        std::string_view id;
        std::string_view name;
        SectionIndex section; // index in sections(), npos when the tree has no header for it
        RecordType type;      // its record's type, 0 when no catalogue knows it
        bool known : 1;
        bool folder : 1;
        bool autoRun : 1; // the phone starts it itself
        bool plain : 1;   // its identifier and name are printable ASCII, shown as they are
    };
    // 32 bytes, as a large tree has a section a folder: the node and the line in 32 bits each, as the
    // graph's nodes and lists are; made from full-width values as before.
    struct Section {
        Section(std::size_t folder, NodeList folderItems, std::size_t line, bool readsItems)
            : node(static_cast<std::uint32_t>(folder)), items(folderItems),
              itemLine(static_cast<std::uint32_t>(line)), takesItems(readsItems) {}

        std::uint32_t node;
        NodeList items;
        // Which item line of the tree the folder reads (1 for the first), 0 when none follows its
        // header; folders that read the same line share it.
        std::uint32_t itemLine = 0;
        bool takesItems = true; // false for an item line the phone reads no item from
    };
    // What each folder holds, folder by folder: the tree's sections, or a repair's plan of them. A
    // folder that stands in none holds nothing.
    struct Holding {
        std::size_t folder;
        NodeList items;
    };
    // Seen in place, these cost nothing a folder: the tree's sections are a view of the graph's, and
    // a plan holds only the folders it changes or adds.
    class Holdings {
    public:
        // Walks the holdings in order, keeping its place among the replaced sections as it goes, so
        // that no holding is searched for.
        class Iterator {
        public:
            Iterator(const Holdings& of, std::size_t k)
                : of_(&of), k_(k),
                  replaced_(std::lower_bound(of.replaced_.begin(), of.replaced_.end(), k, before)) {}
            Holding operator*() const {
                const std::size_t sections = of_->sectionCount();
                if (k_ >= sections)
                    return of_->list_[k_ - sections];
                const Section& section = (*of_->sections_)[k_];
                if (replaced_ != of_->replaced_.end() && replaced_->first == k_)
                    return {section.node, replaced_->second};
                return {section.node, section.items};
            }
            Iterator& operator++() {
                ++k_;
                if (replaced_ != of_->replaced_.end() && replaced_->first < k_)
                    ++replaced_;
                return *this;
            }
            bool operator!=(const Iterator& other) const { return k_ != other.k_; }

        private:
            const Holdings* of_;
            std::size_t k_;
            // The first replaced section at k_ or after.
            std::vector<std::pair<std::size_t, NodeList>>::const_iterator replaced_;
        };

        // None at all.
        Holdings() = default;
        // What each of sections holds, in their order, seen in place: sections must outlive this.
        explicit Holdings(const std::vector<Section>& sections) : sections_(&sections) {}

        // Section k (of those given) holds a copy of items instead of its own.
        template <typename Nodes> void replaceCopy(std::size_t k, const Nodes& items) {
            auto at = std::lower_bound(replaced_.begin(), replaced_.end(), k, before);
            if (at != replaced_.end() && at->first == k)
                at->second = copies_.keep(items);
            else
                replaced_.insert(at, {k, copies_.keep(items)});
        }
        // folder holds items, seen in place, after the sections: what holds them must outlive this.
        void add(std::size_t folder, NodeList items) { list_.push_back({folder, items}); }
        // folder holds a copy of items, after the sections.
        template <typename Nodes> void addCopy(std::size_t folder, const Nodes& items) {
            list_.push_back({folder, copies_.keep(items)});
        }
        void reserve(std::size_t count) { list_.reserve(count); }
        std::size_t size() const { return sectionCount() + list_.size(); }
        // Holding k, k below size(): the sections' first, then the ones added.
        Holding operator[](std::size_t k) const {
            if (k >= sectionCount())
                return list_[k - sectionCount()];
            const Section& section = (*sections_)[k];
            if (!replaced_.empty()) {
                auto replacement = std::lower_bound(replaced_.begin(), replaced_.end(), k, before);
                if (replacement != replaced_.end() && replacement->first == k)
                    return {section.node, replacement->second};
            }
            return {section.node, section.items};
        }
        Iterator begin() const { return {*this, 0}; }
        Iterator end() const { return {*this, size()}; }

    private:
        std::size_t sectionCount() const { return sections_ ? sections_->size() : 0; }

        // By section, the few a plan changes, in the order of the sections: a holding asked for by its
        // number is searched for in this short list, one met walking them all is not.
        using Replaced = std::pair<std::size_t, NodeList>;
        static bool before(const Replaced& replaced, std::size_t k) { return replaced.first < k; }
        const std::vector<Section>* sections_ = nullptr;
        std::vector<Replaced> replaced_;
        std::vector<Holding> list_;
        NodeLists copies_;
    };
    // An item and the folders it stands in, in the order they first hold it.
    using Spread = std::pair<std::size_t, std::vector<std::uint32_t>>;

    // A graph over catalogues, which must stay as they are while the graph lives. Nodes
    // 0 .. catalogued() - 1 are the catalogues' records, in listing order.
    explicit MenuGraph(const MenuCatalogues& catalogues);

    // Takes in one folder of the tree; folders come in the order of the file.
    void addSection(const TreeSectionView& section);
    // Reads the whole menu tree from in, every folder taken in as addSection would, in the order of
    // the file (readNumberedSections).
    void readTree(std::istream& in);
    // The line feeds of the tree readTree read; 0 for a graph whose folders came one by one.
    std::uint64_t lineFeeds() const { return lineFeeds_; }

    const MenuCatalogues& catalogues() const { return catalogues_; }
    const std::vector<Node>& nodes() const { return nodes_; }
    const std::vector<Section>& sections() const { return sections_; }
    std::size_t root() const { return root_; }
    std::size_t catalogued() const { return catalogued_; }
    // The node of id, npos when the graph has met no such identifier.
    std::size_t find(std::string_view id) const;

    // Whether a node is an application the phone shows only from a menu folder: a record of type 2
    // (an application) that the phone does not start itself. Folders, shortcuts, embedded links and
    // the like need no folder.
    bool needsFolder(std::size_t node) const;
    // The section an item leads into when entered from a listing: its own, when it is a folder.
    std::size_t leadsTo(std::size_t item) const { return nodes_[item].folder ? nodes_[item].section : npos; }

    // What each section holds as the tree has it.
    Holdings holdings() const;
    // Which nodes start reaches through the folders of holdings: start itself, and every item of every
    // folder it reaches. A loop ends, as each folder is entered once.
    std::vector<bool> reachedFrom(std::size_t start, const Holdings& holdings) const;
    // Every item that stands in more than one folder of holdings (a folder counted once), in the order
    // the items are first met.
    std::vector<Spread> inSeveralFolders(const Holdings& holdings) const;

    // A node's identifier and name as two fields, each shown through text, control bytes escaped.
    std::string named(std::size_t node, const FieldText& text = {}) const;
    // The same, appended to line.
    void appendNamed(std::string& line, std::size_t node, const FieldText& text = {}) const;
    // The same for each of nodes in turn, a tab between two.
    void appendEachNamed(std::string& line, const std::vector<std::uint32_t>& nodes,
                         const FieldText& text = {}) const;

private:
    // The node of id. lasting: id lives as long as the graph (a catalogue's record), so it is not copied.
    std::size_t intern(std::string_view id, bool lasting);
    // Makes the node of the identifier numbered number, the next node, named by the record namedView
    // finds for it.
    void addNode(std::uint32_t number);
    // Makes the node of a catalogue's record that is the first of its identifier, the next node.
    void addCatalogued(std::string_view id, std::string_view name, int type);
    void addSections(const NumberedSections& sections);
    // Sets a node's plain mark from its bytes.
    static void markPlain(Node& node);

    MenuCatalogues catalogues_;
    CatalogueNumbers ids_; // numbered as the nodes are
    std::vector<Node> nodes_;
    NodeLists lists_;                         // the sections' items
    std::vector<std::uint32_t> scratch_;      // a section's items while it is taken in
    std::vector<std::string_view> idScratch_; // its identifiers, the folder's first
    std::vector<std::uint32_t> numbers_;      // and their numbers
    std::vector<Section> sections_;
    std::size_t root_;
    std::size_t catalogued_ = 0;
    std::uint64_t lineFeeds_ = 0;
};

// One thing the check finds, or the repair mends: a short, stable kind word (findingkinds.h) and what it
// names as nodes of the graph; fieldsOf gives the fields of its line. Small, as a broken menu of a million
// lines has as many findings: the kind is one of findingkind's words, seen in place.
struct MenuFinding {
    std::string_view kind;
    std::size_t folder = MenuGraph::npos; // the folder it is about
    std::size_t item = MenuGraph::npos;   // the item in it, or the item alone
    std::vector<std::uint32_t> folders;   // in-several-folders: every folder holding item
    std::vector<std::size_t> positions;   // of item on folder's item line
    // unreadable-catalogue: the file that could not be read; none for the other kinds
    std::shared_ptr<const CatalogueProblem> catalogue;
};

// A finding of kind (one of findingkind's words) about these nodes of graph.
MenuFinding makeFinding(const MenuGraph& graph, std::string_view kind, std::size_t folder, std::size_t item,
                        std::vector<std::size_t> positions = {}, std::vector<std::uint32_t> folders = {});

// The fields of a finding's line: the catalogue's name, path and reason for an unreadable-catalogue;
// else the folder, the item (one without a record by its text alone), the folders, the positions; each
// as far as the finding has it, joined by tabs. Names and identifiers go through text first; text must
// give printable ASCII unchanged, so such bytes, the most of any phone's, are shown without it.
std::string fieldsOf(const MenuGraph& graph, const MenuFinding& finding, const FieldText& text = {});
// The same, appended to line.
void appendFieldsOf(std::string& line, const MenuGraph& graph, const MenuFinding& finding,
                    const FieldText& text = {});

// One field of a finding or mend line: the bytes of names and identifiers come from the phone's files
// as they are, so control bytes (a carriage return of a CRLF file, a tab) are shown escaped; text,
// when given, shows the bytes first (printable ASCII, which it must give unchanged, is not passed to it).
// Appended to field.
void appendFindingField(std::string& field, std::string_view bytes, const FieldText& text = {});
