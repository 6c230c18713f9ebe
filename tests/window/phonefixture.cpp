/*
 * Lays out a small phone on disk and replaces the outside tools with shell scripts, so window
 * tests run against known files and known answers. The constructor writes registries and menu tree
 * through PhoneRoot, then the scripts, and last redirects PATH and the store's log; the destructor
 * undoes those two redirections. Tests and scripts talk through files beside the scripts' folder:
 * a test writes a tool's .answer, and the script leaves .args and .ran for the test to read back.
 * The file helpers look at the disk at the time of the call, so they show what the window has
 * really written.
 */
#include "phonefixture.h"

#include "durable/storelog.h"
#include "menumodel.h"
#include "phonepaths.h"
#include "phonerecords.h"
#include "phoneroot.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <fstream>
#include <iostream>
#include <sys/stat.h>

// The identifiers are fixed so that tests can compare menu lines and log text exactly.
const std::string PhoneFixture::root = "2a58c0d6-05c6-45aa-8938-63059d41a4e9";
const std::string PhoneFixture::games = "11111111-0000-4000-8000-000000000001";
const std::string PhoneFixture::puzzles = "11111111-0000-4000-8000-000000000002";
const std::string PhoneFixture::musica = "11111111-0000-4000-8000-000000000003";
const std::string PhoneFixture::hidden = "11111111-0000-4000-8000-000000000004";
const std::string PhoneFixture::clock = "22222222-0000-4000-8000-000000000001";
const std::string PhoneFixture::camera = "22222222-0000-4000-8000-000000000002";
const std::string PhoneFixture::snake = "22222222-0000-4000-8000-000000000003";
const std::string PhoneFixture::tetris = "22222222-0000-4000-8000-000000000004";
const std::string PhoneFixture::cardApp = "22222222-0000-4000-8000-000000000005";
const std::string PhoneFixture::stray = "99999999-0000-4000-8000-000000000009";
const std::string PhoneFixture::hiddenApp = "22222222-0000-4000-8000-000000000006";
const std::string PhoneFixture::newFolderId = "33333333-0000-4000-8000-000000000001";

// oldPath_ is saved in the initializer list, before the body replaces PATH.
PhoneFixture::PhoneFixture(bool withCard) : phone_(std::make_unique<PhoneRoot>()), oldPath_(qgetenv("PATH")) {
    write(kSysRegistryPath, registryRecord(clock, "Clock", 2) + registryRecord(camera, "Camera", 2));
    write(kUserRegistryPath, registryRecord(games, "Games", 1) + registryRecord(puzzles, "Puzzles", 1) +
                                 registryRecord(musica, "Música", 1));
    // The folder hidden is recorded here and not in the user registry with the other folders,
    // which gives tests a folder whose name the usual place does not hold.
    write(kInstalledDBPath, registryRecord(snake, "Snake", 3) + registryRecord(tetris, "Tetris", 3) +
                                registryRecord(hidden, "Hidden", 1) +
                                registryRecord(hiddenApp, "HiddenApp", 3));
    if (withCard) {
        // cardApp is registered but stands on no item line below, so it is an application missing
        // from the menu.
        write(kCardRegistryPath, registryRecord(cardApp, "Música Player", 4));
    }
    // stray is listed under root but written to no registry, which makes it the entry without a
    // name. Puzzles gets a section with no items, so an empty folder is covered too.
    write(kMenuTreePath, menuSection(root, {clock, games, camera, stray, musica, hidden}) +
                             menuSection(games, {snake, puzzles}) + menuSection(puzzles, {}) +
                             menuSection(musica, {tetris}) + menuSection(hidden, {hiddenApp}));
    QDir().mkpath(QString::fromStdString(dir() + "/bin"));
    for (const char* tool : {"ticklist", "typeline", "uuidgen"}) {
        writeTool(tool);
    }
    // The same identifier is printed on every run until a test writes another answer, so a created
    // folder's id is known beforehand.
    answer("uuidgen", newFolderId + "\n");
    // Only the stand-ins: a ticklist or typeline installed on the machine must not answer instead, nor
    // be found when a test has removed the stand-in.
    qputenv("PATH", QByteArray::fromStdString(dir() + "/bin"));
    setStoreLog(&log_);
}

// The log is pointed away first: log_ is destroyed after this body, and the store must not keep
// its address.
PhoneFixture::~PhoneFixture() {
    setStoreLog(&std::cout);
    qputenv("PATH", oldPath_);
}

std::string PhoneFixture::dir() const {
    return phone_->dir();
}

std::string PhoneFixture::path(const std::string& fixedPath) const {
    return phone_->at(fixedPath);
}

void PhoneFixture::write(const std::string& fixedPath, const std::string& content) const {
    phone_->write(fixedPath, content);
}

std::string PhoneFixture::read(const std::string& fixedPath) const {
    return phone_->read(fixedPath);
}

// Parses the tree file afresh on each call. A missing file, a folder without an item line and a
// folder with no items all give an empty list, so a test that needs to tell them apart has to read
// the file.
std::vector<std::string> PhoneFixture::items(const std::string& folder) const {
    std::vector<std::string> tree = menumodel::lines(phone_->contents(kMenuTreePath).value_or(std::string()));
    long line = menumodel::itemLineOf(tree, folder);
    return line < 0 ? std::vector<std::string>{} : menumodel::items(tree[size_t(line)]);
}

void PhoneFixture::writeTool(const std::string& tool) const {
    std::string script = dir() + "/bin/" + tool;
    std::string base = dir() + "/" + tool;
    // The unnamed stream closes at the end of the statement, so the script is complete and no
    // longer open for writing when it is made executable and run.
    std::ofstream(script) << "#!/bin/sh\n"
                          << "PATH=/usr/bin:/bin\n"
                          << ": > '" << base << ".args'\n"
                          << "for a in \"$@\"; do printf '%s\\n' \"$a\" >> '" << base << ".args'; done\n"
                          << "touch '" << base << ".ran'\n"
                          << "cat '" << base << ".answer' 2>/dev/null\n"
                          << "exit 0\n";
    chmod(script.c_str(), 0755);
}

// Overwrites the previous answer and is not used up by a run: the tool repeats it until the next
// call.
void PhoneFixture::answer(const std::string& tool, const std::string& text) const {
    std::ofstream(dir() + "/" + tool + ".answer", std::ios::binary) << text;
}

// An argument that contains a newline would come back as several entries, since the script writes
// one line per argument.
std::vector<std::string> PhoneFixture::arguments(const std::string& tool) const {
    std::ifstream in(dir() + "/" + tool + ".args");
    std::vector<std::string> args;
    std::string arg;
    while (std::getline(in, arg)) {
        args.push_back(arg);
    }
    return args;
}

// True from the first run on, for as long as the fixture lives.
bool PhoneFixture::ran(const std::string& tool) const {
    return QFileInfo::exists(QString::fromStdString(dir() + "/" + tool + ".ran"));
}

void PhoneFixture::removeTool(const std::string& tool) const {
    QFile::remove(QString::fromStdString(dir() + "/bin/" + tool));
}

// Empties the buffer but keeps the stream object, so the pointer given to setStoreLog stays good.
std::string PhoneFixture::takeLog() {
    std::string text = log_.str();
    log_.str(std::string());
    return text;
}
