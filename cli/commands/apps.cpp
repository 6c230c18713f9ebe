/*
 * Lists the entries of one registry, a catalogue's or the user's own, as tab-separated lines or as
 * one JSON array.
 */
#include "clicontext.h"
#include "clijson.h"
#include "commandunits.h"
#include "menustore.h"

#include <ostream>

int command::apps(CliContext& context) {
    const MenuStore& store = *context.store;
    const MenuStore::CatalogueSource* source = MenuStore::catalogueSource(context.args.catalogue);
    // An argument that matches no catalogue source leaves a null pointer, which selects the user
    // registry.
    const AppRegistry& registry = source ? store.catalogueOf(*source) : *store.userRegistry;
    nlohmann::json list = nlohmann::json::array();
    for (RegistryRecordView entry : registry.entries) {
        if (context.args.json)
            list.push_back(clijson::entry(entry.entry()));
        else
            context.out << context.shown(entry.uuid) << '\t' << entry.type << '\t'
                        << context.shown(entry.name) << '\n';
    }
    if (context.args.json)
        clijson::print(context.out, list);
    return 0;
}
