#pragma once

#include <QString>

class QApplication;

// A record of what the widgets of this layer show, for the end-to-end suite. From outside, X tells
// which window has the keyboard, but not which menu entry is highlighted, which list holds the focus
// or what a label reads; a suite that types ahead of those states passes or fails by the machine's
// speed. Off unless the environment variable VELMORA_TRACE names a file. Then every program built on
// this layer appends one line to that file per change: its name, a blank, and what changed, e.g.
//
//     velmora focus applistBox
//     velmora menu "   Move"
//     velmora list gotoBox row 1 "Multimedia"
//     ticklist checklist 0 checked "Snake"
//
// Each line goes out in one append, so the programs may share one file.
class StateTrace {
public:
    // Whether VELMORA_TRACE asks for the trace; read once.
    static bool enabled();

    // Appends "<program> <what>" as one line, when the trace is on.
    static void write(const QString& what);

    // text between double quotes, with backslashes and line ends escaped, so one line holds it.
    static QString quoted(const QString& text);

    // Records every change of app's focus widget from now on, when the trace is on.
    static void watchFocus(QApplication* app);
};
