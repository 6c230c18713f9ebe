/*
 * Turns ticklist's command line into a title, a context, an icon and a list of items with their
 * starting state. The switches are read first, then the start of the pairs is worked out and the
 * rest is taken two by two.
 */
#include "ticklistoptions.h"

#include "switchscan.h"
#include "toolcodec.h"

namespace {

// Where the pairs start. Each switch moves them by two wherever it stands, as the scan covers
// the whole line; "--" puts them right after itself.
int pairsStart(const SwitchScan& scan, int argc, char** argv, TicklistOptions& options) {
    if (scan.endMarker >= 0) {
        return scan.endMarker + 1;
    }
    if (scan.anySwitch()) {
        // For "-t T item1 0" taken is 1, so the pairs start at index 3, at item1.
        return 1 + 2 * scan.taken;
    }
    if (argc == 2) {
        options.context = fromUtf8Arg(argv[1]);
        return 2;
    }
    if (argc > 2) {
        options.title = fromUtf8Arg(argv[1]);
        options.context = fromUtf8Arg(argv[2]);
        return 3;
    }
    return 1;
}

} // namespace

TicklistOptions TicklistOptions::fromArgs(int argc, char** argv) {
    TicklistOptions options;
    const SwitchScan scan = scanSwitches(argc, argv, {"-t", "-c", "-i"}, true);
    if (scan.help || scan.version) {
        options.help = scan.help;
        options.version = scan.version;
        return options;
    }
    // Without -t the title keeps its default text.
    if (const char* title = scan.value("-t", nullptr)) {
        options.title = fromUtf8Arg(title);
    }
    options.context = fromUtf8Arg(scan.value("-c", ""));
    options.iconPath = fromPathArg(scan.value("-i", ""));

    // pairsStart may set title and context for the positional form, so it has to run after the
    // assignments above. A last item with no state after it is dropped.
    for (int p = pairsStart(scan, argc, argv, options); p + 1 < argc && options.items.size() < maxItems;
         p += 2) {
        options.items.append(fromUtf8Arg(argv[p]));
        options.selected.push_back(readDecimal(argv[p + 1]));
    }
    return options;
}
