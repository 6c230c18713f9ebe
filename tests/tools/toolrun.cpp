/*
 * Calls a tool's entry function in this process with a hand-built argv and collects its output by
 * pointing descriptor 1 at a temporary file for the duration of the call.
 */
#include "toolrun.h"

#include <QTemporaryFile>

#include <cstdio>
#include <unistd.h>

ArgList::ArgList(const char* program, const QStringList& args) {
    storage_.emplace_back(program);
    for (const QString& arg : args) {
        storage_.push_back(arg.toUtf8());
    }
    // data() detaches a shared array, so the addresses are taken in a second pass, once the
    // strings are all in their final place.
    for (QByteArray& text : storage_) {
        pointers_.push_back(text.data());
    }
    pointers_.push_back(nullptr);
}

ToolRun runCaptured(const std::function<int(int, char**)>& entry, const char* program,
                    const QStringList& args) {
    ToolRun run;
    QTemporaryFile file;
    if (!file.open()) {
        return run;
    }
    ArgList argList(program, args);
    // Text buffered earlier has to leave now, or it would land in the file.
    std::fflush(stdout);
    const int saved = dup(STDOUT_FILENO);
    dup2(file.handle(), STDOUT_FILENO);
    run.status = entry(argList.argc(), argList.argv());
    // Without this flush, output still in the stdio buffer would go to the restored descriptor and
    // be missing from run.out.
    std::fflush(stdout);
    dup2(saved, STDOUT_FILENO);
    close(saved);
    file.seek(0);
    run.out = file.readAll();
    return run;
}
