/*
 * Hands the command line to ticklist and exits with its status.
 */
#include "ticklist.h"

int main(int argc, char** argv) {
    return runTicklist(argc, argv);
}
