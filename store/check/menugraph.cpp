#include "menugraph.h"

#include "findingkinds.h"
#include "format/printableascii.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace {

void appendEscaped(std::string& field, std::string_view bytes) {
    for (char byte : bytes) {
        auto c = static_cast<unsigned char>(byte);
        if (c < 0x20 || c == 0x7f) {
            char escaped[5];
            std::snprintf(escaped, sizeof escaped, "\\x%02x", c);
            field += escaped;
        } else {
            field += static_cast<char>(c);
        }
    }
}

} // namespace

void appendFindingField(std::string& field, std::string_view bytes, const FieldText& shown) {
    if (isPrintableAscii(bytes))
        field += bytes; // as shown text gives them, with nothing to escape
    else if (!shown)
        appendEscaped(field, bytes);
    else
        appendEscaped(field, shown(bytes));
}

MenuGraph::MenuGraph(const MenuCatalogues& catalogues) : catalogues_(catalogues), ids_(catalogues) {
    nodes_.reserve(IdNumbers::withRoomToSpare(ids_.catalogued() + 1));
    // A catalogued number's record is the first of its identifier in listing order, the one a lookup
    // of it finds, so it names the node itself; only the root is named by its own record instead.
    ids_.eachCatalogued([this](std::uint32_t number, RegistryRecordView entry) {
        if (entry.uuid == rootFolder)
            addNode(number);
        else
            addCatalogued(entry.uuid, entry.name, entry.type);
    });
    catalogued_ = nodes_.size();
    root_ = intern(rootFolder, true);
    for (const std::string& id : catalogues_.autoRun()) {
        std::size_t node = find(id);
        if (node != npos)
            nodes_[node].autoRun = true;
    }
}

void MenuGraph::addSection(const TreeSectionView& section) {
    // The folder and its items numbered together, the folder first, as one intern each would; the
    // new ones become nodes in the same order.
    idScratch_.assign(1, section.folder);
    idScratch_.insert(idScratch_.end(), section.items.begin(), section.items.end());
    numbers_.resize(idScratch_.size());
    ids_.insertAll(idScratch_.data(), idScratch_.size(), false, numbers_.data());
    for (std::uint32_t number : numbers_) {
        if (number == nodes_.size())
            addNode(number);
    }
    std::size_t node = numbers_[0];
    nodes_[node].section = sections_.size();
    scratch_.assign(numbers_.begin() + 1, numbers_.end());
    sections_.emplace_back(node, lists_.keep(scratch_), section.itemLine, section.takesItems);
}

void MenuGraph::readTree(std::istream& in) {
    // A tree has a section for about every folder the catalogues know: room made for them before
    // the sections come saves growing the list and copying it again, and room no section takes is
    // never touched.
    std::size_t folders = 1;
    for (std::size_t node = 0; node < catalogued_; ++node)
        folders += nodes_[node].folder;
    sections_.reserve(sections_.size() + folders);
    lineFeeds_ +=
        readNumberedSections(in, ids_, [this](const NumberedSections& sections) { addSections(sections); });
}

void MenuGraph::addSections(const NumberedSections& sections) {
    // The reader numbers in the order addSection would, so the new identifiers become nodes in turn.
    for (auto number = static_cast<std::uint32_t>(nodes_.size()); number < ids_.size(); ++number)
        addNode(number);
    // Folders that read one item line share its list.
    std::size_t keptLine = npos;
    NodeList kept;
    for (const NumberedSection& section : sections.sections) {
        if (section.itemLine != keptLine || section.itemLine == 0) {
            keptLine = section.itemLine;
            kept = lists_.keep(NodeList(sections.itemsOf(section), section.size()));
        }
        nodes_[section.folder].section = sections_.size();
        sections_.emplace_back(section.folder, kept, section.itemLine, section.takesItems);
    }
}

std::size_t MenuGraph::find(std::string_view id) const {
    std::uint32_t node = ids_.find(id);
    return node == CatalogueNumbers::npos ? npos : node;
}

