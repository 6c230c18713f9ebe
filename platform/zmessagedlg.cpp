#include "zmessagedlg.h"

#include "keyboardfocus.h"
#include "phonescreen.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QTextBoundaryFinder>
#include <QVBoxLayout>

namespace {

// word with a zero-width space between its characters, so the line breaker may split it anywhere.
QString breakAnywhere(const QString& word) {
    QString broken;
    QTextBoundaryFinder characters(QTextBoundaryFinder::Grapheme, word);
    qsizetype start = 0;
    for (qsizetype end = characters.toNextBoundary(); end > 0; end = characters.toNextBoundary()) {
        if (start > 0) {
            broken += QChar(0x200B);
        }
        broken += word.mid(start, end - start);
        start = end;
    }
    return broken;
}

// A word wider than the line (an identifier, a long path) cannot wrap and would be cut off at the
// dialog's edge; only such words are made breakable.
QString fitWords(const QString& text, const QFontMetrics& metrics, int width) {
    static const QRegularExpression word(QStringLiteral("\\S+"));
    QString fitted;
    qsizetype last = 0;
    for (auto words = word.globalMatch(text); words.hasNext();) {
        const QRegularExpressionMatch found = words.next();
        fitted += text.mid(last, found.capturedStart() - last);
        const QString w = found.captured();
        fitted += metrics.horizontalAdvance(w) > width ? breakAnywhere(w) : w;
        last = found.capturedEnd();
    }
    return fitted + text.mid(last);
}

} // namespace

ZMessageDlg::ZMessageDlg(const QString& title, const QString& text, int, int, QWidget* parent,
                         const char* name, bool modal, Qt::WindowFlags f)
    : QDialog(parent, f), title_(new QLabel(title, this)), text_(new QLabel(text, this)), message_(text) {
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
    return message_;
}

void ZMessageDlg::showEvent(QShowEvent* event) {
    // A wrapped text reports no height of its own to the layout: give it the height it needs at
    // the dialog's width, so nothing is cut off.
    QMargins margins = layout()->contentsMargins();
    int width = kScreenWidth - margins.left() - margins.right();
    text_->setText(fitWords(message_, text_->fontMetrics(), width));
    text_->setMinimumHeight(qMax(0, text_->heightForWidth(width)));
    adjustSize();
    QDialog::showEvent(event);
    KeyboardFocus::take(this);
}

void ZMessageDlg::hideEvent(QHideEvent* event) {
    QDialog::hideEvent(event);
    // Hand the keyboard back to the window below; no window manager does it on the phone.
    if (QWidget* below = parentWidget()) {
        KeyboardFocus::take(below);
    }
    // A dialog shown and hidden at once (the flash before an outside tool) may still be mapped
    // by a window manager that sees its request late, and then get the focus while it is hidden
    // here, leaving this program without an active window. Without its native window nothing of
    // it can come up again; the next show makes a new one.
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (!isVisible()) {
                destroy();
            }
        },
        Qt::QueuedConnection);
}
