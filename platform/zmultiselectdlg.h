#pragma once

#include "zpopup.h"

#include <QStringList>

class QLabel;
class ZListBox;

// The phone's multi-select dialog: a context line above a checklist. exec() gives 1 when the
// user accepts (left soft key, Return) and 0 when the user rejects (right soft key, Escape).
class ZMultiSelectDlg : public ZPopup {
    Q_OBJECT
public:
    // The last argument is the platform's list style; this layer has only one.
    ZMultiSelectDlg(const QString& title, const QString& context, QWidget* parent = nullptr,
                    const char* name = nullptr, bool modal = true, Qt::WindowFlags f = {}, int style = 0);

    // Appends unchecked items in order.
    void addItemsList(const QStringList& items);

    // The checklist, for checking items and reading them back.
    ZListBox* getListBox() const { return list_; }

    // How many items are checked now.
    int getCheckedItemCount() const;

    // The text shown above the list.
    QString context() const;

private:
    QLabel* context_ = nullptr;
    ZListBox* list_ = nullptr;
};
