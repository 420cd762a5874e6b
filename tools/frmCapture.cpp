#include "tools/frmCapture.h"

#include "core/modMain.h"
#include "platform/AutomationError.h"
#include "platform/Services.h"
#include "tools/CaptureBmp.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QPointer>
#include <QScreen>
#include <QTimer>

#include <algorithm>

namespace {

// Layout of the design, in pixels (15 twips each).
constexpr int kDesignWidth = 320;  // 4800 twips
constexpr int kDesignHeight = 240; // 3600 twips
constexpr int kPanel1Width = 50;   // 750 twips
constexpr int kPanel2Minimum = 80; // 1200 twips

// Kept apart from the widget, which an unload deletes: the bound ID, the provider file and the header
// templates outlive the window.
struct CaptureState {
    QPointer<frmCapture> window;
    // The controller the file was added on; another one (a new engine) makes the file afresh.
    std::weak_ptr<OzarController> controller;
    std::shared_ptr<OzarFile> file;
    CaptureBmp bmp;
    qint32 imageId = 0;
};

CaptureState &state() {
    static CaptureState s;
    return s;
}

// Runs once per controller: the file is never removed, so later windows reuse it.
void createOnce() {
    CaptureState &s = state();
    if (!g_oIpr)
        throw AutomationError(ErrNo::ObjectNotSet);
    if (s.file && s.controller.lock() == g_oIpr)
        return;
    s.imageId = 0;
    s.file = g_oIpr->AddFile(QStringLiteral("CaptureImage"), QStringLiteral("@IfNotMember, ID=0"));
    s.controller = g_oIpr;
    s.bmp = CaptureBmp();
}

} // namespace

const QColor frmCapture::kKeyColor(1, 0, 0);

frmCapture &frmCapture::Instance() {
    CaptureState &s = state();
    if (s.window)
        return *s.window;
    createOnce();
    auto *window = new frmCapture;
    try {
        window->Load();
    } catch (...) {
        delete window;
        throw;
    }
    s.window = window;
    return *window;
}

frmCapture::frmCapture(QWidget *parent)
    : QWidget(parent, Qt::Tool | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint),
      Form(this, QStringLiteral("frmCapture")) {
    setWindowTitle(QStringLiteral("Image Capture"));

    stbInfo = new QWidget(this);
    stbInfo->setObjectName(QStringLiteral("stbInfo"));
    // The bar keeps the usual colours; only the window's own background is the see-through key.
    // The roles are set one by one so that they count as the bar's own: a palette equal to the
    // application's would take the window's key colour through propagation.
    QPalette bar = QGuiApplication::palette();
    for (const QPalette::ColorRole role : {QPalette::Window, QPalette::WindowText})
        bar.setColor(role, bar.color(role));
    stbInfo->setPalette(bar);
    stbInfo->setAutoFillBackground(true);
    const QString initial[2] = {QStringLiteral("ID : %1").arg(state().imageId), QString()};
    for (int i = 0; i < 2; ++i) {
        m_panels[i] = new QLabel(initial[i], stbInfo);
        m_panels[i]->setObjectName(QStringLiteral("stbInfo_%1").arg(i + 1));
        m_panels[i]->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        m_panels[i]->setIndent(2);
    }

    timRefresh = new QTimer(this);
    timRefresh->setInterval(100);
    connect(timRefresh, &QTimer::timeout, this, &frmCapture::timRefresh_Timer);
}

frmCapture::~frmCapture() = default;

qint32 frmCapture::ImageID() const {
    return state().imageId;
}

void frmCapture::setImageID(qint32 id) {
    CaptureState &s = state();
    if (!s.file)
        throw AutomationError(ErrNo::ObjectNotSet);
    s.file->SetID(Variant(id));
    s.imageId = id;
    m_panels[0]->setText(QStringLiteral("ID : %1").arg(id));
    layoutStatusBar();
}

QString frmCapture::panelText(int number) const {
    return number >= 1 && number <= 2 ? m_panels[number - 1]->text() : QString();
}

QRect frmCapture::captureArea() const {
    return QRect(mapToGlobal(QPoint(0, 0)), QSize(width(), height() - stbInfo->height()));
}

void frmCapture::Load() {
    // A platform without the other programs' screen would make every tick a silent failure.
    const QString reason = Services::screenCopy().unavailableReason();
    if (!reason.isEmpty())
        throw AutomationError(ErrNo::InvalidProcedureCall, reason);

    resize(kDesignWidth, kDesignHeight);
    if (QScreen *screen = QGuiApplication::primaryScreen()) {
        const QRect free = screen->availableGeometry();
        move(free.center() - QPoint(kDesignWidth / 2, kDesignHeight / 2));
    }
    QPalette p = palette();
    p.setColor(QPalette::Window, kKeyColor);
    setPalette(p);
    setAutoFillBackground(true);
    Resize();
}

void frmCapture::Resize() {
    m_panels[1]->setText(QStringLiteral("%1 x %2").arg(width()).arg(height()));
    layoutStatusBar();
}

void frmCapture::layoutStatusBar() {
    const int barHeight = m_panels[0]->sizeHint().height();
    stbInfo->setGeometry(0, std::max(0, height() - barHeight), width(), barHeight);
    // A longer text widens its panel so that it reads whole; the second takes the rest.
    const int first = std::max(kPanel1Width, m_panels[0]->sizeHint().width());
    const int second = std::max({kPanel2Minimum, width() - first, m_panels[1]->sizeHint().width()});
    m_panels[0]->setGeometry(0, 0, first, barHeight);
    m_panels[1]->setGeometry(first, 0, second, barHeight);
    // The window shows only its status bar: the rest is a hole through which the screen beneath is
    // both seen and copied.
    setMask(QRegion(stbInfo->geometry()));
}

bool frmCapture::QueryUnload(UnloadMode mode) {
    Q_UNUSED(mode);
    timRefresh->stop();
    return true;
}

void frmCapture::timRefresh_Timer() {
    try {
        if (state().imageId == 0)
            return;
        CaptureScreen();
    } catch (...) {
        // A failed copy or a refused picture waits for the next tick.
    }
}

void frmCapture::CaptureScreen() {
    CaptureState &s = state();
    const QRect area = captureArea();
    // A window shrunk to its status bar has nothing to copy.
    if (area.isEmpty() || !s.file)
        return;
    const QImage shot = Services::screenCopy().copy(area);
    if (shot.isNull())
        return;
    const QByteArray bytes = s.bmp.encode(shot);
    if (bytes.isEmpty())
        return;
    s.file->SetValue(Variant::fromBytes(bytes));
}

void frmCapture::closeEvent(QCloseEvent *event) {
    if (closedByUser())
        event->accept();
    else
        event->ignore();
}

void frmCapture::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    Resize();
}
