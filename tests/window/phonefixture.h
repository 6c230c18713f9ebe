#pragma once

#include <QByteArray>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

class PhoneRoot;

// A small phone file system on a scratch root that VELMORA_ROOT points at, with stand-in ticklist,
// typeline and uuidgen alone on PATH. The stand-ins record their arguments one per line and print the
// answer the test wrote for them.
class PhoneFixture {
public:
    // Identifiers of the standard tree (see the constructor).
    static const std::string root, games, puzzles, musica, hidden, clock, camera, snake, tetris, cardApp,
        stray, hiddenApp, newFolderId;

    // Builds the standard tree:
    //   root: Clock, Games/, Camera, <unknown>, Música/, Hidden/
    //   Games: Snake, Puzzles/     Puzzles: (empty)     Música: Tetris
    //   Hidden (known only to InstalledDB): HiddenApp
    // withCard false leaves the memory card's registry out.
    explicit PhoneFixture(bool withCard = true);
    ~PhoneFixture();

    // The scratch root's directory, and a fixed path below it.
    std::string dir() const;
    std::string path(const std::string& fixedPath) const;
    void write(const std::string& fixedPath, const std::string& content) const;
    std::string read(const std::string& fixedPath) const;
    // The identifiers on folder's item line, as on disk now.
    std::vector<std::string> items(const std::string& folder) const;

    // What the stand-in prints next time; tool is "ticklist", "typeline" or "uuidgen".
    void answer(const std::string& tool, const std::string& text) const;
    // The arguments the stand-in got the last time it ran; empty list when it did not run.
    std::vector<std::string> arguments(const std::string& tool) const;
    bool ran(const std::string& tool) const;
    // Deletes a stand-in, so the shell finds nothing of that name.
    void removeTool(const std::string& tool) const;

    // Everything logged since the last call (the window's and the store's lines).
    std::string takeLog();

private:
    void writeTool(const std::string& tool) const;

    std::unique_ptr<PhoneRoot> phone_;
    QByteArray oldPath_;
    std::ostringstream log_;
};
