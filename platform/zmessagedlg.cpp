#include "zmessagedlg.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
constexpr int kScreenWidth = 240;
}

ZMessageDlg::ZMessageDlg(const QString& title, const QString& text, int, int, QWidget* parent,
                         const char* name, bool modal, Qt::WindowFlags f)
    : QDialog(parent, f), title_(new QLabel(title, this)), text_(new QLabel(text, this)) {
    setObjectName(QString::fromLatin1(name ? name : ""));
    setModal(modal);
    setWindowTitle(title);
    setFixedWidth(kScreenWidth);

    QFont bold = title_->font();
    bold.setBold(true);
    title_->setFont(bold);
    title_->setVisible(!title.isEmpty());
    text_->setWordWrap(true);
    text_->setTextFormat(Qt::PlainText);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    buttons->button(QDialogButtonBox::Ok)->setDefault(true);

    auto* column = new QVBoxLayout(this);
    column->addWidget(title_);
    column->addWidget(text_, 1);
    column->addWidget(buttons);
}

QString ZMessageDlg::title() const {
    return title_->text();
}

QString ZMessageDlg::text() const {
    return text_->text();
}

void ZMessageDlg::showEvent(QShowEvent* event) {
    // A wrapped text reports no height of its own to the layout: give it the height it needs at
    // the dialog's width, so nothing is cut off.
    QMargins margins = layout()->contentsMargins();
    int width = kScreenWidth - margins.left() - margins.right();
    text_->setMinimumHeight(qMax(0, text_->heightForWidth(width)));
    adjustSize();
    QDialog::showEvent(event);
    activateWindow();
}

void ZMessageDlg::hideEvent(QHideEvent* event) {
    QDialog::hideEvent(event);
    // Hand the keyboard back to the window below; no window manager does it on the phone.
    if (QWidget* below = parentWidget()) {
        below->window()->activateWindow();
    }
}
