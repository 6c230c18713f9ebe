#pragma once

#include <QComboBox>

// A drop-down list. Up/Down change the current item; Return opens the list.
class ZComboBox : public QComboBox {
    Q_OBJECT
public:
    // popup is accepted for the phone's callers; the list always opens as a popup here.
    ZComboBox(QWidget* parent, const char* name, bool popup = true);

    // Inserts text at index (-1 or past the end: last).
    void insertItem(const QString& text, int index = -1);
    // The current index, -1 when the list is empty.
    int currentItem() const { return currentIndex(); }
    // Makes index current; an index outside the list is ignored.
    void setCurrentItem(int index);
    // The text at index, empty outside the list.
    QString text(int index) const { return itemText(index); }

    void showPopup() override;
    void hidePopup() override;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void trace(const QString& what) const;
};
