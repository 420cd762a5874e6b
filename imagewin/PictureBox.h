#pragma once

#include "imagewin/PictureRefresh.h"

#include <QImage>
#include <QWidget>

// The picture of an image window: one shared QImage painted as it stands, only where exposed, with the
// selection mark of the last refresh over it.
class PictureBox : public QWidget {
    Q_OBJECT
public:
    explicit PictureBox(QWidget *parent = nullptr);

    // Shares the image (no copy of its pixels); the box keeps its own size. A new picture carries no
    // mark until the next one is set.
    void setPicture(const QImage &image);
    const QImage &picture() const { return m_picture; }

    // The mark drawn over the picture until the next one replaces it; only the parts that change are
    // painted again.
    void setMark(const SelectionMark &mark);
    const SelectionMark &mark() const { return m_mark; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QImage m_picture;
    SelectionMark m_mark;
};
