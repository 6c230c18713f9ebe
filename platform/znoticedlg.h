#pragma once

#include "zpopup.h"

class QLabel;
class QTimer;

// The phone's notice: an icon for its kind, a first text and a context text. It closes when the
// user presses a soft key, Return or Escape, or by itself when the dismiss time has passed.
class ZNoticeDlg : public ZPopup {
    Q_OBJECT
public:
    // The kinds the platform draws; any other number shows no icon.
    enum Type { Okay = 0, Info = 1, NoIcon = 2 };

    // dismissTime is in milliseconds, counted from when the notice is shown; 0 keeps it open
    // until the user closes it.
    ZNoticeDlg(int type, unsigned int dismissTime, const QString& text, const QString& context,
               QWidget* parent = nullptr, const char* name = nullptr, bool modal = true,
               Qt::WindowFlags f = {});

    int noticeType() const { return type_; }
    unsigned int dismissTime() const { return dismissTime_; }
    QString text() const;
    QString context() const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    QLabel* createIcon();
    QLabel* createText(const QString& text, bool bold);

    int type_;
    unsigned int dismissTime_;
    QLabel* text_ = nullptr;
    QLabel* context_ = nullptr;
    QTimer* dismiss_ = nullptr;
};
