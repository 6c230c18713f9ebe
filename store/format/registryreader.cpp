#include "registryreader.h"

#include "blocklinereader.h"
#include "durable/storelog.h"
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

    void take(std::string_view line) {
        if (!line.empty() && line[0] == '[') {
            inside_ = sectionline::isAutoRunHeader(line);
            return;
        }
        if (inside_ && !taken_ && sectionline::startsWith(line, sectionline::kAutoRunKey)) {
            ItemLine apps(std::string(line), sectionline::kAutoRunKey);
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

// Makes records of a registry file's lines, one line at a time. The record being gathered is held in
// buffers of its own, since a line read in blocks is gone once the next one is read; they keep their
// memory from one record to the next. The progress dots are counted and written in blocks, before any
// other line of the log and at the end, so the log reads as if each had been written at once.
class RecordGatherer {
public:
    RecordGatherer(std::vector<std::string>& autoRun, std::ostream& log) : autoRun_(autoRun), log_(log) {}

    // Takes the next line; true when it completed a record, which uuid(), name() and type() then give
    // until the next call.
    bool take(std::string_view line) {
        using sectionline::Kind;
        autoRun_.take(line);
        Kind kind = sectionline::classify(line);
        // A header replaces only the identifier: a name or type left over from a section that never
        // completed is carried into this one, as the phone reads it.
        if (kind == Kind::Header)
            uuid_.assign(sectionline::headerId(line));
        if (uuid_.empty())
            return false;
        if (kind == Kind::Name) {
            name_.assign(sectionline::nameValue(line));
        } else if (kind == Kind::Type) {
            if (!sectionline::typeDigit(line, type_)) {
                flushDots();
                log_ << "Convert type to integer failed, " << uuid_ << '\n';
            }
        }
        if (name_.empty() || type_ == 0)
            return false;
        ++dots_;
        return true;
    }

    // Writes the dots not written yet.
    void flushDots() {
        logDots(log_, dots_);
        dots_ = 0;
    }

    std::string_view uuid() const { return uuid_; }
    std::string_view name() const { return name_; }
    int type() const { return type_; }
    // Starts the next record afresh; called after the completed one is stored.
    void clear() {
        uuid_.clear();
        name_.clear();
        type_ = 0;
    }

private:
    AutoRunReader autoRun_;
    std::ostream& log_;
    std::uint64_t dots_ = 0;
    std::string uuid_;
    std::string name_;
    int type_ = 0;
};

} // namespace

void readRegistry(std::istream& in, std::vector<RegistryEntry>& entries, std::vector<std::string>& autoRun,
                  std::ostream& log) {
    RecordGatherer gatherer(autoRun, log);
    std::string line;
    while (std::getline(in, line)) {
        if (gatherer.take(line)) {
            entries.push_back({std::string(gatherer.uuid()), std::string(gatherer.name()), gatherer.type()});
            gatherer.clear();
        }
    }
    gatherer.flushDots();
}

void readRegistry(std::streambuf& in, RegistryRecords& records, std::vector<std::string>& autoRun,
                  std::ostream& log) {
    RecordGatherer gatherer(autoRun, log);
    BlockLineReader lines(in);
    std::string_view line;
    while (lines.next(line)) {
        if (gatherer.take(line)) {
            records.add(gatherer.uuid(), gatherer.name(), gatherer.type());
            gatherer.clear();
        }
    }
    gatherer.flushDots();
}
