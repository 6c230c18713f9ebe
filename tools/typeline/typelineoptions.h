#pragma once

#include <QString>

// One run of typeline as its command line describes it.
struct TypelineOptions {
    bool help = false;
    bool version = false;
    QString title;
    QString text;        // the line's starting content
    bool hidden = false; // "-p" non-zero: the typed characters are not shown

    // Reads the switches from argv; other arguments are ignored.
    static TypelineOptions fromArgs(int argc, char** argv);
};
