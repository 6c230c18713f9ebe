#pragma once

#include <QScrollArea>

// A scrolling area that holds its children at fixed positions.
class ZScrollPanel : public QScrollArea {
    Q_OBJECT
public:
    // classId only matters to the phone's skin.
    ZScrollPanel(QWidget* parent, const char* name, Qt::WindowFlags f, int classId);

    // Moves widget into the panel at (x, y); the panel grows to hold it as it resizes.
    void addChild(QWidget* widget, int x, int y);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void fitContent();

    QWidget* content_;
};
