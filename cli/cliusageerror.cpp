/*
 * Builds the usage error text, both lines ended by a line feed.
 */
#include "cliusageerror.h"

std::string cliUsageError(const std::string& fault) {
    return "velmora-cli: " + fault + "\nTry 'velmora-cli --help'.\n";
}
