#pragma once

#include <QMetaObject>
#include <QPointer>
#include <QWidget>

class QPushButton;
class ZOptionsMenu;

// The soft-key bar: a left and a right key. The left key opens the menu set last; a click on
// either key calls the slot set last for it.
class ZSoftKey : public QWidget {
    Q_OBJECT
public:
    enum Key { LEFT = 0, RIGHT = 1 };

    // name may be null. receiver is the platform's argument for its own use; the keys' slots are
    // given with setClickedSlot, so nothing here keeps it.
    ZSoftKey(const char* name, QWidget* parent, QObject* receiver);

    // From now on the key opens menu (null: opens nothing).
    void setOptMenu(int key, ZOptionsMenu* menu);
    ZOptionsMenu* optMenu(int key) const;

    // Shows text on the key; priority only matters to the phone's text fitting.
    void setText(int key, const QString& text, int priority = 0);
    QString text(int key) const;

    // A click on the key calls receiver's slot (a SLOT() string), and no slot set before.
    void setClickedSlot(int key, QObject* receiver, const char* slot);

    // Acts as a press of the key: opens its menu, or else calls its slot.
    void click(int key);

private:
    struct KeyState {
        QPushButton* button = nullptr;
        QPointer<ZOptionsMenu> menu;
        QMetaObject::Connection slot;
    };
    KeyState* state(int key);
    const KeyState* state(int key) const;
    void openMenu(ZOptionsMenu* menu);

    KeyState keys_[2];
};
