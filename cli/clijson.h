#pragma once

#include <nlohmann/json.hpp>

#include <iosfwd>
#include <string>
#include <string_view>

class BlockOutput;
class MenuGraph;
struct MenuFinding;
struct RegistryEntry;

// velmora-cli's JSON, written with the JSON library. Every name and identifier comes from the phone's
// files as bytes; each is decoded as the window decodes it, so any bytes give valid JSON. The one list
// too long for a document per element (tree's lines) lays its elements out itself, its strings through
// appendText, and a test holds that layout to the library's.
namespace clijson {

// Bytes from the phone's files as a JSON string.
nlohmann::json text(std::string_view bytes);
// Appends bytes as text(bytes) is dumped: printable ASCII with nothing to escape, as nearly every name
// and identifier is, between quotes as it stands; anything else through the library.
void appendText(BlockOutput& json, std::string_view bytes);
// A record: {"id", "name", "type"}.
nlohmann::json entry(const RegistryEntry& record);
// A node of the graph: {"id", "name"}.
nlohmann::json node(const MenuGraph& graph, std::size_t node);
// A finding or mend: {"kind", and as far as it has them "folder", "item", "folders", "positions"}.
nlohmann::json finding(const MenuGraph& graph, const MenuFinding& found);
// document as one JSON text, indented as print writes it, with no line feed after it.
std::string dump(const nlohmann::json& document);
// Writes document as one JSON text and a line feed.
void print(std::ostream& out, const nlohmann::json& document);

} // namespace clijson
