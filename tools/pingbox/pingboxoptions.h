#pragma once

#include <QString>

// One run of pingbox as its command line describes it.
struct PingboxOptions {
    bool help = false;
    bool version = false;
    QString title;
    QString text; // the first text; only the positional form sets it
    QString context;
    int type = 0;
    QString iconPath;
    unsigned int dismissMs = 7000;

    // Reads the switches, or without any switch the positional form, from argv.
    static PingboxOptions fromArgs(int argc, char** argv);
};
