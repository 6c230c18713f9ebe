#include "testsuites.h"

#include "zapplication.h"

#include <QHash>

#include <cstring>
#include <vector>

namespace {

// The tools print on standard output and the tests catch it there, so QTest reports on standard
// error unless told otherwise.
std::vector<char*> qtestArgs(char* program, int argc, char** argv) {
    static char outputSwitch[] = "-o";
    static char toStderr[] = "/dev/stderr,txt";
    std::vector<char*> args{program};
    bool output = false;
    for (int i = 0; i < argc; ++i) {
        output = output || std::strcmp(argv[i], "-o") == 0;
        args.push_back(argv[i]);
    }
    if (!output) {
        args.push_back(outputSwitch);
        args.push_back(toStderr);
    }
    return args;
}

} // namespace

// One program for the tools' test classes; the first argument names the class, the rest is
// QTest's. The tools run in-process inside this ZApplication, as they would inside their own.
int main(int argc, char** argv) {
    static const QHash<QByteArray, int (*)(int, char**)> suites = {
        {"ticklist", runTicklistTest},
        {"pingbox", runPingboxTest},
        {"typeline", runTypelineTest},
        {"programs", runProgramsTest},
    };
    ZApplication app(argc, argv, ZApplication::GuiClient);
    if (argc < 2 || !suites.contains(argv[1])) {
        int failed = 0;
        for (auto run : suites) {
            std::vector<char*> args = qtestArgs(argv[0], argc - 1, argv + 1);
            failed += run(int(args.size()), args.data());
        }
        return failed;
    }
    std::vector<char*> args = qtestArgs(argv[0], argc - 2, argv + 2);
    return suites.value(argv[1])(int(args.size()), args.data());
}