std::size_t MenuGraph::intern(std::string_view id, bool lasting) {
    auto [number, fresh] = ids_.insert(id, lasting);
    if (fresh)
        addNode(number);
    return number;
}

void MenuGraph::addNode(std::uint32_t number) {
    Node& node = nodes_.emplace_back();
    node.id = ids_[number];
    if (std::optional<RegistryView> entry = catalogues_.namedView(node.id)) {
        node.name = entry->name;
        node.type = entry->type;
        node.known = true;
        node.folder = entry->isFolder();
    } else {
        node.name = noDataName;
    }
    markPlain(node);
}

void MenuGraph::addCatalogued(std::string_view id, std::string_view name, int type) {
    // Made in place, field by field, from fields handed over in registers: a node or a record made on
    // the stack and copied would be read back in wider pieces than it was written in, and the copy
    // would wait for the stores to land.
    Node& node = nodes_.emplace_back();
    node.id = id; // the bytes ids_ numbers it by
    node.name = name;
    node.type = type;
    node.known = true;
    node.folder = type == RegistryEntry::kFolderType;
    markPlain(node);
}

void MenuGraph::markPlain(Node& node) {
    // Tested once a node, as it is made, in the order of the catalogues' bytes: a check of a large
    // menu names the same folders a thousand times over, spread over the whole graph.
    node.plain = isPrintableAscii(node.id) && isPrintableAscii(node.name);
}

bool MenuGraph::needsFolder(std::size_t node) const {
    return nodes_[node].type == 2 && !nodes_[node].autoRun;
}

MenuGraph::Holdings MenuGraph::holdings() const {
    return Holdings(sections_);
}

std::vector<bool> MenuGraph::reachedFrom(std::size_t start, const Holdings& holdings) const {
    constexpr std::uint32_t none = static_cast<std::uint32_t>(-1);
    std::vector<std::uint32_t> holdingOf(nodes_.size(), none);
    for (std::size_t k = holdings.size(); k-- > 0;)
        holdingOf[holdings[k].folder] = static_cast<std::uint32_t>(k);
    // Breadth first over folders; a folder is entered once, so a loop in the file ends.
    std::vector<bool> reached(nodes_.size());
    reached[start] = true;
    std::vector<std::uint32_t> queue{static_cast<std::uint32_t>(start)};
    for (std::size_t next = 0; next < queue.size(); ++next) {
        std::uint32_t holding = holdingOf[queue[next]];
        if (holding == none)
            continue;
        const NodeList items = holdings[holding].items;
        for (std::uint32_t item : items) {
            if (!reached[item]) {
                reached[item] = true;
                if (nodes_[item].folder)
                    queue.push_back(item);
            }
        }
    }
    return reached;
}

std::vector<MenuGraph::Spread> MenuGraph::inSeveralFolders(const Holdings& holdings) const {
    // For each item, the folders holding it, in the order they first do; a folder counts once, and
    // folders follow each other in holdings, so comparing with the last one met is enough. Counted
    // first, so that only the items held more than once get a list, each made to its size: the last
    // folder and the count of an item side by side, one miss an item. The second pass meets the items
    // in the order the first did, so each gets its place in spread as it is first met again, kept in
    // its count's place with a mark; the last folder it met is then the last on its list.
    constexpr std::uint32_t none = static_cast<std::uint32_t>(-1);
    constexpr std::uint32_t placed = 0x80000000; // above any count: one a holding at most
    struct Seen {
        std::uint32_t last = none;
        std::uint32_t count = 0;
    };
    std::vector<Seen> seen(nodes_.size());
    std::size_t several = 0;
    for (const Holding holding : holdings) {
        const auto folder = static_cast<std::uint32_t>(holding.folder);
        for (std::uint32_t item : holding.items) {
            Seen& mark = seen[item];
            if (mark.last != folder) {
                mark.last = folder;
                several += ++mark.count == 2;
            }
        }
    }
    std::vector<Spread> spread;
    spread.reserve(several);
    for (const Holding holding : holdings) {
        const auto folder = static_cast<std::uint32_t>(holding.folder);
        for (std::uint32_t item : holding.items) {
            std::uint32_t& mark = seen[item].count;
            if (mark < 2)
                continue;
            if ((mark & placed) == 0) {
                spread.emplace_back(item, std::vector<std::uint32_t>());
                spread.back().second.reserve(mark);
                mark = static_cast<std::uint32_t>(spread.size() - 1) | placed;
            }
            std::vector<std::uint32_t>& folders = spread[mark & ~placed].second;
            if (folders.empty() || folders.back() != folder)
                folders.push_back(folder);
        }
    }
    return spread;
}

