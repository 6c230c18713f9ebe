#include "menugraph.h"

#include "findingkinds.h"

#include <cstdio>

std::string findingField(std::string_view bytes, const FieldText& shown) {
    if (shown)
        return findingField(shown(bytes));
    std::string text;
    for (char byte : bytes) {
        auto c = static_cast<unsigned char>(byte);
        if (c < 0x20 || c == 0x7f) {
            char escaped[5];
            std::snprintf(escaped, sizeof escaped, "\\x%02x", c);
            text += escaped;
        } else {
            text += static_cast<char>(c);
        }
    }
    return text;
}

MenuGraph::MenuGraph(const MenuCatalogues& catalogues) : catalogues_(catalogues) {
    std::size_t records = 1;
    for (const AppRegistry* registry : catalogues_.inListingOrder())
        records += registry->entries.size();
    nodeOf_.reserve(records);
    nodes_.reserve(records);
    for (const AppRegistry* registry : catalogues_.inListingOrder()) {
        for (RegistryRecordView entry : registry->entries)
            intern(entry.uuid, true);
    }
    catalogued_ = nodes_.size();
    root_ = intern(rootFolder, true);
    for (const std::string& id : catalogues_.autoRun()) {
        std::size_t node = find(id);
        if (node != npos)
            nodes_[node].autoRun = true;
    }
}

void MenuGraph::addSection(const TreeSection& section) {
    std::size_t node = intern(section.folder, false);
    nodes_[node].section = sections_.size();
    sections_.push_back({node, {}, section.itemLine, section.takesItems});
    std::vector<std::size_t>& items = sections_.back().items;
    items.reserve(section.items.size());
    for (const std::string& id : section.items)
        items.push_back(intern(id, false));
}

std::size_t MenuGraph::find(std::string_view id) const {
    auto found = nodeOf_.find(id);
    return found == nodeOf_.end() ? npos : found->second;
}

std::size_t MenuGraph::intern(std::string_view id, bool lasting) {
    auto found = nodeOf_.find(id);
    if (found != nodeOf_.end())
        return found->second;
    Node node;
    node.id = lasting ? id : std::string_view(ownIds_.emplace_back(id));
    if (std::optional<RegistryView> entry = catalogues_.namedView(id)) {
        node.name = std::string(entry->name);
        node.type = entry->type;
        node.known = true;
        node.folder = entry->isFolder();
    } else {
        node.name = noDataName;
    }
    nodeOf_.emplace(node.id, nodes_.size());
    nodes_.push_back(std::move(node));
    return nodes_.size() - 1;
}

bool MenuGraph::needsFolder(std::size_t node) const {
    return nodes_[node].type == 2 && !nodes_[node].autoRun;
}

std::size_t MenuGraph::leadsTo(std::size_t item) const {
    return nodes_[item].folder ? nodes_[item].section : npos;
}

MenuGraph::Holdings MenuGraph::holdings() const {
    Holdings all;
    all.reserve(sections_.size());
    for (const Section& section : sections_)
        all.push_back({section.node, section.items});
    return all;
}

std::vector<bool> MenuGraph::reachedFrom(std::size_t start, const Holdings& holdings) const {
    std::vector<std::size_t> holdingOf(nodes_.size(), npos);
    for (std::size_t k = holdings.size(); k-- > 0;)
        holdingOf[holdings[k].folder] = k;
    // Breadth first over folders; a folder is entered once, so a loop in the file ends.
    std::vector<bool> reached(nodes_.size());
    reached[start] = true;
    std::vector<std::size_t> queue{start};
    for (std::size_t next = 0; next < queue.size(); ++next) {
        std::size_t holding = holdingOf[queue[next]];
        if (holding == npos)
            continue;
        for (std::size_t item : holdings[holding].items) {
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
    // folders follow each other in holdings, so comparing with the last one met is enough.
    std::vector<std::size_t> order;
    std::vector<std::vector<std::size_t>> holders(nodes_.size());
    for (const Holding& holding : holdings) {
        for (std::size_t item : holding.items) {
            std::vector<std::size_t>& folders = holders[item];
            if (folders.empty())
                order.push_back(item);
            if (folders.empty() || folders.back() != holding.folder)
                folders.push_back(holding.folder);
        }
    }
    std::vector<Spread> spread;
    for (std::size_t item : order) {
        if (holders[item].size() > 1)
            spread.emplace_back(item, std::move(holders[item]));
    }
    return spread;
}

std::string MenuGraph::named(std::size_t node, const FieldText& text) const {
    return findingField(nodes_[node].id, text) + '\t' + findingField(nodes_[node].name, text);
}

std::string fieldsOf(const MenuGraph& graph, const MenuFinding& finding, const FieldText& text) {
    std::vector<std::string> fields;
    if (finding.kind == findingkind::kUnreadableCatalogue)
        fields = {finding.catalogue.file, findingField(finding.catalogue.path, text),
                  finding.catalogue.reason};
    if (finding.folder != MenuGraph::npos)
        fields.push_back(graph.named(finding.folder, text));
    if (finding.item != MenuGraph::npos)
        fields.push_back(findingkind::namesItemByText(finding.kind)
                             ? findingField(graph.nodes()[finding.item].id, text)
                             : graph.named(finding.item, text));
    for (std::size_t folder : finding.folders)
        fields.push_back(graph.named(folder, text));
    if (!finding.positions.empty()) {
        std::string joined;
        for (std::size_t position : finding.positions)
            joined += (joined.empty() ? "" : " ") + std::to_string(position);
        fields.push_back(joined);
    }
    std::string line;
    for (const std::string& field : fields)
        line += (line.empty() ? "" : "\t") + field;
    return line;
}

MenuFinding makeFinding(const MenuGraph& graph, std::string_view kind, std::size_t folder, std::size_t item,
                        std::vector<std::size_t> positions, std::vector<std::size_t> folders) {
    MenuFinding finding;
    finding.kind = kind;
    finding.folder = folder;
    finding.item = item;
    finding.positions = std::move(positions);
    finding.folders = std::move(folders);
    finding.details = fieldsOf(graph, finding);
    return finding;
}
