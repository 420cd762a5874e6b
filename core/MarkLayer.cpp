#include "core/MarkLayer.h"

#include <QImage>
#include <QPainter>

void PaintMarkLayer(QPainter &painter, const QRect &area, const std::function<void(QPainter &)> &draw) {
    if (area.isEmpty())
        return;
    QImage layer(area.size(), QImage::Format_ARGB32_Premultiplied);
    // A layer the memory cannot hold leaves the marks out rather than the picture.
    if (layer.isNull())
        return;
    layer.setDevicePixelRatio(1);
    layer.fill(Qt::transparent);
    {
        QPainter marks(&layer);
        marks.translate(-area.topLeft());
        draw(marks);
    }
    painter.drawImage(area.topLeft(), layer);
}
