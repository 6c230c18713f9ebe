/*
 * Turns pingbox's command line into options. Switches decide the form: as soon as one is found the
 * positional reading is skipped, and help or version returns before either.
 */
#include "pingboxoptions.h"

#include "switchscan.h"
#include "toolcodec.h"

namespace {

// Whole seconds to milliseconds, wrapping like the 32-bit unsigned it is kept in rather than
// overflowing a signed long.
unsigned int secondsToMs(const char* seconds) {
    // "7" gives 7000, "-1" gives 4294966296, and "4294968" wraps round to 704.
    return static_cast<unsigned int>(static_cast<unsigned long>(readDecimalLong(seconds)) * 1000UL);
}

// Sets only the fields whose argument is present, so the others keep their defaults.
void readPositional(int argc, char** argv, PingboxOptions& options) {
    if (argc > 1) {
        options.text = fromUtf8Arg(argv[1]);
    }
    if (argc > 2) {
        options.context = fromUtf8Arg(argv[2]);
    }
    if (argc > 3) {
        options.type = readDecimal(argv[3]);
    }
}

} // namespace

PingboxOptions PingboxOptions::fromArgs(int argc, char** argv) {
    PingboxOptions options;
    const SwitchScan scan = scanSwitches(argc, argv, {"-t", "-c", "-p", "-i", "-s"});
    if (scan.help || scan.version) {
        options.help = scan.help;
        options.version = scan.version;
        return options;
    }
    if (!scan.anySwitch()) {
        readPositional(argc, argv, options);
        return options;
    }
    options.title = fromUtf8Arg(scan.value("-t", ""));
    options.context = fromUtf8Arg(scan.value("-c", ""));
    options.type = readDecimal(scan.value("-p", "0"));
    options.iconPath = fromPathArg(scan.value("-i", ""));
    // The null fallback tells a missing -s, which keeps the default 7000, from one at the end of
    // the line, whose "" gives 0.
    if (const char* seconds = scan.value("-s", nullptr)) {
        options.dismissMs = secondsToMs(seconds);
    }
    return options;
}
