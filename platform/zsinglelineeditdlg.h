#pragma once

#include "zpopup.h"

class QLineEdit;

// The phone's text-entry dialog: one line to type in under the title. exec() gives 1 when the
// user accepts (left soft key, Return) and 0 when the user rejects (right soft key, Escape).
class ZSingleLineEditDlg : public ZPopup {
    Q_OBJECT
public:
    // text is the line's starting content, selected when the dialog opens so that typing replaces it.
    ZSingleLineEditDlg(const QString& title, const QString& text, QWidget* parent = nullptr,
                       const char* name = nullptr, bool modal = true, Qt::WindowFlags f = {});

    // Hides the typed characters (a password line) or shows them.
    void setEchoHidden(bool hidden);

    // The line, for reading and setting its text.
    QLineEdit* getLineEdit() const { return line_; }

    // What the line holds now.
    QString text() const;

private:
    QLineEdit* line_ = nullptr;
};
