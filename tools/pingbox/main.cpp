/*
 * Hands the command line to pingbox and exits with its status.
 */
#include "pingbox.h"

int main(int argc, char** argv) {
    return runPingbox(argc, argv);
}
