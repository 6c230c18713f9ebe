#pragma once

#include <QWidget>

#include <vector>

class QLabel;
class QVBoxLayout;
class ZSoftKey;

// The phone's full-screen main window: a title header, the content area and a soft-key bar.
// F1 and F2 act as the left and right soft keys wherever the focus is inside the window.
class ZKbMainWidget : public QWidget {
    Q_OBJECT
public:
    // headerType only chooses the header's look on the phone; every type shows the title.
    ZKbMainWidget(int headerType, QWidget* parent, const char* name, Qt::WindowFlags f);
    ~ZKbMainWidget() override;

    // Shows title in the header.
    void setMainWidgetTitle(const QString& title);
    QString mainWidgetTitle() const;

    // Puts softKey at the bottom of the window; F1/F2 click its keys from then on.
    void setSoftKey(ZSoftKey* softKey);
    ZSoftKey* softKey() const { return softKey_; }

    // The layout of the content area, between the header and the soft-key bar.
    QVBoxLayout* getVBoxLayout() const { return content_; }

    // Starts a repeating timer on this widget whose ticks arrive in timerEvent; returns its id.
    int startTimer(int milliseconds);
    // Stops every timer started with startTimer.
    void killTimers();

    // Takes the keyboard back after an outside program's window had it, as when that program's
    // dialog has closed while this window waited for it.
    void takeKeyboardBack();

protected:
    void showEvent(QShowEvent* event) override;

private:
    QLabel* header_ = nullptr;
    QVBoxLayout* content_ = nullptr;
    QVBoxLayout* bottom_ = nullptr;
    ZSoftKey* softKey_ = nullptr;
    std::vector<int> timers_;
};
