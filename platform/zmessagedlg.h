#pragma once

#include <QDialog>

class QLabel;

// A message box with a title and a text, closed by the user with Return or Escape.
class ZMessageDlg : public QDialog {
    Q_OBJECT
public:
    // The type of a plain message: the look every dialog of velmora's window has.
    static constexpr int kMessageType = 2;

    // type and the integer argument only choose the phone's look; modal blocks the other windows
    // of the program while it is shown.
    ZMessageDlg(const QString& title, const QString& text, int type, int arg, QWidget* parent,
                const char* name, bool modal, Qt::WindowFlags f);

    QString title() const;
    // The text as given, whatever the dialog does to fit it on its lines.
    QString text() const;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QLabel* title_;
    QLabel* text_;
    QString message_;
};
