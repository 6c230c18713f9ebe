/*
 * Turns typeline's switches into options; help or version returns at once with the other fields at
 * their defaults.
 */
#include "typelineoptions.h"

#include "switchscan.h"
#include "toolcodec.h"

TypelineOptions TypelineOptions::fromArgs(int argc, char** argv) {
    TypelineOptions options;
    const SwitchScan scan = scanSwitches(argc, argv, {"-t", "-c", "-p"});
    if (scan.help || scan.version) {
        options.help = scan.help;
        options.version = scan.version;
        return options;
    }
    options.title = fromUtf8Arg(scan.value("-t", ""));
    options.text = fromUtf8Arg(scan.value("-c", ""));
    // Any non-zero number hides the text, while "" or a word reads as 0.
    options.hidden = readDecimal(scan.value("-p", "0")) != 0;
    return options;
}
