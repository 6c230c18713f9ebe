#pragma once

#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>

class QWidget;

// Plays the user of a tool run in this process: waits for the tool's dialog to show, hands it
// to answer (which looks at it and presses keys), and closes a dialog that the keys left open,
// so a fault makes the test fail instead of hanging it.
class DialogAnswerer : public QObject {
    Q_OBJECT
public:
    using Answer = std::function<void(QWidget* dialog)>;

    explicit DialogAnswerer(Answer answer);

    // Whether a dialog was shown and answered.
    bool answered() const { return answered_; }

    // Whether the dialog was still open after the answer and had to be closed by force.
    bool stuck() const { return stuck_; }

    // Presses the keys named in script ("Down Space Return", also Up, Escape, F1, F2) at the
    // dialog's focused widget, the way the keyboard would deliver them.
    static void pressKeys(QWidget* dialog, const QString& script);

    // Types text at the dialog's focused widget.
    static void typeText(QWidget* dialog, const QString& text);

private:
    void poll();
    void closeIfOpen();

    Answer answer_;
    QTimer poll_;
    QWidget* dialog_ = nullptr;
    bool answered_ = false;
    bool stuck_ = false;
};
