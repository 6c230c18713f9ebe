#include "clicontext.h"

#include "cliusageerror.h"
#include "menustore.h"
#include "menutreefile.h"
#include "namedecoding.h"

#include <cstdint>
#include <cstring>
#include <ostream>

namespace {

// Where the menu tree was looked for and how to point velmora-cli at a copy of a phone's files: lines
// to print.
std::string noPhoneFiles(const PhoneLayout& phone) {
    std::string looked, examples;
    for (const PhoneLayout::Place& place : phone.menuTreePlaces) {
        looked += (looked.empty() ? "" : " or at ") + place.path;
        examples += (examples.empty() ? "" : " or ") + ("DIR" + place.onPhone);
    }
    return "velmora-cli: no phone's files found: there is no menu tree at " + looked +
           "\nvelmora-cli: to work on a copy of a phone's files, give --root DIR (or set VELMORA_ROOT=DIR), "
           "where DIR holds the phone's folders with their paths kept, such as " +
           examples + "\n";
}

} // namespace

CliContext::CliContext(std::ostream& answers, std::ostream& messages, CliArguments given)
    : out(answers), err(messages), args(std::move(given)) {
    const PhoneLayout phone = PhoneLayout::current();
    store = std::make_unique<MenuStore>(phone.menuTree.path, phone);
}

CliContext::~CliContext() = default;

std::string CliContext::shown(std::string_view bytes) const {
    return args.raw ? std::string(bytes) : namedecoding::toUtf8(bytes);
}

bool CliContext::shownAsTheyAre(std::string_view bytes) const {
    // ASCII is UTF-8 as it stands, so shown would give it back unchanged. The bytes are gathered
    // eight at a time and their high bits looked at once: tree asks it of every name it prints.
    std::uint64_t gathered = 0;
    std::size_t at = 0;
    for (; at + 8 <= bytes.size(); at += 8) {
        std::uint64_t word;
        std::memcpy(&word, bytes.data() + at, 8);
        gathered |= word;
    }
    for (; at < bytes.size(); ++at)
        gathered |= static_cast<unsigned char>(bytes[at]);
    return (gathered & 0x8080808080808080) == 0 || args.raw;
}

std::function<std::string(std::string_view)> CliContext::fieldText() const {
    return [this](std::string_view bytes) { return shown(bytes); };
}

void CliContext::say(const std::string& line) const {
    err << "velmora-cli: " << line << '\n';
}

int CliContext::usage(const std::string& error) const {
    err << cliUsageError(error);
    return 2;
}

int CliContext::failed(const std::string& why) const {
    say(why);
    return hinted();
}

int CliContext::hinted() const {
    // The layout takes a tree from any place it looks, so none at its own means none anywhere: most
    // likely no phone's files at all, and then the one thing to do is to point at a copy of them.
    if (!PhoneLayout::fileIsThere(store->layout.menuTree.path))
        err << noPhoneFiles(store->layout);
    return 1;
}

int CliContext::refused(const std::string& reason) const {
    // The store logs every refusal: with its log shown, the line is on standard error already.
    if (!logShown)
        say(reason);
    return hinted();
}

int CliContext::written(const StoreResult& result) const {
    return result ? 0 : refused(result.message);
}

int CliContext::changed(const StoreResult& result) const {
    if (!result)
        return refused(result.message);
    // A dry run's answer is the change it would make; a change itself is silent.
    if (store->dryRun && !store->lastChange.empty())
        out << shown(store->lastChange) << '\n';
    return 0;
}

int CliContext::treeUnopened() const {
    std::string why;
    return menuTreeOpens(*store, why) ? 0 : failed(why);
}

int CliContext::notAFolder(const std::string& folder) const {
    std::string why;
    return store->isFolder(folder, why) ? 0 : failed(why);
}

void CliContext::sayDistrustedChanges() const {
    for (const std::string& line : store->distrustedChanges())
        say(line);
}
