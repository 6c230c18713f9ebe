#pragma once

#include <QDialog>
#include <QPixmap>
#include <QString>

class QLabel;
class QPushButton;
class QVBoxLayout;

// The phone's popup dialog: a title header, the content, and a soft-key bar whose left key (F1)
// accepts and whose right key (F2) rejects. Always 240 wide, like the phone's screen.
class ZPopup : public QDialog {
    Q_OBJECT
public:
    enum SoftKey { LeftKey = 0, RightKey = 1 };

    // A popup without content; modal dialogs block the rest of the program while shown.
    explicit ZPopup(QWidget* parent = nullptr, const char* name = nullptr, bool modal = true,
                    Qt::WindowFlags f = {});

    // The text in the header; an empty title leaves the header blank.
    void setTitle(const QString& title);
    QString title() const;

    // The picture beside the title; a null pixmap shows none.
    void setTitleIcon(const QPixmap& icon);
    QPixmap titleIcon() const;

    // The label of a soft key; an empty text hides that key's label but not its key.
    void setSoftKeyText(SoftKey key, const QString& text);
    QString softKeyText(SoftKey key) const;

protected:
    // Where subclasses put what the popup shows between header and soft keys.
    QVBoxLayout* contentLayout() const { return content_; }

    // What each soft key does; Return and Escape count as the left and right key.
    virtual void leftSoftKey();
    virtual void rightSoftKey();

    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    QWidget* createHeader();
    QWidget* createSoftKeyBar();
    QPushButton* createSoftKeyButton();

    QLabel* titleText_ = nullptr;
    QLabel* titleIcon_ = nullptr;
    QVBoxLayout* content_ = nullptr;
    QPushButton* softKeys_[2] = {nullptr, nullptr};
    QPixmap icon_;
};
