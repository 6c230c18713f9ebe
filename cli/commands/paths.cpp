/*
 * Prints the places the store uses, with name, path and whether each exists, as lines or as one
 * JSON array.
 */
#include "clicontext.h"
#include "clijson.h"
#include "commandunits.h"
#include "placesinuse.h"

#include <ostream>

int command::paths(CliContext& context) {
    nlohmann::json list = nlohmann::json::array();
    for (const PlaceInUse& place : placesInUse(*context.store)) {
        if (context.args.json)
            list.push_back(
                {{"name", place.name}, {"path", clijson::text(place.path)}, {"exists", place.exists}});
        else
            context.out << place.name << '\t' << place.path << '\t' << (place.exists ? "exists" : "missing")
                        << '\n';
    }
    if (context.args.json)
        clijson::print(context.out, list);
    // A missing place is part of the answer, not a failure, so the status stays 0.
    return 0;
}
