#include "zsinglelineeditdlg.h"

#include <QLineEdit>
#include <QVBoxLayout>

ZSingleLineEditDlg::ZSingleLineEditDlg(const QString& title, const QString& text, QWidget* parent,
                                       const char* name, bool modal, Qt::WindowFlags f)
    : ZPopup(parent, name, modal, f) {
    setTitle(title);
    line_ = new QLineEdit(text, this);
    line_->selectAll();
    contentLayout()->addWidget(line_);
    contentLayout()->addStretch(1);
    line_->setFocus();
}

void ZSingleLineEditDlg::setEchoHidden(bool hidden) {
    line_->setEchoMode(hidden ? QLineEdit::Password : QLineEdit::Normal);
}

QString ZSingleLineEditDlg::text() const {
    return line_->text();
}
