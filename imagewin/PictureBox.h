#pragma once

#include <QImage>
#include <QWidget>

// The picture of an image window: one shared QImage painted as it stands, only where exposed.
class PictureBox : public QWidget {
    Q_OBJECT
public:
    explicit PictureBox(QWidget *parent = nullptr);

    // Shares the image (no copy of its pixels); the box keeps its own size.
    void setPicture(const QImage &image);
    const QImage &picture() const { return m_picture; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QImage m_picture;
};
