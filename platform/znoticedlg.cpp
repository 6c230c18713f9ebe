/*
 * Fills a ZPopup with an icon beside two texts and closes it through a single-shot timer if a
 * dismiss time is given. The constructor builds everything, and showEvent() starts the countdown,
 * so time spent before showing doesn't count.
 */
#include "znoticedlg.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>

#include <climits>

ZNoticeDlg::ZNoticeDlg(int type, unsigned int dismissTime, const QString& text, const QString& context,
                       QWidget* parent, const char* name, bool modal, Qt::WindowFlags f)
    : ZPopup(parent, name, modal, f), type_(type), dismissTime_(dismissTime) {
    setSoftKeyText(LeftKey, tr("OK"));
    // An empty text hides the right button, but F2 and Escape still reject the notice.
    setSoftKeyText(RightKey, QString());

    auto* texts = new QVBoxLayout;
    text_ = createText(text, true);
    context_ = createText(context, false);
    texts->addWidget(text_);
    texts->addWidget(context_);
    texts->addStretch(1);
    auto* row = new QHBoxLayout;
    row->addWidget(createIcon(), 0, Qt::AlignTop);
    row->addLayout(texts, 1);
    contentLayout()->addLayout(row);

    dismiss_ = new QTimer(this);
    dismiss_->setSingleShot(true);
    // Running out of time gives the same result as the left soft key, so exec() can't tell the two
    // apart.
    connect(dismiss_, &QTimer::timeout, this, &ZNoticeDlg::accept);
}

QLabel* ZNoticeDlg::createIcon() {
    auto* icon = new QLabel(this);
    icon->setObjectName(QStringLiteral("noticeIcon"));
    QStyle::StandardPixmap kind;
    if (type_ == Okay) {
        kind = QStyle::SP_DialogApplyButton;
    } else if (type_ == Info) {
        kind = QStyle::SP_MessageBoxInformation;
    } else {
        // The label is still returned because the caller puts it in the row; hidden, it takes no
        // space and the texts get the full width. Returning here also keeps kind from being read
        // unset.
        icon->hide();
        return icon;
    }
    const int size = style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, this);
    icon->setPixmap(style()->standardIcon(kind, nullptr, this).pixmap(size, size));
    return icon;
}

QLabel* ZNoticeDlg::createText(const QString& text, bool bold) {
    auto* label = new QLabel(text, this);
    label->setWordWrap(true);
    label->setVisible(!text.isEmpty());
    if (bold) {
        QFont font = label->font();
        font.setBold(true);
        label->setFont(font);
    }
    return label;
}

QString ZNoticeDlg::text() const {
    return text_->text();
}

QString ZNoticeDlg::context() const {
    return context_->text();
}

void ZNoticeDlg::showEvent(QShowEvent* event) {
    ZPopup::showEvent(event);
    // A further show event while the countdown runs doesn't restart it. After it has fired the
    // timer is inactive, so showing the notice again starts a new one.
    if (dismissTime_ > 0 && !dismiss_->isActive()) {
        // QTimer counts in int milliseconds; longer times wait as long as it can.
        dismiss_->start(int(dismissTime_ > unsigned(INT_MAX) ? unsigned(INT_MAX) : dismissTime_));
    }
}
