/*
 * Runs the window test groups one after another under a single QApplication and reports success if
 * none of them counted a failure.
 */
#include "windowtest.h"

#include <QApplication>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    int failed = 0;
    failed += runBrowsingTests(argc, argv);
    failed += runSingleActionTests(argc, argv);
    failed += runMultipleActionTests(argc, argv);
    failed += runDialogAndExitTests(argc, argv);
    failed += runKeyTests(argc, argv);
    failed += runProgramTests(argc, argv);
    failed += runStartupTests(argc, argv);
    // An exit status keeps eight bits, so a raw sum of 256 would read as 0, a success.
    return failed ? 1 : 0;
}
