#pragma once

#include "core/Forms.h"
#include "platform/Variant.h"

#include <QImage>
#include <QWidget>

// The histogram window's drawing surface: a picture that keeps what is drawn on it until it is cleared.
// Growing shows the background in the new area; nothing is redrawn.
class HistogramPicture : public QWidget {
    Q_OBJECT
public:
    explicit HistogramPicture(QWidget *parent = nullptr);

    // Light grey, as the window's design gives it.
    static QColor backColor() { return QColor(224, 224, 224); }
    // The system's button-text colour.
    QColor foreColor() const;

    const QImage &image() const { return m_image; }
    QImage &image() { return m_image; }
    // Brings the kept picture to the control's size: what was drawn stays at its place, cut at the
    // new edges; new area shows the background. A hidden control gets its resize only when shown.
    void keepSize();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QImage m_image;
};

// The histogram of one image window, drawn as one bar per bin. The user's close hides it; its image
// window unloads it.
class frmHistogram : public QWidget, public Form {
    Q_OBJECT
public:
    explicit frmHistogram(QWidget *parent = nullptr);
    ~frmHistogram() override;

    // The opening steps: texts and the design size.
    void Load();
    bool QueryUnload(UnloadMode mode) override;

    // Draws the bins of a one-dimensional array of numbers; anything else keeps the old graph.
    void DrawGraph(const Variant &vntVal);

    // The picture takes the whole client area; what it shows is not redrawn.
    void Resize();

    HistogramPicture *picHist;

protected:
    void closeEvent(QCloseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
};
