#pragma once

#include <QListWidget>
#include <QStringList>

// The phone's list box as a checklist: Up and Down move the current item, Space checks or
// unchecks it, and the dialog keys (Return, Escape, F1, F2) are left to the dialog around it.
class ZListBox : public QListWidget {
    Q_OBJECT
public:
    explicit ZListBox(QWidget* parent = nullptr);

    // Appends unchecked items in order; the first item of a list becomes current.
    void addCheckItems(const QStringList& texts);

    // Checks or unchecks item index; an index outside the list does nothing.
    void checkItem(int index, bool checked);

    // Whether item index is checked; false outside the list.
    bool itemChecked(int index) const;

    // How many items are checked.
    int checkedCount() const;

protected:
    void keyPressEvent(QKeyEvent* event) override;
};
