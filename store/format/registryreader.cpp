#include "registryreader.h"

#include "itemline.h"
#include "sectionline.h"

#include <istream>
#include <ostream>

namespace {

// Follows SysRegistry's "[AutoRun]" section, which no 38-byte header opens, so the records' reading
// never sees it: it holds no record, only the "Apps" line.
class AutoRunReader {
public:
    explicit AutoRunReader(std::vector<std::string>& apps) : apps_(apps) {}

    void take(const std::string& line) {
        if (!line.empty() && line[0] == '[') {
            inside_ = sectionline::isAutoRunHeader(line);
            return;
        }
        if (inside_ && !taken_ &&
            line.compare(0, sectionline::kAutoRunKey.size(), sectionline::kAutoRunKey) == 0) {
            ItemLine apps(line, sectionline::kAutoRunKey);
            if (apps.takesItems()) {
                std::vector<std::string> items = apps.items();
                apps_.insert(apps_.end(), items.begin(), items.end());
                taken_ = true;
            }
        }
    }

private:
    std::vector<std::string>& apps_;
    bool inside_ = false;
    bool taken_ = false;
};

} // namespace

void readRegistry(std::istream& in, std::vector<RegistryEntry>& entries, std::vector<std::string>& autoRun,
                  std::ostream& log) {
    using sectionline::Kind;
    RegistryEntry pending;
    AutoRunReader autoRunReader(autoRun);
    std::string line;
    while (std::getline(in, line)) {
        autoRunReader.take(line);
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
