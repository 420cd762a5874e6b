#include "tools/frmHistogram.h"

#include "core/modLocale.h"
#include "tools/HistogramGraph.h"

#include <QCloseEvent>
#include <QPainter>

namespace {
// The window's outer size at load, in pixels (4230 x 3300 twips).
constexpr int kDesignWidth = 282;
constexpr int kDesignHeight = 220;
} // namespace

// --- HistogramPicture ------------------------------------------------------------------------------

HistogramPicture::HistogramPicture(QWidget *parent) : QWidget(parent) {
    setObjectName(QStringLiteral("picHist"));
    setAttribute(Qt::WA_OpaquePaintEvent);
}

QColor HistogramPicture::foreColor() const {
    return palette().color(QPalette::ButtonText);
}

void HistogramPicture::paintEvent(QPaintEvent *event) {
    QPainter p(this);
    p.drawImage(event->rect(), m_image, event->rect());
}

void HistogramPicture::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    keepSize();
}

void HistogramPicture::keepSize() {
    if (m_image.size() == size())
        return;
    QImage grown;
    if (!size().isEmpty()) {
        grown = QImage(size(), QImage::Format_RGB32);
        grown.fill(backColor());
        // What was drawn stays where it was; the new area shows the background.
        if (!m_image.isNull()) {
            QPainter p(&grown);
            p.drawImage(0, 0, m_image);
        }
    }
    m_image = grown;
}

// --- frmHistogram -----------------------------------------------------------------------------------

frmHistogram::frmHistogram(QWidget *parent) : QWidget(parent), Form(this, QStringLiteral("frmHistogram")) {
    setWindowTitle(QStringLiteral("Histogram#11000"));
    picHist = new HistogramPicture(this);
    picHist->setGeometry(rect());
}

frmHistogram::~frmHistogram() = default;

void frmHistogram::Load() {
    LocalizeForm(this, Variant(QString()));
    if (QWidget *outer = frameWidget())
        outer->resize(kDesignWidth, kDesignHeight);
}

bool frmHistogram::QueryUnload(UnloadMode mode) {
    // Closed by hand: hidden, with its graph, until its image window shows it again.
    if (mode == vbFormControlMenu) {
        if (frameWidget())
            frameWidget()->hide();
        return false;
    }
    return true;
}

void frmHistogram::DrawGraph(const Variant &vntVal) {
    // A failure ends the drawing where it happens and is not reported; what was drawn stays.
    try {
        picHist->keepSize();
        const HistogramGraph::Graph graph =
            HistogramGraph::Layout(vntVal, picHist->width(), picHist->height());
        if (!graph.cleared)
            return;
        HistogramGraph::Paint(picHist->image(), graph, HistogramPicture::backColor(), picHist->foreColor());
        picHist->update();
    } catch (...) {
    }
}

void frmHistogram::Resize() {
    picHist->setGeometry(0, 0, width(), height());
}

void frmHistogram::closeEvent(QCloseEvent *event) {
    if (closedByUser())
        event->accept();
    else
        event->ignore();
}

void frmHistogram::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    Resize();
}
