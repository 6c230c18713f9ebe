/*
 * Turns the catalogues' records and the tree's sections into numbered nodes, so that callers can
 * compare indexes instead of identifiers. The constructor interns the catalogues and then the
 * root; addSection() adds whatever else the tree names. Indexes stay valid because nodes are only
 * ever appended. The free functions turn the indexes in a finding back into fields joined by tabs.
 */
#include "menugraph.h"

#include "menustore.h"

#include <cstdio>

std::string findingField(std::string_view bytes, const FieldText& shown) {
    // The text that shown returns goes through the escaping below as well, so it cannot bring a
    // tab or a line break into a field.
    if (shown)
        return findingField(shown(bytes));
    std::string text;
    for (char byte : bytes) {
        // Where char is signed, a byte from 0x80 up would be negative and pass the 0x20 test. A
        // tab becomes the four characters \x09, which fill escaped exactly together with the
        // terminator.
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

MenuGraph::MenuGraph(const MenuStore& store) : store_(store) {
    const AppRegistry* catalogues[] = {store_.installedDB.get(), store_.cardRegistry.get(),
                                       store_.sysRegistry.get(), store_.userRegistry.get()};
    // Starts at 1 for the root. Repeated identifiers share a node, so the sum is an upper bound.
    std::size_t records = 1;
    for (const AppRegistry* registry : catalogues)
        records += registry->entries.size();
    nodeOf_.reserve(records);
    nodes_.reserve(records);
    for (const AppRegistry* registry : catalogues) {
        for (const RegistryEntry& entry : registry->entries)
            intern(entry.uuid, true);
    }
    // Taken before the root is interned: with 10 distinct identifiers in the catalogues these are
    // nodes 0 to 9, and a root that none of them holds becomes node 10, outside the count.
    catalogued_ = nodes_.size();
    root_ = intern(rootFolder, true);
}

void MenuGraph::addSection(const TreeSection& section) {
    std::size_t node = intern(section.folder);
    nodes_[node].section = sections_.size();
    sections_.push_back({node, {}});
    // intern() adds nodes but no sections, so this reference holds through the loop.
    std::vector<std::size_t>& items = sections_.back().items;
    items.reserve(section.items.size());
    for (const std::string& id : section.items)
        items.push_back(intern(id));
}

std::size_t MenuGraph::find(std::string_view id) const {
    auto found = nodeOf_.find(id);
    return found == nodeOf_.end() ? npos : found->second;
}

std::size_t MenuGraph::intern(const std::string& id, bool lasting) {
    auto found = nodeOf_.find(id);
    if (found != nodeOf_.end())
        return found->second;
    Node node;
    // The node keeps only a view, which is also its key in nodeOf_. A lasting id must therefore
    // stay in place as long as the graph, and ownIds_ must not move its earlier strings as it
    // grows.
    node.id = lasting ? std::string_view(id) : std::string_view(ownIds_.emplace_back(id));
    RegistryEntry entry;
    if (id == rootFolder) {
        node.name = rootFolderName;
        node.known = node.folder = true;
    } else if (store_.resolveListing(id, entry)) {
        node.name = std::move(entry.name);
        node.known = true;
        node.folder = entry.type == 1;
    } else {
        node.name = noDataName;
    }
    // Entered before the push, while the size is still the index the new node will get.
    nodeOf_.emplace(node.id, nodes_.size());
    nodes_.push_back(std::move(node));
    return nodes_.size() - 1;
}

MenuGraph::Items MenuGraph::items() const {
    Items all;
    all.reserve(sections_.size());
    for (const Section& section : sections_)
        all.push_back(section.items);
    return all;
}

std::size_t MenuGraph::leadsTo(std::size_t item) const {
    // A section whose identifier does not resolve to a folder is led to by no item.
    return nodes_[item].folder ? nodes_[item].section : npos;
}

// items needs one list for each section, in the order of sections(); passing it in lets a caller
// ask about other lists than the tree's own. Applications are marked as reached but not queued.
std::vector<bool> MenuGraph::reachedFromRoot(const Items& items) const {
    // Breadth first over folders; a folder is entered once, so a loop in the file ends.
    std::vector<bool> reached(nodes_.size());
    reached[root_] = true;
    std::vector<std::size_t> queue{root_};
    for (std::size_t next = 0; next < queue.size(); ++next) {
        std::size_t section = nodes_[queue[next]].section;
        if (section == npos)
            continue;
        for (std::size_t item : items[section]) {
            if (!reached[item]) {
                reached[item] = true;
                if (nodes_[item].folder)
                    queue.push_back(item);
            }
        }
    }
    return reached;
}

std::string MenuGraph::named(std::size_t node, const FieldText& text) const {
    return findingField(nodes_[node].id, text) + '\t' + findingField(nodes_[node].name, text);
}

std::string fieldsOf(const MenuGraph& graph, const MenuFinding& finding, const FieldText& text) {
    std::vector<std::string> fields;
    if (finding.folder != MenuGraph::npos)
        fields.push_back(graph.named(finding.folder, text));
    // An unknown item has only the placeholder noDataName for a name, so its identifier stands
    // alone.
    if (finding.item != MenuGraph::npos)
        fields.push_back(finding.kind == "unknown" ? findingField(graph.nodes()[finding.item].id, text)
                                                   : graph.named(finding.item, text));
    for (std::size_t folder : finding.folders)
        fields.push_back(graph.named(folder, text));
    if (!finding.positions.empty()) {
        // Positions share one field: 0 and 3 become "0 3".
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

MenuFinding makeFinding(const MenuGraph& graph, const char* kind, std::size_t folder, std::size_t item,
                        std::vector<std::size_t> positions, std::vector<std::size_t> folders) {
    MenuFinding finding;
    finding.kind = kind;
    finding.folder = folder;
    finding.item = item;
    finding.positions = std::move(positions);
    finding.folders = std::move(folders);
    // Comes last because fieldsOf() reads the members set above.
    finding.details = fieldsOf(graph, finding);
    return finding;
}
