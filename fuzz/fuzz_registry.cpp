// The registry reader on arbitrary bytes: the file read from disk must give the same records as the
// same bytes read from memory, every record must be one the rules allow, and every lookup must find
// the first record of its identifier.
#include "format/appregistry.h"
#include "format/registryreader.h"
#include "phonepaths.h"
#include "scratchroot.h"

#include <cstdint>
#include <sstream>
#include <unordered_map>

namespace {

// The cheap totals are compared first, then each record, then lookups by identifier, which rely on
// the index built while walking the records.
void checkRecords(const AppRegistry& registry, const std::vector<RegistryEntry>& direct,
                  const std::string& bytes) {
    using scratchroot::fail;
    if (registry.count != static_cast<int>(registry.entries.size()))
        fail("count differs from the number of entries");
    // The flag is an int that mirrors the count: 0 records need 1, and 3 records need 0.
    if (registry.empty != (registry.count == 0 ? 1 : 0))
        fail("empty flag does not match the count");
    // This has to come before the loop, which uses one index for both lists.
    if (registry.entries.size() != direct.size())
        fail("the file gave another number of records than the same bytes in memory");
    std::unordered_map<std::string, std::size_t> first;
    for (std::size_t i = 0; i < direct.size(); ++i) {
        const RegistryEntry entry = registry.entries[i].entry();
        if (entry.uuid != direct[i].uuid || entry.name != direct[i].name || entry.type != direct[i].type)
            fail("record " + std::to_string(i) + " differs between file and memory");
        // The fields already equal those read from memory, so this holds both readings to the
        // rules.
        if (entry.uuid.size() != 36 || entry.name.empty() || entry.type < 1 || entry.type > 9)
            fail("record " + std::to_string(i) + " is not one the rules allow");
        if (bytes.find("[" + entry.uuid + "]") == std::string::npos)
            fail("record " + std::to_string(i) + " has an identifier that no header holds");
        // emplace keeps an index already stored, so if records 0 and 2 share an identifier, 0
        // stays the expected answer.
        first.emplace(entry.uuid, i);
    }
    for (const auto& [uuid, index] : first) {
        RegistryEntry found;
        if (!registry.find(uuid, found) || found.name != direct[index].name ||
            found.type != direct[index].type)
            fail("find does not give the first record of " + uuid);
        std::optional<RegistryView> seen = registry.lookup(uuid);
        if (!seen || seen->name != direct[index].name || seen->type != direct[index].type)
            fail("lookup does not give the first record of " + uuid);
    }
    // The name is a marker that shows whether a failed find wrote to its output. The text searched
    // for has 17 characters, so it cannot equal a record's 36-character identifier.
    RegistryEntry untouched;
    untouched.name = "kept";
    if (registry.find("not an identifier", untouched) || untouched.name != "kept")
        fail("find of an unknown identifier changed the record");
    if (registry.lookup("not an identifier"))
        fail("lookup found an unknown identifier");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string bytes(reinterpret_cast<const char*>(data), size);
    std::istringstream in(bytes);
    std::vector<RegistryEntry> direct;
    std::vector<std::string> autoRun;
    std::ostringstream log;
    readRegistry(in, direct, autoRun, log);

    // The bytes must be on disk before the registry is constructed, since its records are checked
    // with no separate loading call.
    scratchroot::write(kInstalledDBPath, bytes);
    AppRegistry registry(scratchroot::phone().at(kInstalledDBPath));
    checkRecords(registry, direct, bytes);
    return 0;
}
