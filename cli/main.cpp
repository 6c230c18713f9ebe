#include "cliarguments.h"
#include "clicommands.h"
#include "cliusageerror.h"
#include "progressline.h"
#include "storewatch.h"
#include "velmoracli.h"

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// What help asks for: the whole usage, or one command's.
std::string helpText(const CliArguments& args) {
    const CliCommand* command = cliCommandNamed(args.helpTopic);
    return command ? cliCommandHelp(*command) : cliUsage();
}

} // namespace

int main(int argc, char** argv) {
    // Standard error is unbuffered; the store writes a dot per line of a rewrite, so give it a buffer
    // that is flushed at each line end. std::clog shares it and, unlike std::cerr, does not flush per write.
    std::setvbuf(stderr, nullptr, _IOLBF, 64 * 1024);
    CliArguments args;
    std::string error;
    if (!args.parse(argc, argv, error)) {
        std::clog << cliUsageError(error);
        return 2;
    }
    if (args.showVersion) {
        std::cout << "velmora-cli " VELMORA_VERSION "\n";
        return 0;
    }
    if (args.help) {
        std::cout << helpText(args);
        return 0;
    }
    if (!args.root.empty()) {
        struct stat st;
        if (stat(args.root.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
            std::clog << cliUsageError("--root " + args.root + " is not a directory");
            return 2;
        }
        setenv("VELMORA_ROOT", args.root.c_str(), 1);
    }
    // Silent unless asked: the answer goes to standard output, and standard error holds only what
    // went wrong.
    setStoreLog(args.verbose ? &std::clog : nullptr);
    // A long run on a terminal shows how far its reading has come; not beside the log, whose lines
    // say it already, nor with --quiet, nor where standard error is no terminal, nor around the
    // editor that edit hands the terminal to.
    std::optional<ProgressLine> progress;
    if (!args.verbose && !args.quiet && args.command != CliArguments::Command::Edit &&
        isatty(STDERR_FILENO)) {
        progress.emplace(std::clog, cliCommandOf(args.command).name);
        readprogress::watch(
            [&progress](const readprogress::Phase& phase, std::uint64_t done, std::uint64_t total) {
                progress->update(phase.doing, phase.counted, done, total);
            });
    }
    int status = VelmoraCli(std::cout, std::clog).run(args);
    readprogress::watch({});
    return status;
}
