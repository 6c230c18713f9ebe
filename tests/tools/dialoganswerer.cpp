/*
 * Drives a dialog from inside the process that shows it. A 5 ms timer looks for a popup while the
 * tool's own event loop runs, hands the first one found to the callback, once, and arms a 3 second
 * watchdog if that popup is still visible afterwards. Timers fire only in an event loop, so the
 * object has to be created before the call that blocks on the dialog.
 */
#include "dialoganswerer.h"

#include "zpopup.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QTest>

namespace {

QWidget* shownPopup() {
    if (QWidget* modal = QApplication::activeModalWidget()) {
        return modal;
    }
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (top->isVisible() && qobject_cast<ZPopup*>(top)) {
            return top;
        }
    }
    return nullptr;
}

QWidget* keyTarget(QWidget* dialog) {
    QWidget* focus = dialog->focusWidget();
    return focus ? focus : dialog;
}

Qt::Key keyNamed(const QString& name) {
    static const QHash<QString, Qt::Key> keys = {
        {"Up", Qt::Key_Up},         {"Down", Qt::Key_Down},   {"Space", Qt::Key_Space},
        {"Return", Qt::Key_Return}, {"Enter", Qt::Key_Enter}, {"Escape", Qt::Key_Escape},
        {"F1", Qt::Key_F1},         {"F2", Qt::Key_F2},
    };
    return keys.value(name, Qt::Key_unknown);
}

} // namespace

DialogAnswerer::DialogAnswerer(Answer answer) : answer_(std::move(answer)) {
    connect(&poll_, &QTimer::timeout, this, &DialogAnswerer::poll);
    poll_.start(5);
}

void DialogAnswerer::poll() {
    QWidget* dialog = shownPopup();
    if (!dialog) {
        return;
    }
    // Stopped before the callback, so that a nested event loop in there cannot answer a second
    // time.
    poll_.stop();
    answered_ = true;
    // The keys may close and delete the dialog; the guard then turns null.
    QPointer<QWidget> guard(dialog);
    answer_(dialog);
    if (guard && guard->isVisible()) {
        dialog_ = dialog;
        QTimer::singleShot(3000, this, &DialogAnswerer::closeIfOpen);
    }
}

void DialogAnswerer::closeIfOpen() {
    QWidget* dialog = shownPopup();
    // dialog_ may dangle by now, so it is only compared with the live popup, not dereferenced.
    if (dialog && dialog == dialog_) {
        stuck_ = true;
        if (auto* popup = qobject_cast<QDialog*>(dialog)) {
            popup->done(-1);
        }
    }
}

void DialogAnswerer::pressKeys(QWidget* dialog, const QString& script) {
    QPointer<QWidget> guard(dialog);
    for (const QString& name : script.split(' ', Qt::SkipEmptyParts)) {
        if (!guard || !guard->isVisible()) {
            return;
        }
        QTest::keyClick(keyTarget(dialog), keyNamed(name));
    }
}

void DialogAnswerer::typeText(QWidget* dialog, const QString& text) {
    QWidget* target = keyTarget(dialog);
    // QTest's own typing knows only ASCII; a key event carrying the text is what an input
    // method delivers for any other character.
    for (const QChar c : text) {
        // Qt's key codes for ASCII letters are the capitals: 'a' is sent as key 0x41 with the text
        // "a".
        const int key = c.unicode() < 0x80 ? QChar(c).toUpper().unicode() : int(Qt::Key_unknown);
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QString(c));
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, QString(c));
        QApplication::sendEvent(target, &press);
        QApplication::sendEvent(target, &release);
    }
}
