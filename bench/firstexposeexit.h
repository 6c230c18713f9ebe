#pragma once

#include <QObject>

// Ends the process once a window was exposed for the first time and the event loop came round again
// (so the expose was painted), which is where a start-up measurement stops.
class FirstExposeExit : public QObject {
public:
    // Watches every window of the application; make it before the first show, since some platforms
    // expose a window inside show() itself.
    FirstExposeExit();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};
