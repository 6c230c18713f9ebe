/*
 * Starts velmora-cli as a child process and turns what it did into a CliRun of status, output and
 * error text. The three starting functions go through spawn, which sends the child's output to
 * files in a temporary directory of its own. A process that was started needs one finishCli, which
 * waits for it, reads the files and deletes the directory; runCli and runCliUnder do both steps in
 * one call. Between the two steps a test may read the files or ask cliEnded.
 */
#include "clirun.h"

#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <spawn.h>
#include <sstream>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace {

std::string slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The test's environment, with each "NAME=value" of extra put in place of its NAME.
std::vector<std::string> environmentWith(const std::vector<std::string>& extra) {
    std::vector<std::string> env;
    for (char** entry = environ; *entry; ++entry) {
        std::string text = *entry;
        bool replaced = false;
        // Compares up to and including the "=", so a name never matches a longer one that begins
        // alike. Each extra therefore needs its "=": without it the compared length is 0, which
        // matches every entry.
        for (const std::string& e : extra)
            replaced = replaced || text.compare(0, e.find('=') + 1, e, 0, e.find('=') + 1) == 0;
        if (!replaced)
            env.push_back(text);
    }
    env.insert(env.end(), extra.begin(), extra.end());
    return env;
}

// The pointers lead into texts, which must stay alive and unchanged while they are used. The null
// at the end marks the end of the list for posix_spawn.
std::vector<char*> pointers(std::vector<std::string>& texts) {
    std::vector<char*> list;
    for (std::string& text : texts)
        list.push_back(text.data());
    list.push_back(nullptr);
    return list;
}

// A child killed by a signal is reported the way shells do it: signal 11 gives 139.
int statusOf(int waited) {
    return WIFEXITED(waited) ? WEXITSTATUS(waited) : 128 + WTERMSIG(waited);
}

// The files are read before their directory goes. Setting pid to -1 makes a second finishCli
// return an empty run instead of waiting again.
CliRun collect(CliProcess& process, int waited) {
    CliRun run;
    run.status = statusOf(waited);
    run.out = slurp(process.dir + "/out");
    run.err = slurp(process.dir + "/err");
    std::filesystem::remove_all(process.dir);
    process.pid = -1;
    return run;
}

// Starts argvText (its first word the program's path) with the output files of a run, in a new
// session; opening terminal there, when given, makes it the session's terminal.
CliProcess spawn(std::vector<std::string> argvText, const std::vector<std::string>& env,
                 const std::string& terminal = {}) {
    CliProcess process;
    process.dir = (std::filesystem::temp_directory_path() / "velmora-cli-run-XXXXXX").string();
    if (!mkdtemp(process.dir.data()))
        return process;
    std::string outPath = process.dir + "/out", errPath = process.dir + "/err";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (!terminal.empty())
        posix_spawn_file_actions_addopen(&actions, 3, terminal.c_str(), O_RDWR, 0);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    // The new session exists before the file actions run, which is why opening the terminal as
    // descriptor 3 can make it the session's own.
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);
    std::vector<std::string> envText = environmentWith(env);
    std::vector<char*> argv = pointers(argvText), envp = pointers(envText);
    if (posix_spawn(&process.pid, argv[0], &actions, &attributes, argv.data(), envp.data()) != 0)
        process.pid = -1;
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    return process;
}

} // namespace

CliProcess startCli(const std::vector<std::string>& args, const std::vector<std::string>& env) {
    std::vector<std::string> argvText{VELMORA_CLI_PATH};
    argvText.insert(argvText.end(), args.begin(), args.end());
    return spawn(argvText, env);
}

CliProcess startCliOnTerminal(const std::string& terminal, const std::vector<std::string>& args,
                              const std::vector<std::string>& env) {
    std::vector<std::string> argvText{VELMORA_CLI_PATH};
    argvText.insert(argvText.end(), args.begin(), args.end());
    return spawn(argvText, env, terminal);
}

CliRun finishCli(CliProcess& process) {
    int waited = 0;
    // Nothing was started, or the wait failed: the directory is still removed.
    if (process.pid <= 0 || waitpid(process.pid, &waited, 0) != process.pid) {
        std::filesystem::remove_all(process.dir);
        return {};
    }
    return collect(process, waited);
}

bool cliEnded(CliProcess& process) {
    if (process.pid <= 0)
        return true;
    // WNOWAIT leaves it to finishCli to reap.
    siginfo_t info;
    // With WNOHANG, waitid also returns 0 when the child is still running, so the zeroed si_pid is
    // what tells the two apart.
    std::memset(&info, 0, sizeof info);
    return waitid(P_PID, static_cast<id_t>(process.pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
           info.si_pid == process.pid;
}

CliRun runCli(const std::vector<std::string>& args, const std::vector<std::string>& env) {
    CliProcess process = startCli(args, env);
    return finishCli(process);
}

// The program's path becomes $0 and args become "$@", so no argument is parsed by the shell. If
// setting the limits fails, the program is not run and the shell's status is returned.
CliRun runCliUnder(const std::string& limits, const std::vector<std::string>& args) {
    // The shell sets the limits and then becomes velmora-cli.
    std::vector<std::string> argvText{"/bin/sh", "-c", limits + " && exec \"$0\" \"$@\"", VELMORA_CLI_PATH};
    argvText.insert(argvText.end(), args.begin(), args.end());
    CliProcess process = spawn(argvText, {});
    return finishCli(process);
}

std::vector<std::string> preloading(const char* shim, std::vector<std::string> env) {
    // The entry added below replaces the inherited ASAN_OPTIONS, so the old options are carried
    // over: "a=1" becomes "a=1:verify_asan_link_order=0".
    const char* asan = std::getenv("ASAN_OPTIONS");
    std::string options =
        std::string(asan && *asan ? asan + std::string(":") : "") + "verify_asan_link_order=0";
    env.push_back("LD_PRELOAD=" + std::string(shim));
    env.push_back("ASAN_OPTIONS=" + options);
    return env;
}

// Has no time limit, so state must also become true when the awaited thing can no longer happen,
// for instance by asking cliEnded.
void waitUntil(const std::function<bool()>& state) {
    while (!state())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}
