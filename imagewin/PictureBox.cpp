#include "imagewin/PictureBox.h"

#include "core/MarkLayer.h"

#include <QPaintEvent>
#include <QPainter>

namespace {

const QColor kMarkColour(255, 0, 0);

// Aliased one-pixel lines whose end point is left out, as the marks' lengths are counted.
void paintMark(QPainter &painter, const SelectionMark &mark) {
    QPen pen(kMarkColour, 1);
    pen.setCapStyle(Qt::FlatCap);
    painter.setPen(pen);
    if (mark.outline) {
        // Four strips one pixel wide, so the outline passes exactly through both corners.
        const QRect box = mark.outline->box();
        painter.fillRect(QRect(box.left(), box.top(), box.width(), 1), kMarkColour);
        painter.fillRect(QRect(box.left(), box.bottom(), box.width(), 1), kMarkColour);
        painter.fillRect(QRect(box.left(), box.top(), 1, box.height()), kMarkColour);
        painter.fillRect(QRect(box.right(), box.top(), 1, box.height()), kMarkColour);
    }
    for (const QLine &line : mark.segments)
        painter.drawLine(line);
    if (mark.dot) {
        painter.setBrush(kMarkColour);
        painter.drawEllipse(*mark.dot, 1, 1);
        painter.setBrush(Qt::NoBrush);
    }
}

} // namespace

PictureBox::PictureBox(QWidget *parent) : QWidget(parent) {
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void PictureBox::setPicture(const QImage &image) {
    m_picture = image;
    m_mark = SelectionMark();
    update();
}

void PictureBox::setMark(const SelectionMark &mark) {
    if (mark == m_mark)
        return;
    const QRect dirty = m_mark.bounds() | mark.bounds();
    m_mark = mark;
    update(dirty);
}

void PictureBox::paintEvent(QPaintEvent *event) {
    QPainter painter(this);
    const QRect exposed = event->rect();
    // Only the exposed rectangle of the picture is drawn, in the picture's own format: no converted
    // copy of the whole picture is ever made.
    if (!m_picture.rect().contains(exposed))
        painter.fillRect(exposed, palette().window());
    if (!m_picture.isNull())
        painter.drawImage(exposed.topLeft(), m_picture, exposed);
    if (m_mark.isEmpty())
        return;
    PaintMarkLayer(painter, exposed & m_mark.bounds(), [this](QPainter &marks) { paintMark(marks, m_mark); });
}
