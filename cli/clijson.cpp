#include "clijson.h"

#include "blockoutput.h"
#include "menuentry.h"
#include "menufindings.h"
#include "namedecoding.h"

#include <array>
#include <cstring>
#include <ostream>

namespace clijson {

nlohmann::json text(std::string_view bytes) {
    return namedecoding::toUtf8(bytes);
}

namespace {

// Bytes from 0x20 to 0x7E are UTF-8 as they stand, and of them the library escapes only the quote
// and the backslash: a string of those alone it writes between quotes as it stands.
constexpr std::array<bool, 256> kWrittenAsTheyAre = [] {
    std::array<bool, 256> plain{};
    for (int byte = 0x20; byte < 0x7F; ++byte)
        plain[static_cast<std::size_t>(byte)] = byte != '"' && byte != '\\';
    return plain;
}();

bool writtenAsItIs(std::string_view bytes) {
    for (char byte : bytes) {
        if (!kWrittenAsTheyAre[static_cast<unsigned char>(byte)])
            return false;
    }
    return true;
}

} // namespace

void appendText(BlockOutput& json, std::string_view bytes) {
    if (!writtenAsItIs(bytes)) {
        json.append(text(bytes).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
        return;
    }
    char* at = json.room(bytes.size() + 2);
    at[0] = '"';
    if (!bytes.empty()) // an empty view may point nowhere
        std::memcpy(at + 1, bytes.data(), bytes.size());
    at[bytes.size() + 1] = '"';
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
