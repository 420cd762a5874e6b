/*
 * Draws the toolbar's pictures by name from a table of painting functions on a 16-unit square.
 * Picture renders a name at one and two times scale into one icon and keeps it for later calls.
 * HasPicture tells whether a name has a drawing without rendering it.
 */
#include "app/imgToolBar.h"

#include <QHash>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include <functional>

namespace imgToolBar {
namespace {

using Draw = std::function<void(QPainter &)>;

const QColor kInk(40, 48, 64);

// Round caps and joins keep the short strokes of a 16-pixel picture from looking clipped.
QPen ink(qreal w = 1.2) {
    return QPen(kInk, w, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

// The frame fills 1.5 to 14.5 across and 2.5 to 13.5 down. Half-unit edges put a thin stroke on
// whole pixels.
void frameOf(QPainter &p, const QColor &fill) {
    p.setPen(ink());
    p.setBrush(fill);
    p.drawRoundedRect(QRectF(1.5, 2.5, 13, 11), 1.5, 1.5);
}

const QHash<QString, Draw> &drawings() {
    // A function-local static is built once, on first use, and shared by both lookups below.
    static const QHash<QString, Draw> table = {
        {QStringLiteral("GO"),
         [](QPainter &p) {
             p.setPen(Qt::NoPen);
             p.setBrush(QColor(46, 139, 87));
             QPainterPath a;
             // The arrow is a 6-unit-long shaft, 4 units tall, from x 2 to 8. It ends in a head
             // widening to y 2.5 to 13.5 and pointing at x 14.
             a.moveTo(2, 6);
             a.lineTo(8, 6);
             a.lineTo(8, 2.5);
             a.lineTo(14, 8);
             a.lineTo(8, 13.5);
             a.lineTo(8, 10);
             a.lineTo(2, 10);
             a.closeSubpath();
             p.drawPath(a);
         }},
        {QStringLiteral("CUT"),
         [](QPainter &p) {
             p.setPen(ink());
             p.setBrush(Qt::NoBrush);
             p.drawEllipse(QRectF(2, 10, 4, 4));
             p.drawEllipse(QRectF(10, 10, 4, 4));
             p.drawLine(QPointF(5.5, 10.5), QPointF(11, 2));
             p.drawLine(QPointF(10.5, 10.5), QPointF(5, 2));
         }},
        {QStringLiteral("COPY"),
         [](QPainter &p) {
             p.setPen(ink());
             p.setBrush(Qt::white);
             p.drawRect(QRectF(2.5, 1.5, 8, 10));
             p.drawRect(QRectF(5.5, 4.5, 8, 10));
         }},
        {QStringLiteral("PASTE"),
         [](QPainter &p) {
             p.setPen(ink());
             p.setBrush(QColor(205, 170, 110));
             p.drawRect(QRectF(2.5, 2.5, 10, 12));
             p.setBrush(Qt::white);
             p.drawRect(QRectF(6.5, 6.5, 7, 8));
             p.setBrush(QColor(160, 160, 160));
             p.drawRect(QRectF(5.5, 1.5, 4, 2));
         }},
        {QStringLiteral("RECSTART"),
         [](QPainter &p) {
             p.setPen(Qt::NoPen);
             p.setBrush(QColor(200, 30, 30));
             p.drawEllipse(QRectF(3, 3, 10, 10));
         }},
        {QStringLiteral("RECPAUSE"),
         [](QPainter &p) {
             p.setPen(Qt::NoPen);
             p.setBrush(kInk);
             p.drawRect(QRectF(4, 3, 3, 10));
             p.drawRect(QRectF(9, 3, 3, 10));
         }},
        {QStringLiteral("RECSTOP"),
         [](QPainter &p) {
             p.setPen(Qt::NoPen);
             p.setBrush(kInk);
             p.drawRect(QRectF(4, 4, 8, 8));
         }},
        {QStringLiteral("SETTING"),
         [](QPainter &p) {
             frameOf(p, QColor(220, 220, 220));
             p.setBrush(kInk);
             p.drawEllipse(QRectF(5, 5, 6, 6));
             p.setBrush(Qt::white);
             p.drawEllipse(QRectF(6.5, 6.5, 3, 3));
         }},
        {QStringLiteral("TRIANGLE"),
         [](QPainter &p) {
             p.setPen(ink());
             p.setBrush(QColor(255, 220, 120));
             p.drawPolygon(QPolygonF({QPointF(8, 2), QPointF(14, 13.5), QPointF(2, 13.5)}));
         }},
        {QStringLiteral("CALIBRATION"),
         [](QPainter &p) {
             p.setPen(Qt::NoPen);
             for (int y = 0; y < 3; ++y) {
                 for (int x = 0; x < 3; ++x) {
                     // (x + y) % 2 alternates the squares, so the corners and the centre are ink
                     // and the rest white. Three cells of 3.7 span 11.1 units, matching the
                     // 11-unit border drawn after them.
                     p.setBrush((x + y) % 2 ? Qt::white : kInk);
                     p.drawRect(QRectF(2.5 + x * 3.7, 2.5 + y * 3.7, 3.7, 3.7));
                 }
             }
             p.setPen(ink());
             p.setBrush(Qt::NoBrush);
             p.drawRect(QRectF(2.5, 2.5, 11, 11));
         }},
        {QStringLiteral("LUT"),
         [](QPainter &p) {
             p.setPen(ink());
             p.drawLine(QPointF(2, 14), QPointF(14, 14));
             p.drawLine(QPointF(2, 14), QPointF(2, 2));
             p.setPen(QPen(QColor(30, 90, 200), 1.6));
             p.drawLine(QPointF(3, 13), QPointF(8, 9));
             p.drawLine(QPointF(8, 9), QPointF(13, 3));
         }},
        {QStringLiteral("SAMPLE"),
         [](QPainter &p) {
             frameOf(p, Qt::white);
             p.setPen(Qt::NoPen);
             p.setBrush(QColor(46, 139, 87));
             p.drawEllipse(QRectF(4, 5, 5, 5));
             p.setBrush(QColor(30, 90, 200));
             p.drawRect(QRectF(9, 7, 3, 4));
         }},
        {QStringLiteral("TRAINING"),
         [](QPainter &p) {
             p.setPen(ink());
             p.setBrush(QColor(255, 220, 120));
             p.drawEllipse(QRectF(4, 2, 8, 8));
             p.setBrush(kInk);
             p.drawRect(QRectF(6.5, 10.5, 3, 3));
         }},
        {QStringLiteral("HORIZON"),
         [](QPainter &p) {
             p.setPen(ink());
             p.setBrush(Qt::white);
             p.drawRect(QRectF(1.5, 1.5, 13, 6));
             p.drawRect(QRectF(1.5, 8.5, 13, 6));
         }},
        {QStringLiteral("VERTICAL"),
         [](QPainter &p) {
             p.setPen(ink());
             p.setBrush(Qt::white);
             p.drawRect(QRectF(1.5, 1.5, 6, 13));
             p.drawRect(QRectF(8.5, 1.5, 6, 13));
         }},
        {QStringLiteral("CASCADE"),
         [](QPainter &p) {
             p.setPen(ink());
             p.setBrush(Qt::white);
             p.drawRect(QRectF(1.5, 1.5, 9, 8));
             p.drawRect(QRectF(5.5, 5.5, 9, 8));
         }},
        {QStringLiteral("APP"),
         [](QPainter &p) {
             frameOf(p, QColor(38, 52, 77));
             p.setPen(QPen(Qt::white, 1));
             // Lines fall at x 4, 7, 10 and 13.
             for (int x = 4; x < 14; x += 3)
                 p.drawLine(QPointF(x, 4), QPointF(x, 12));
         }},
        {QStringLiteral("CAMERA"),
         [](QPainter &p) {
             p.setPen(ink());
             p.setBrush(QColor(90, 90, 90));
             p.drawRoundedRect(QRectF(1.5, 4.5, 13, 9), 1.5, 1.5);
             p.setBrush(QColor(150, 200, 255));
             p.drawEllipse(QRectF(5, 6, 6, 6));
             p.setBrush(QColor(90, 90, 90));
             p.drawRect(QRectF(5.5, 2.5, 5, 2));
         }},
        {QStringLiteral("DATABASE"),
         [](QPainter &p) {
             p.setPen(ink());
             p.setBrush(QColor(255, 220, 120));
             p.drawRect(QRectF(3.5, 4, 9, 9));
             p.drawEllipse(QRectF(3.5, 2, 9, 4));
             // Arc angles are in sixteenths of a degree: start at 180 degrees and sweep 180, the
             // lower half of the ellipse that closes the drum.
             p.drawArc(QRectF(3.5, 11, 9, 4), 180 * 16, 180 * 16);
         }},
        {QStringLiteral("MEMORY"),
         [](QPainter &p) {
             p.setPen(ink());
             p.setBrush(QColor(46, 139, 87));
             p.drawRect(QRectF(2.5, 4.5, 11, 7));
             // Pins stand at x 4, 7 and 10, above and below the body.
             for (int x = 4; x < 13; x += 3) {
                 p.drawLine(QPointF(x, 2.5), QPointF(x, 4.5));
                 p.drawLine(QPointF(x, 11.5), QPointF(x, 13.5));
             }
         }},
        {QStringLiteral("IMAGE"),
         [](QPainter &p) {
             frameOf(p, QColor(200, 225, 250));
             p.setPen(Qt::NoPen);
             p.setBrush(QColor(46, 139, 87));
             p.drawPolygon(QPolygonF({QPointF(2.5, 13), QPointF(7, 7), QPointF(10, 10), QPointF(14, 13)}));
             p.setBrush(QColor(255, 200, 40));
             p.drawEllipse(QRectF(10, 4, 3, 3));
         }},
        {QStringLiteral("CONNECTED"),
         [](QPainter &p) {
             p.setPen(ink());
             p.setBrush(QColor(46, 170, 87));
             p.drawEllipse(QRectF(3, 3, 10, 10));
         }},
        {QStringLiteral("DISCONNECTED"),
         [](QPainter &p) {
             p.setPen(ink());
             p.setBrush(QColor(170, 170, 170));
             p.drawEllipse(QRectF(3, 3, 10, 10));
             // The red stroke crosses the grey circle to mark the disconnected state.
             p.setPen(QPen(QColor(200, 30, 30), 1.6));
             p.drawLine(QPointF(4, 12), QPointF(12, 4));
         }},
    };
    return table;
}

} // namespace

bool HasPicture(const QString &key) {
    return drawings().contains(key);
}

QIcon Picture(const QString &key) {
    static QHash<QString, QIcon> cache;
    const auto cached = cache.constFind(key);
    if (cached != cache.constEnd())
        return *cached;
    const auto it = drawings().constFind(key);
    if (it == drawings().constEnd())
        return QIcon();
    QIcon icon;
    for (int scale : {1, 2}) {
        // With the device pixel ratio set, the drawing still uses 16 units while the second pixmap
        // is 32 by 32 pixels. This gives the icon a sharp version for high-density screens.
        QPixmap pixmap(16 * scale, 16 * scale);
        pixmap.setDevicePixelRatio(scale);
        pixmap.fill(Qt::transparent);
        QPainter p(&pixmap);
        p.setRenderHint(QPainter::Antialiasing);
        (*it)(p);
        // Painting is ended before the pixmap is added, so the icon gets the finished picture.
        p.end();
        icon.addPixmap(pixmap);
    }
    cache.insert(key, icon);
    return icon;
}

} // namespace imgToolBar
