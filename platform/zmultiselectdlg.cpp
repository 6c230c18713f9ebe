/*
 * Fills a ZPopup with a context line above a ZListBox and passes item calls on to that list, which
 * holds the ticks.
 */
#include "zmultiselectdlg.h"

#include "zlistbox.h"

#include <QLabel>
#include <QVBoxLayout>

ZMultiSelectDlg::ZMultiSelectDlg(const QString& title, const QString& context, QWidget* parent,
                                 const char* name, bool modal, Qt::WindowFlags f, int)
    : ZPopup(parent, name, modal, f) {
    setTitle(title);
    setSoftKeyText(LeftKey, tr("Select"));
    context_ = new QLabel(context, this);
    context_->setWordWrap(true);
    // A hidden label takes no room in the layout.
    context_->setVisible(!context.isEmpty());
    list_ = new ZListBox(this);
    contentLayout()->addWidget(context_);
    contentLayout()->addWidget(list_, 1);
    // The list needs the focus to get Up, Down and Space; keys it leaves unhandled travel up to
    // ZPopup.
    list_->setFocus();
}

void ZMultiSelectDlg::addItemsList(const QStringList& items) {
    list_->addCheckItems(items);
}

int ZMultiSelectDlg::getCheckedItemCount() const {
    return list_->checkedCount();
}

QString ZMultiSelectDlg::context() const {
    return context_->text();
}
