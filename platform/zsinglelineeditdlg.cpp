/*
 * A one-line text popup built around a line edit that holds the text itself, so text() and the
 * echo mode go straight to it. With tracing on at construction, later text changes are also
 * written to the state trace.
 */
#include "zsinglelineeditdlg.h"

#include "statetrace.h"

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
    if (StateTrace::enabled()) {
        // A hidden line (a password) is traced by its length only.
        connect(line_, &QLineEdit::textChanged, this, [this](const QString& typed) {
            // The echo mode is looked up at each change, so setEchoHidden() also takes effect on
            // the trace when called after construction.
            StateTrace::write(line_->echoMode() == QLineEdit::Normal
                                  ? QStringLiteral("line ") + StateTrace::quoted(typed)
                                  : QStringLiteral("line %1 hidden characters").arg(typed.size()));
        });
    }
}

void ZSingleLineEditDlg::setEchoHidden(bool hidden) {
    line_->setEchoMode(hidden ? QLineEdit::Password : QLineEdit::Normal);
}

QString ZSingleLineEditDlg::text() const {
    return line_->text();
}
