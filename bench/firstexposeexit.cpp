#include "firstexposeexit.h"

#include <QCoreApplication>
#include <QEvent>
#include <QTimer>
#include <QWindow>

#include <cstdio>
#include <unistd.h>

FirstExposeExit::FirstExposeExit() {
    QCoreApplication::instance()->installEventFilter(this);
}

bool FirstExposeExit::eventFilter(QObject* watched, QEvent* event) {
    auto* window = qobject_cast<QWindow*>(watched);
    if (event->type() == QEvent::Expose && window && window->isExposed()) {
        QCoreApplication::instance()->removeEventFilter(this);
        // Quitting through the event loop would add the teardown of everything to the figure.
        QTimer::singleShot(0, [] {
            std::fflush(nullptr);
            _exit(0);
        });
    }
    return false;
}
