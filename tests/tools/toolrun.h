#pragma once

#include <QByteArray>
#include <QStringList>

#include <functional>
#include <vector>

// A command line as a tool's main gets it: argv[0] is the program name, every string is
// writable and stays alive as long as the object.
class ArgList {
public:
    ArgList(const char* program, const QStringList& args);
    int argc() const { return int(pointers_.size()) - 1; }
    char** argv() { return pointers_.data(); }

private:
    std::vector<QByteArray> storage_;
    std::vector<char*> pointers_;
};

// What a tool run printed on standard output and returned.
struct ToolRun {
    int status = -1;
    QByteArray out;
};

// Runs a tool's entry in this process with file descriptor 1 sent to a file, so that what the
// tool prints through stdio is caught byte for byte.
ToolRun runCaptured(const std::function<int(int, char**)>& entry, const char* program,
                    const QStringList& args);
