#pragma once

#include <QString>
#include <QStringList>

#include <vector>

// One run of ticklist as its command line describes it.
struct TicklistOptions {
    static const int maxItems = 999;

    bool help = false;
    bool version = false;
    QString title = QStringLiteral("Select: ");
    QString context;
    QString iconPath;
    QStringList items;
    std::vector<int> selected; // one per item; non-zero means checked at start

    // Reads switches, the positional form and the (item) (selected) pairs from argv.
    static TicklistOptions fromArgs(int argc, char** argv);
};
