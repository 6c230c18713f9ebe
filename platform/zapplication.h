#pragma once

#include <QApplication>

class QWidget;

// The phone's application object: one event loop on the GUI thread.
class ZApplication : public QApplication {
    Q_OBJECT
public:
    enum Type { Tty, GuiClient, GuiServer };

    // Ends the process with a one-line hint when there is no display to show a window on,
    // instead of the platform plugin's own stack of messages.
    ZApplication(int& argc, char** argv, Type type = GuiClient);

    // The widget whose closing ends the event loop.
    void setMainWidget(QWidget* widget);
    QWidget* mainWidget() const { return mainWidget_; }

private:
    QWidget* mainWidget_ = nullptr;
};
