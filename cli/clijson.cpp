#include "clijson.h"

#include "menuentry.h"
#include "menufindings.h"
#include "namedecoding.h"

#include <ostream>

namespace clijson {

nlohmann::json text(std::string_view bytes) {
    return namedecoding::toUtf8(bytes);
}

void appendText(std::string& json, std::string_view bytes) {
    // Bytes from 0x20 to 0x7E are UTF-8 as they stand, and of them the library escapes only the quote
    // and the backslash.
    bool plain = true;
    for (char byte : bytes)
        plain &= byte >= 0x20 && byte < 0x7F && byte != '"' && byte != '\\';
    if (!plain) {
        json += text(bytes).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
        return;
    }
    json += '"';
    json += bytes;
    json += '"';
}

nlohmann::json entry(const RegistryEntry& record) {
    return {{"id", text(record.uuid)}, {"name", text(record.name)}, {"type", record.type}};
}

nlohmann::json node(const MenuGraph& graph, std::size_t index) {
    const MenuGraph::Node& found = graph.nodes()[index];
    return {{"id", text(found.id)}, {"name", text(found.name)}};
}

nlohmann::json finding(const MenuGraph& graph, const MenuFinding& found) {
    nlohmann::json document = {{"kind", found.kind}};
    if (found.catalogue && !found.catalogue->file.empty())
        document["catalogue"] = {{"name", found.catalogue->file},
                                 {"path", text(found.catalogue->path)},
                                 {"reason", found.catalogue->reason}};
    if (found.folder != MenuGraph::npos)
        document["folder"] = node(graph, found.folder);
    if (found.item != MenuGraph::npos)
        document["item"] = node(graph, found.item);
    if (!found.folders.empty()) {
        document["folders"] = nlohmann::json::array();
        for (std::size_t folder : found.folders)
            document["folders"].push_back(node(graph, folder));
    }
    if (!found.positions.empty())
        document["positions"] = found.positions;
    return document;
}

std::string dump(const nlohmann::json& document) {
    // Every string is valid UTF-8 already; replace is only a second line of defence.
    return document.dump(2, ' ', false, nlohmann::json::error_handler_t::replace);
}

void print(std::ostream& out, const nlohmann::json& document) {
    out << dump(document) << '\n';
}

} // namespace clijson