std::string MenuGraph::named(std::size_t node, const FieldText& text) const {
    std::string line;
    appendNamed(line, node, text);
    return line;
}

void MenuGraph::appendNamed(std::string& line, std::size_t node, const FieldText& text) const {
    // A plain node, as nearly all are, is copied whole.
    if (nodes_[node].plain) {
        line.append(nodes_[node].id).append(1, '\t').append(nodes_[node].name);
        return;
    }
    appendFindingField(line, nodes_[node].id, text);
    line += '\t';
    appendFindingField(line, nodes_[node].name, text);
}

void MenuGraph::appendEachNamed(std::string& line, const std::vector<std::uint32_t>& nodes,
                                const FieldText& text) const {
    // An in-several-folders finding of a large menu names a thousand folders spread over the whole
    // graph, each a miss for its node and for its bytes: the nodes are fetched some way ahead, and
    // the bytes of a node once it is there, so that the misses overlap instead of coming one by one.
    constexpr std::size_t kNodesAhead = 16, kBytesAhead = 8;
    const std::size_t count = nodes.size();
    for (std::size_t k = 0; k < count; ++k) {
        if (k + kNodesAhead < count)
            __builtin_prefetch(&nodes_[nodes[k + kNodesAhead]]);
        if (k + kBytesAhead < count) {
            const Node& ahead = nodes_[nodes[k + kBytesAhead]];
            __builtin_prefetch(ahead.id.data());
            __builtin_prefetch(ahead.name.data());
        }
        if (k > 0)
            line += '\t';
        appendNamed(line, nodes[k], text);
    }
}

void appendFieldsOf(std::string& line, const MenuGraph& graph, const MenuFinding& finding,
                    const FieldText& text) {
    // A field comes after a tab when the fields before it hold anything.
    const std::size_t start = line.size();
    auto next = [&]() {
        if (line.size() > start)
            line += '\t';
    };
    if (finding.kind == findingkind::kUnreadableCatalogue) {
        next();
        line += finding.catalogue->file;
        next();
        appendFindingField(line, finding.catalogue->path, text);
        next();
        line += finding.catalogue->reason;
    }
    if (finding.folder != MenuGraph::npos) {
        next();
        graph.appendNamed(line, finding.folder, text);
    }
    if (finding.item != MenuGraph::npos) {
        next();
        if (findingkind::namesItemByText(finding.kind))
            appendFindingField(line, graph.nodes()[finding.item].id, text);
        else
            graph.appendNamed(line, finding.item, text);
    }
    if (!finding.folders.empty()) {
        next();
        graph.appendEachNamed(line, finding.folders, text);
    }
    if (!finding.positions.empty()) {
        next();
        for (std::size_t k = 0; k < finding.positions.size(); ++k)
            line += (k ? " " : "") + std::to_string(finding.positions[k]);
    }
}

std::string fieldsOf(const MenuGraph& graph, const MenuFinding& finding, const FieldText& text) {
    std::string line;
    appendFieldsOf(line, graph, finding, text);
    return line;
}

MenuFinding makeFinding(const MenuGraph&, std::string_view kind, std::size_t folder, std::size_t item,
                        std::vector<std::size_t> positions, std::vector<std::uint32_t> folders) {
    MenuFinding finding;
    finding.kind = kind;
    finding.folder = folder;
    finding.item = item;
    finding.positions = std::move(positions);
    finding.folders = std::move(folders);
    return finding;
}
