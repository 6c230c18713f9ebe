#include "registryreader.h"

#include "sectionline.h"

#include <istream>
#include <ostream>
#include <string>

void readRegistry(std::istream& in, std::vector<RegistryEntry>& entries, std::ostream& log) {
    using sectionline::Kind;
    RegistryEntry pending;
    std::string line;
    while (std::getline(in, line)) {
        Kind kind = sectionline::classify(line);
        // A header replaces only the identifier: a name or type left over from a section that never
        // completed is carried into this one, as the phone reads it.
        if (kind == Kind::Header)
            pending.uuid = sectionline::headerId(line);
        if (pending.uuid.empty())
            continue;
        if (kind == Kind::Name) {
            pending.name = sectionline::nameValue(line);
        } else if (kind == Kind::Type) {
            if (!sectionline::typeDigit(line, pending.type))
                log << "Convert type to integer failed, " << pending.uuid << '\n';
        }
        if (!pending.name.empty() && pending.type != 0) {
            entries.push_back(std::move(pending));
            pending = RegistryEntry();
            log << '.';
        }
    }
}
