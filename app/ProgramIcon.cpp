/*
 * Draws the program icon at six sizes on a 16-unit grid: a dark rounded square, four horizontal
 * weft bars, then warp bars crossing them alternately over and under.
 */
#include "app/ProgramIcon.h"

#include <QPainter>
#include <QPixmap>

namespace {

QPixmap drawIcon(int size) {
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal unit = size / 16.0;
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x2b, 0x33, 0x3b));
    p.drawRoundedRect(QRectF(0, 0, size, size), 3 * unit, 3 * unit);
    // Four warp threads and four weft threads, each passing over and under the other in turn.
    const QColor warp(0xd8, 0xdc, 0xe0);
    const QColor weft(0x8a, 0x94, 0x9e);
    for (int i = 0; i < 4; ++i) {
        // Thread centres sit at 2.5, 5.5, 8.5 and 11.5 units. At size 32 (unit 2), the first weft
        // runs from y 3 to 7.
        const qreal at = (2.5 + 3 * i) * unit;
        p.setBrush(weft);
        p.drawRect(QRectF(2 * unit, at - unit, 12 * unit, 2 * unit));
    }
    for (int i = 0; i < 4; ++i) {
        const qreal at = (2.5 + 3 * i) * unit;
        for (int j = 0; j < 4; ++j) {
            // Where i+j is even, the warp covers the weft across the whole three-unit cell.
            // Elsewhere only its two half-unit edges are drawn, so the weft shows between them.
            if ((i + j) % 2 == 0) {
                p.setBrush(warp);
                p.drawRect(QRectF(at - unit, (1 + 3 * j) * unit, 2 * unit, 3 * unit));
            } else {
                // The weft passes over here: only the warp's edges show.
                p.setBrush(warp.darker(130));
                p.drawRect(QRectF(at - unit, (1 + 3 * j) * unit, 2 * unit, 0.5 * unit));
                p.drawRect(QRectF(at - unit, (3.5 + 3 * j) * unit, 2 * unit, 0.5 * unit));
            }
        }
    }
    return pixmap;
}

} // namespace

QIcon ProgramIcon() {
    QIcon icon;
    for (int size : {16, 24, 32, 48, 64, 128})
        icon.addPixmap(drawIcon(size));
    return icon;
}
