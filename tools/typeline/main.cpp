/*
 * Hands the command line to typeline and exits with its status.
 */
#include "typeline.h"

int main(int argc, char** argv) {
    return runTypeline(argc, argv);
}
