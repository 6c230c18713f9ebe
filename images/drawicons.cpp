// Paints the menu icons of velmora as 20x20 PNGs, and the program's own icon for a desktop's menu
// at 48x48 and 128x128, into the folder given on the command line:
//   drawicons DIR
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <cstdio>
#include <functional>

namespace {

constexpr int kSize = 20;
const QColor kGreen(40, 150, 50);
const QColor kRed(200, 40, 40);
const QColor kBlue(40, 90, 190);
const QColor kFolder(230, 180, 60);

// Round caps reach half the width past each end point, so drawings keep a margin: a plus with arm
// 7 and width 3.5 round x 10 ends at 18.75, inside the 20 units.
QPen pen(const QColor& color, qreal width) {
    return QPen(color, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

void folder(QPainter& p) {
    p.setPen(pen(kFolder.darker(150), 1));
    p.setBrush(kFolder);
    QPainterPath shape;
    shape.moveTo(2, 5);
    // The top edge drops from y 5 to y 7 between x 8 and 10, which leaves the folder's tab on the
    // left.
    shape.lineTo(8, 5);
    shape.lineTo(10, 7);
    shape.lineTo(18, 7);
    shape.lineTo(18, 17);
    shape.lineTo(2, 17);
    shape.closeSubpath();
    p.drawPath(shape);
}

void arrowRight(QPainter& p, const QColor& color) {
    p.setPen(pen(color, 2.5));
    p.drawLine(QPointF(3, 10), QPointF(16, 10));
    p.drawLine(QPointF(11, 5), QPointF(16, 10));
    p.drawLine(QPointF(11, 15), QPointF(16, 10));
}

void plus(QPainter& p, const QColor& color, QPointF centre, qreal arm, qreal width) {
    p.setPen(pen(color, width));
    p.drawLine(centre - QPointF(arm, 0), centre + QPointF(arm, 0));
    p.drawLine(centre - QPointF(0, arm), centre + QPointF(0, arm));
}

void cross(QPainter& p, const QColor& color) {
    p.setPen(pen(color, 3));
    p.drawLine(QPointF(5, 5), QPointF(15, 15));
    p.drawLine(QPointF(15, 5), QPointF(5, 15));
}

void tick(QPainter& p, const QColor& color) {
    p.setPen(pen(color, 3));
    // Both strokes share the point (8, 15), where their round caps merge into a smooth corner.
    p.drawLine(QPointF(4, 10), QPointF(8, 15));
    p.drawLine(QPointF(8, 15), QPointF(16, 4));
}

void letterInCircle(QPainter& p, const QColor& color, const QString& letter) {
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    p.drawEllipse(QRectF(1.5, 1.5, 17, 17));
    QFont font = p.font();
    font.setBold(true);
    // Sized in pixels rather than points, so the letter keeps its proportion to the circle
    // whatever the screen's resolution.
    font.setPixelSize(13);
    p.setFont(font);
    p.setPen(Qt::white);
    // The text is centred in the whole 20x20 square, whose centre (10, 10) is also the circle's:
    // 1.5 + 17 / 2 = 10.
    p.drawText(QRectF(0, 0, kSize, kSize), Qt::AlignCenter, letter);
}

void checklist(QPainter& p) {
    for (int row = 0; row < 3; ++row) {
        // Rows start at y 2, 8 and 14, so the last box ends at 18.5, still inside the icon.
        qreal y = 2 + row * 6;
        p.setPen(pen(Qt::darkGray, 1));
        p.setBrush(Qt::white);
        // A pen 1 wide centred on a half unit covers one whole pixel, so the box's edges stay
        // sharp under antialiasing.
        p.drawRect(QRectF(2.5, y + 0.5, 4, 4));
        p.drawLine(QPointF(9, y + 2.5), QPointF(18, y + 2.5));
        // The middle box stays empty, so the list shows both states. The green pen set here is why
        // each row sets its grey one again.
        if (row != 1) {
            p.setPen(pen(kGreen, 1.5));
            p.drawLine(QPointF(3, y + 2.5), QPointF(4.5, y + 4));
            p.drawLine(QPointF(4.5, y + 4), QPointF(7, y));
        }
    }
}

void door(QPainter& p) {
    p.setPen(pen(Qt::darkGray, 1.5));
    p.setBrush(QColor(150, 110, 70));
    p.drawRect(QRectF(3, 2, 9, 16));
    // Drawn last so that it lies over the door: it starts at the door's left edge, x 3, and its
    // tip at 16 passes the right edge at 12.
    arrowRight(p, kRed);
}

// velmora's own icon, drawn on 48 units: a phone whose screen shows a menu of folders being sorted.
void programIcon(QPainter& p) {
    p.setPen(pen(QColor(30, 35, 45), 1.5));
    p.setBrush(QColor(55, 62, 78));
    p.drawRoundedRect(QRectF(10, 2, 28, 44), 5, 5);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(235, 240, 248));
    p.drawRect(QRectF(13, 7, 22, 30));
    p.setBrush(QColor(90, 96, 110));
    p.drawEllipse(QRectF(21.5, 39, 5, 5));
    for (int row = 0; row < 3; ++row) {
        // Rows start at y 10, 19 and 28; the last folder ends at 33, above the screen's lower edge
        // at 37.
        const qreal y = 10 + row * 9;
        if (row == 1) {
            // The highlight spans the screen's width from y 17 to 26, clear of the folders above
            // and below. Without NoPen it would be outlined with the grey pen left by the row
            // before.
            p.setPen(Qt::NoPen);
            p.setBrush(kBlue.lighter(170));
            p.drawRect(QRectF(13, y - 2, 22, 9));
        }
        p.setPen(pen(kFolder.darker(150), 0.8));
        p.setBrush(kFolder);
        QPainterPath shape;
        shape.moveTo(15, y);
        shape.lineTo(18, y);
        shape.lineTo(19, y + 1);
        shape.lineTo(22, y + 1);
        shape.lineTo(22, y + 5);
        shape.lineTo(15, y + 5);
        shape.closeSubpath();
        p.drawPath(shape);
        p.setPen(pen(Qt::darkGray, 1.5));
        p.drawLine(QPointF(24.5, y + 2.5), QPointF(32, y + 2.5));
    }
    // The entry being moved, and where it goes.
    p.setPen(pen(kGreen, 2.5));
    // The path leaves the phone's right edge, x 38, beside the top row and returns to it at y 30,
    // beside the bottom row; the last two strokes form the arrowhead.
    p.drawLine(QPointF(38, 14), QPointF(44, 14));
    p.drawLine(QPointF(44, 14), QPointF(44, 30));
    p.drawLine(QPointF(44, 30), QPointF(38, 30));
    p.drawLine(QPointF(38, 30), QPointF(41, 27));
    p.drawLine(QPointF(38, 30), QPointF(41, 33));
}

// One output file and how to paint it. The drawing works in drawnOn units, which main() scales to
// size pixels, so one function can serve several sizes.
struct Icon {
    const char* file;
    std::function<void(QPainter&)> draw;
    int size = kSize;    // pixels
    int drawnOn = kSize; // the units the drawing is made on
};

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: drawicons DIR\n");
        return 2;
    }
    // Drawing text with QPainter needs a QGuiApplication, so it must exist before the first icon
    // is painted.
    QGuiApplication app(argc, argv);
    const Icon icons[] = {
        {"move.png", [](QPainter& p) { arrowRight(p, kBlue); }},
        {"add.png", [](QPainter& p) { plus(p, kGreen, QPointF(10, 10), 7, 3.5); }},
        {"create.png",
         [](QPainter& p) {
             // The folder goes first, as the plus lies over its lower right part.
             folder(p);
             plus(p, kGreen, QPointF(14, 13), 3.5, 2.5);
         }},
        {"remove.png",
         [](QPainter& p) {
             p.setPen(pen(kRed, 3.5));
             // As long as the horizontal stroke of add.png, 10 - 7 to 10 + 7, and as thick, so the
             // two icons match.
             p.drawLine(QPointF(3, 10), QPointF(17, 10));
         }},
        {"multiple.png", checklist},
        {"help.png", [](QPainter& p) { letterInCircle(p, kBlue, QStringLiteral("?")); }},
        {"about.png", [](QPainter& p) { letterInCircle(p, kGreen.darker(120), QStringLiteral("i")); }},
        {"exit.png", door},
        {"yes.png", [](QPainter& p) { tick(p, kGreen); }},
        {"no.png", [](QPainter& p) { cross(p, kRed); }},
        {"velmora-48.png", programIcon, 48, 48},
        {"velmora-128.png", programIcon, 128, 48},
    };
    // The folder must exist already: saving does not create it.
    QDir dir(QString::fromLocal8Bit(argv[1]));
    for (const Icon& icon : icons) {
        QImage image(icon.size, icon.size, QImage::Format_ARGB32);
        // A new QImage holds uninitialised pixels, so it is cleared before anything is drawn.
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        // The factor is 1 for the menu icons and 128 / 48, about 2.67, for the large program icon,
        // whose phone, 28 units wide, comes out about 75 pixels wide.
        painter.scale(qreal(icon.size) / icon.drawnOn, qreal(icon.size) / icon.drawnOn);
        icon.draw(painter);
        // Finishes the drawing and releases the image before it is saved.
        painter.end();
        if (!image.save(dir.filePath(QString::fromLatin1(icon.file)), "PNG")) {
            // The first failure ends the run with 1, leaving the icons already written in place; a
            // wrong command line gives 2.
            std::fprintf(stderr, "drawicons: cannot write %s\n", icon.file);
            return 1;
        }
    }
    return 0;
}
