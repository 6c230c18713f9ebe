#include "phonefixture.h"

#include "phonepaths.h"
#include "storelog.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <fstream>
#include <iostream>
#include <sys/stat.h>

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

namespace {

std::string record(const std::string& id, const std::string& name, int type) {
    return "[" + id + "]\nName = " + name + "\nType = " + std::to_string(type) + "\n";
}

std::string section(const std::string& id, const std::vector<std::string>& items) {
    std::string line = "[" + id + "]\nItems = ";
    for (size_t i = 0; i < items.size(); ++i) {
        line += (i ? ";" : "") + items[i];
    }
    return line + "\n";
}

} // namespace

std::string lines(const std::vector<std::string>& parts) {
    std::string all;
    for (const std::string& part : parts) {
        all += part + "\n";
    }
    return all;
}

PhoneFixture::PhoneFixture(bool withCard) : oldPath_(qgetenv("PATH")), oldRoot_(qgetenv("VELMORA_ROOT")) {
    qputenv("VELMORA_ROOT", QByteArray::fromStdString(dir()));
    write(kSysRegistryPath, record(clock, "Clock", 2) + record(camera, "Camera", 2));
    write(kUserRegistryPath,
          record(games, "Games", 1) + record(puzzles, "Puzzles", 1) + record(musica, "Música", 1));
    write(kInstalledDBPath, record(snake, "Snake", 3) + record(tetris, "Tetris", 3) +
                                record(hidden, "Hidden", 1) + record(hiddenApp, "HiddenApp", 3));
    if (withCard) {
        write(kCardRegistryPath, record(cardApp, "Música Player", 4));
    }
    write(kMenuTreePath, section(root, {clock, games, camera, stray, musica, hidden}) +
                             section(games, {snake, puzzles}) + section(puzzles, {}) +
                             section(musica, {tetris}) + section(hidden, {hiddenApp}));
    QDir().mkpath(QString::fromStdString(dir() + "/bin"));
    for (const char* tool : {"ticklist", "typeline", "uuidgen"}) {
        writeTool(tool);
    }
    answer("uuidgen", newFolderId + "\n");
    qputenv("PATH", QByteArray::fromStdString(dir() + "/bin:/usr/bin:/bin"));
    setStoreLog(&log_);
}

PhoneFixture::~PhoneFixture() {
    setStoreLog(&std::cout);
    qputenv("PATH", oldPath_);
    if (oldRoot_.isNull()) {
        qunsetenv("VELMORA_ROOT");
    } else {
        qputenv("VELMORA_ROOT", oldRoot_);
    }
}

std::string PhoneFixture::dir() const {
    return temp_.path().toStdString();
}

std::string PhoneFixture::path(const std::string& fixedPath) const {
    return dir() + fixedPath;
}

void PhoneFixture::write(const std::string& fixedPath, const std::string& content) const {
    std::string full = path(fixedPath);
    QDir().mkpath(QFileInfo(QString::fromStdString(full)).path());
    std::ofstream(full, std::ios::binary) << content;
}

std::string PhoneFixture::read(const std::string& fixedPath) const {
    std::ifstream in(path(fixedPath), std::ios::binary);
    std::ostringstream all;
    all << in.rdbuf();
    return all.str();
}

std::vector<std::string> PhoneFixture::items(const std::string& folder) const {
    std::istringstream tree(read(kMenuTreePath));
    std::string line;
    bool found = false;
    while (std::getline(tree, line)) {
        if (line.size() >= 38 && line[0] == '[' && line[37] == ']') {
            found = found || line.compare(1, 36, folder) == 0;
        } else if (found && line.compare(0, 5, "Items") == 0) {
            std::vector<std::string> ids;
            for (size_t at = 8; at + 36 <= line.size(); at += 37) {
                ids.push_back(line.substr(at, 36));
            }
            return ids;
        }
    }
    return {};
}

void PhoneFixture::writeTool(const std::string& tool) const {
    std::string script = dir() + "/bin/" + tool;
    std::string base = dir() + "/" + tool;
    std::ofstream(script) << "#!/bin/sh\n"
                          << ": > '" << base << ".args'\n"
                          << "for a in \"$@\"; do printf '%s\\n' \"$a\" >> '" << base << ".args'; done\n"
                          << "touch '" << base << ".ran'\n"
                          << "cat '" << base << ".answer' 2>/dev/null\n"
                          << "exit 0\n";
    chmod(script.c_str(), 0755);
}

void PhoneFixture::answer(const std::string& tool, const std::string& text) const {
    std::ofstream(dir() + "/" + tool + ".answer", std::ios::binary) << text;
}

std::vector<std::string> PhoneFixture::arguments(const std::string& tool) const {
    std::ifstream in(dir() + "/" + tool + ".args");
    std::vector<std::string> args;
    std::string arg;
    while (std::getline(in, arg)) {
        args.push_back(arg);
    }
    return args;
}

bool PhoneFixture::ran(const std::string& tool) const {
    return QFileInfo::exists(QString::fromStdString(dir() + "/" + tool + ".ran"));
}

void PhoneFixture::removeTool(const std::string& tool) const {
    QFile::remove(QString::fromStdString(dir() + "/bin/" + tool));
}

std::string PhoneFixture::takeLog() {
    std::string text = log_.str();
    log_.str(std::string());
    return text;
}
