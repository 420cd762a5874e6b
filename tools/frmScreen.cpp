/*
 * Builds and drives the live main-screen view: a toolbar with three exclusive overlay buttons (1
 * to 3) and a Stretch toggle (5), a frame holding two ScreenPicture controls (0 full size, 1
 * stretched), two scroll bars and a five-panel status bar. Load must run first: it adds the
 * provider file that SetOzarFile points at a memory ID and that each timer pass reads. Every 100
 * ms timRefresh_Timer calls RefreshScreen, which fetches the bytes, fills picture 0, picks the
 * shown picture by the Stretch button, fills the status bar, rebuilds the overlay and sets the
 * scroll ranges. Resize lays the frame and bars out from the outer window size, and every slot
 * lambda swallows exceptions so no handler failure leaves a Qt slot.
 */
#include "tools/frmScreen.h"

#include "core/FrameLink.h"
#include "core/MarkLayer.h"
#include "core/PointerPixel.h"
#include "core/modLocale.h"
#include "core/modMain.h"
#include "platform/AutomationError.h"
#include "platform/PointerPosition.h"

#include <QAction>
#include <QActionGroup>
#include <QCloseEvent>
#include <QLabel>
#include <QLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTimer>
#include <QToolBar>

#include <algorithm>

using namespace ScreenRender;

namespace {

// Layout of the design, in pixels (15 twips each).
constexpr int kToolbarHeight = 24;                    // 360 twips
constexpr int kFrameTop = 26;                         // 390 twips
constexpr int kBarLeft = 2;                           // 30 twips: the horizontal bar's left
constexpr int kBarExtent = 17;                        // 255 twips: a scroll bar's thickness
constexpr int kFixedHeight = 84;                      // 1260 twips of the window that the frame never gets
constexpr int kFixedWidth = 16;                       // 240 twips
constexpr int kDesignWidth = 332;                     // 4980 twips, the window's outer size at load
constexpr int kDesignHeight = 294;                    // 4410 twips
// Minimum widths of the five status-bar panels, used by layoutStatusBar.
constexpr int kPanelWidths[5] = {50, 40, 73, 80, 64}; // 750, 600, 1100, 1200, 960 twips
// Number of the Stretch toggle; it also indexes m_buttons, whose slot 0 stays empty.
constexpr int kStretchButton = 5;

// Load gives both pictures these as fore and fill colours, so overlay lines draw green and the
// click mark red.
const QColor kGreen(0, 255, 0);
const QColor kRed(255, 0, 0);

// A picture is sized in whole pixels; a size no control can take fails the step that sets it.
void sizePicture(QWidget *picture, qint64 width, qint64 height) {
    // The check runs on the 64-bit values before narrowing to int, so a width of 20,000,000 (above
    // QWIDGETSIZE_MAX) raises InvalidPropertyValue instead of wrapping.
    if (width < 0 || height < 0 || width > QWIDGETSIZE_MAX || height > QWIDGETSIZE_MAX)
        throw AutomationError(ErrNo::InvalidPropertyValue);
    picture->resize(int(width), int(height));
}

// Draws a 16x16 icon for an image-list key; keys are case-sensitive, and a key matching no branch,
// such as "none", gets only the frame rectangle.
QIcon drawIcon(const QString &key) {
    QImage image(16, 16, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing, false);
    const QColor ink(40, 40, 40);
    const QColor accent(0, 150, 0);
    p.setPen(ink);
    // Every picture shows the picture frame it acts on, and what it adds to it.
    p.drawRect(1, 1, 13, 13);
    if (key == QLatin1String("cross")) {
        p.setPen(accent);
        p.drawLine(8, 2, 8, 14);
        p.drawLine(2, 8, 14, 8);
        // Antialiasing is turned on only after the two straight lines, so the crosshair stays one
        // crisp pixel wide and only the circle is smoothed.
        p.setRenderHint(QPainter::Antialiasing, true);
        p.drawEllipse(QPointF(8, 8), 4, 4);
    } else if (key == QLatin1String("grid")) {
        p.setPen(accent);
        for (int at : {5, 9, 13}) {
            p.drawLine(at, 2, at, 14);
            p.drawLine(2, at, 14, at);
        }
    } else if (key == QLatin1String("Scroll")) {
        // A picture larger than its frame, with bars along the right and the bottom.
        p.fillRect(11, 2, 3, 9, ink);
        p.fillRect(2, 11, 9, 3, ink);
        p.fillRect(12, 4, 1, 3, Qt::white);
        p.fillRect(4, 12, 3, 1, Qt::white);
    } else if (key == QLatin1String("Stretch")) {
        // Arrows from the middle out to the corners.
        p.setPen(accent);
        p.drawLine(4, 4, 11, 11);
        p.drawLine(11, 4, 4, 11);
        // At each corner two 2-pixel strokes run inward along the edges; for (3,3) dx and dy are
        // +1, giving strokes to (5,3) and (3,5), which with the diagonals read as arrowheads.
        for (const QPoint &c : {QPoint(3, 3), QPoint(12, 3), QPoint(3, 12), QPoint(12, 12)}) {
            const int dx = c.x() < 8 ? 1 : -1;
            const int dy = c.y() < 8 ? 1 : -1;
            p.drawLine(c, c + QPoint(2 * dx, 0));
            p.drawLine(c, c + QPoint(0, 2 * dy));
        }
    }
    // The painter is ended before the image is turned into a pixmap, so every stroke is in the
    // icon.
    p.end();
    return QIcon(QPixmap::fromImage(image));
}

} // namespace

// --- ScreenPicture ----------------------------------------------------------------------------------

ScreenPicture::ScreenPicture(int index, QWidget *parent) : QWidget(parent), m_index(index) {
    // The object name carries the index, giving "picImage_0" and "picImage_1".
    setObjectName(QStringLiteral("picImage_%1").arg(index));
}

void ScreenPicture::setPicture(const QImage &picture, bool stretched) {
    // QImage is implicitly shared, so the stretched picture reusing picture 0's image shares its
    // data rather than copying it.
    m_picture = picture;
    m_stretched = stretched;
    update();
}

void ScreenPicture::setOverlay(ScreenRender::ScreenOverlay overlay) {
    m_overlay = std::move(overlay);
    update();
}

void ScreenPicture::paintEvent(QPaintEvent *event) {
    QPainter p(this);
    if (!m_picture.isNull()) {
        if (m_stretched) {
            // The painter clips to the exposed part.
            p.drawImage(rect(), m_picture);
        } else {
            // Only the exposed part inside the picture is drawn: a 100x80 picture with exposed
            // rect (50,50,100,100) draws the 50x30 piece at (50,50).
            const QRect exposed = event->rect() & m_picture.rect();
            if (!exposed.isEmpty())
                p.drawImage(exposed.topLeft(), m_picture, exposed);
        }
    }
    // The control has the shown picture's size in both modes, so the overlay's pixels are the picture's.
    PaintMarkLayer(p, event->rect() & rect(),
                   [this](QPainter &marks) { PaintOverlay(marks, m_overlay, foreColor, fillColor); });
}

void ScreenPicture::mousePressEvent(QMouseEvent *event) {
    // The position is in this control's pixels; the global position places any pop-up the right
    // click asks for.
    emit mouseDown(m_index, event->button(), PointerPosition(this, event), event->globalPosition().toPoint());
}

// --- frmScreen --------------------------------------------------------------------------------------

frmScreen::frmScreen(QWidget *parent) : QWidget(parent), Form(this, QStringLiteral("frmScreen")) {
    setWindowTitle(QStringLiteral("Main Screen#14000"));

    tbrScreen = new QToolBar(QStringLiteral("tbrScreen"), this);
    tbrScreen->setObjectName(QStringLiteral("tbrScreen"));
    tbrScreen->setMovable(false);
    tbrScreen->setFloatable(false);
    tbrScreen->setIconSize(QSize(16, 16));
    tbrScreen->setGeometry(0, 0, kDesignWidth, kToolbarHeight);
    // The design's toolbar is 24 pixels high: the buttons take all of it.
    tbrScreen->layout()->setContentsMargins(2, 0, 2, 0);
    // Only buttons 1 to 3 join this exclusive group, so exactly one of NoLine, CenterLine and Grid
    // is checked, while Stretch toggles on its own.
    auto *group = new QActionGroup(this);
    group->setExclusive(true);
    struct Button {
        int number;
        const char *key;
        const char *tip;
    };
    const Button buttons[] = {{1, "NoLine", "No Line#14001"},
                              {2, "CenterLine", "Center Line#14002"},
                              {3, "Grid", "Grid#14003"},
                              {4, nullptr, nullptr},
                              {5, "Stretch", nullptr}};
    for (const Button &b : buttons) {
        if (!b.key) {
            // Entry 4 becomes a separator that still fills m_buttons[4], so button(4) returns it,
            // but it has no Key and never matches button(key).
            m_buttons[b.number] = tbrScreen->addSeparator();
            continue;
        }
        auto *action = new QAction(tbrScreen);
        action->setObjectName(QString::fromLatin1(b.key));
        action->setProperty("Key", QString::fromLatin1(b.key));
        action->setCheckable(true);
        if (b.tip)
            action->setToolTip(QString::fromLatin1(b.tip));
        if (b.number <= 3)
            group->addAction(action);
        tbrScreen->addAction(action);
        const int number = b.number;
        // Handlers can raise AutomationError; catching here keeps any failure from propagating out
        // of the Qt signal.
        connect(action, &QAction::triggered, this, [this, number] {
            try {
                tbrScreen_ButtonClick(number);
            } catch (...) {
            }
        });
        m_buttons[b.number] = action;
    }
    // NoLine starts checked, so the first passes draw no lines until another overlay button is
    // pressed.
    m_buttons[1]->setChecked(true);

    picFrame = new QWidget(this);
    picFrame->setObjectName(QStringLiteral("picFrame"));
    // Frame and pictures start empty and hidden; Resize sizes the frame and the first refresh pass
    // sizes and shows one picture.
    picFrame->setGeometry(0, kFrameTop, 0, 0);
    for (int i = 0; i < 2; ++i) {
        picImage[i] = new ScreenPicture(i, picFrame);
        picImage[i]->setGeometry(0, 0, 0, 0);
        picImage[i]->hide();
        connect(picImage[i], &ScreenPicture::mouseDown, this,
                [this](int index, Qt::MouseButton mouseButton, const QPointF &pos, const QPoint &globalPos) {
                    try {
                        picImage_MouseDown(index, mouseButton, pos, globalPos);
                    } catch (...) {
                    }
                });
    }

    vsbImage = new QScrollBar(Qt::Vertical, this);
    vsbImage->setObjectName(QStringLiteral("vsbImage"));
    vsbImage->setGeometry(0, kFrameTop, kBarExtent, 0);
    vsbImage->setRange(0, 0);
    // A placeholder page step until RefreshScreen sets the ranges from the picture and frame
    // sizes.
    vsbImage->setPageStep(10);
    hsbImage = new QScrollBar(Qt::Horizontal, this);
    hsbImage->setObjectName(QStringLiteral("hsbImage"));
    hsbImage->setGeometry(kBarLeft, kFrameTop, 0, kBarExtent);
    hsbImage->setRange(0, 0);
    connect(vsbImage, &QScrollBar::valueChanged, this, [this] {
        try {
            vsbImage_Change();
        } catch (...) {
        }
    });
    connect(hsbImage, &QScrollBar::valueChanged, this, [this] {
        try {
            hsbImage_Change();
        } catch (...) {
        }
    });

    stbInfo = new QWidget(this);
    stbInfo->setObjectName(QStringLiteral("stbInfo"));
    // The same texts SetOzarFile writes back when it is given ID 0.
    const char *initial[5] = {"ID : ", "", "0 x 0", "0 byte", "0, 0"};
    for (int i = 0; i < 5; ++i) {
        m_panels[i] = new QLabel(QString::fromLatin1(initial[i]), stbInfo);
        m_panels[i]->setObjectName(QStringLiteral("stbInfo_%1").arg(i + 1));
        m_panels[i]->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        m_panels[i]->setIndent(2);
    }

    timRefresh = new QTimer(this);
    // Not started here; SetOzarFile starts it for a nonzero image ID and stops it for 0.
    timRefresh->setInterval(100);
    connect(timRefresh, &QTimer::timeout, this, &frmScreen::timRefresh_Timer);
}

frmScreen::~frmScreen() = default;

QIcon frmScreen::imgLst(const QString &key) {
    // A static cache shared by every instance: each key's icon is drawn once, on first request,
    // and reused.
    static QHash<QString, QIcon> pictures;
    auto it = pictures.find(key);
    if (it == pictures.end())
        it = pictures.insert(key, drawIcon(key));
    return *it;
}

QAction *frmScreen::button(int number) const {
    // Numbers outside 1 to 5 give nullptr, so slot 0 is never returned.
    return number >= 1 && number <= 5 ? m_buttons[number] : nullptr;
}

QAction *frmScreen::button(const QString &key) const {
    for (int n = 1; n <= 5; ++n) {
        if (m_buttons[n] && m_buttons[n]->property("Key").toString() == key)
            return m_buttons[n];
    }
    return nullptr;
}

QLabel *frmScreen::panel(int number) const {
    // Panels are numbered from 1 but stored from 0, so panel 1 is m_panels[0].
    return number >= 1 && number <= 5 ? m_panels[number - 1] : nullptr;
}

QString frmScreen::panelText(int number) const {
    QLabel *label = panel(number);
    return label ? label->text() : QString();
}

void frmScreen::setPanelText(int number, const QString &text) {
    // Unlike panel(), no range check; callers pass 1 to 5.
    QLabel *label = m_panels[number - 1];
    // A tick that sets the same text returns here, so the status bar is not re-laid out every 100
    // ms when nothing changed.
    if (label->text() == text)
        return;
    label->setText(text);
    layoutStatusBar();
}

void frmScreen::layoutStatusBar() {
    const int barHeight = m_panels[0]->sizeHint().height();
    // The bar sits at the bottom; max(0, ...) pins it to the top when the window is shorter than
    // the bar.
    stbInfo->setGeometry(0, std::max(0, height() - barHeight), width(), barHeight);
    int x = 0;
    for (int i = 0; i < 5; ++i) {
        // At least the design's width; a longer text widens its panel so that it reads whole.
        const int panelWidth = std::max(kPanelWidths[i], m_panels[i]->sizeHint().width());
        m_panels[i]->setGeometry(x, 0, panelWidth, barHeight);
        x += panelWidth;
    }
}

void frmScreen::setButtonPicture(int number, const QString &key) {
    m_buttons[number]->setIcon(imgLst(key));
    // The key is recorded so RefreshScreen can skip resetting the Stretch icon when it already
    // shows the right one.
    m_pictureKeys.insert(number, key);
}

QSize frmScreen::windowSize() const {
    const QWidget *outer = frameWidget();
    return outer ? outer->size() : size();
}

void frmScreen::Load() {
    LocalizeForm(this, Variant(QString()));
    // Without the provider object Load raises ObjectNotSet before any file is added, and the
    // opener sees the failure.
    if (!g_oIpr)
        throw AutomationError(ErrNo::ObjectNotSet);
    m_ScreenFile = g_oIpr->AddFile(QStringLiteral("MainScreen"), QStringLiteral("@IfNotMember, ID=0"));
    if (QWidget *outer = frameWidget())
        outer->resize(kDesignWidth, kDesignHeight);
    setButtonPicture(1, QStringLiteral("none"));
    setButtonPicture(2, QStringLiteral("cross"));
    setButtonPicture(3, QStringLiteral("grid"));
    // The Stretch button starts with the "Scroll" picture; each pass then swaps it between
    // "Scroll" and "Stretch" to match the mode.
    setButtonPicture(kStretchButton, QStringLiteral("Scroll"));
    for (ScreenPicture *picture : picImage) {
        picture->foreColor = kGreen;
        picture->fillColor = kRed;
        picture->fillTransparent = true;
    }
    // These defaults are kSteps[1] of the grid menu (50) and kSteps[0] of the rotation menu (90),
    // which is why items 1 and 0 are checked below.
    m_iGridStep = 50;
    m_iRotStep = 90;
    // One check mark per pop-up: the defaults' items alone.
    if (FrameLink *frame = Frame()) {
        const QList<QAction *> rot = frame->RotationMenuItems();
        for (qsizetype i = 0; i < rot.size(); ++i)
            rot[i]->setChecked(i == 0);
        const QList<QAction *> grid = frame->GridMenuItems();
        for (qsizetype i = 0; i < grid.size(); ++i)
            grid[i]->setChecked(i == 1);
    }
}

bool frmScreen::QueryUnload(UnloadMode mode) {
    // The user's close only hides the view; every other unload goes through.
    if (mode == vbFormControlMenu) {
        if (frameWidget())
            frameWidget()->hide();
        return false;
    }
    // The timer is stopped so no tick reaches the form once it unloads.
    timRefresh->stop();
    return true;
}

void frmScreen::SetOzarFile(qint32 lImageID, qint32 lDisplayID) {
    if (lImageID != 0) {
        // The timer starts before the file check; while m_ScreenFile is null each tick returns
        // without refreshing.
        if (!timRefresh->isActive())
            timRefresh->start();
        if (!m_ScreenFile)
            throw AutomationError(ErrNo::ObjectNotSet);
        m_ScreenFile->SetID(Variant(lImageID));
        m_lImageID = lImageID;
        // SetOzarFile(7, 3) shows memory 7 and panel 1 reads "ID : 3"; with (7, 0) the panel shows
        // the file's ID after SetID(7).
        m_lDisplayID = lDisplayID != 0 ? lDisplayID : m_ScreenFile->ID();
        setPanelText(1, QStringLiteral("ID : ") + QString::number(m_lDisplayID));
        return;
    }
    // An image ID of 0 hides both pictures, stops the timer and restores the constructor's panel
    // texts; m_lImageID keeps its last value.
    picImage[0]->hide();
    picImage[1]->hide();
    timRefresh->stop();
    setPanelText(1, QStringLiteral("ID : "));
    setPanelText(2, QString());
    setPanelText(3, QStringLiteral("0 x 0"));
    setPanelText(4, QStringLiteral("0 byte"));
    setPanelText(5, QStringLiteral("0, 0"));
}

void frmScreen::mnuRotItem_Click(int Index) {
    // Rotation steps by menu index: index 2 gives 30.
    static constexpr qint16 kSteps[4] = {90, 45, 30, 10};
    // The index is checked before indexing kSteps, so a bad index leaves the step and the check
    // marks as they were.
    if (Index < 0 || Index > 3)
        throw AutomationError(ErrNo::SubscriptOutOfRange);
    m_iRotStep = kSteps[Index];
    if (FrameLink *frame = Frame()) {
        const QList<QAction *> items = frame->RotationMenuItems();
        for (qsizetype i = 0; i < items.size(); ++i)
            items[i]->setChecked(i == Index);
    }
}

void frmScreen::mnuGridItem_Click(int Index) {
    static constexpr qint16 kSteps[4] = {100, 50, 25, 10};
    if (Index < 0 || Index > 3)
        throw AutomationError(ErrNo::SubscriptOutOfRange);
    m_iGridStep = kSteps[Index];
    if (FrameLink *frame = Frame()) {
        const QList<QAction *> items = frame->GridMenuItems();
        for (qsizetype i = 0; i < items.size(); ++i)
            items[i]->setChecked(i == Index);
    }
}

void frmScreen::timRefresh_Timer() {
    // A pass that starts while another runs returns at once.
    if (m_bRefreshing)
        return;
    m_bRefreshing = true;
    // Any failure is swallowed and the flag is cleared after the catch, so one failing pass never
    // blocks later ones.
    try {
        if (m_ScreenFile)
            RefreshScreen();
    } catch (...) {
    }
    m_bRefreshing = false;
}

void frmScreen::Resize() {
    const QSize outer = windowSize();
    // For the design's 332x294 window the frame gets 316x210, or 299x193 once the scroll bars take
    // their 17 pixels.
    int frameHeight = outer.height() > kFixedHeight ? outer.height() - kFixedHeight : 0;
    int frameWidth = std::max(0, outer.width() - kFixedWidth);
    // In stretch mode the bars are hidden and the frame takes the whole area, since the stretched
    // picture is fitted to it.
    if (m_buttons[kStretchButton]->isChecked()) {
        vsbImage->hide();
        hsbImage->hide();
    } else {
        // A window too small for the fixed parts gives an empty frame.
        frameHeight = std::max(0, frameHeight - kBarExtent);
        frameWidth = std::max(0, frameWidth - kBarExtent);
        // The vertical bar sits just right of the frame at its own top; the horizontal one sits
        // just under the frame, keeping its left of 2.
        vsbImage->setGeometry(picFrame->x() + frameWidth, vsbImage->y(), kBarExtent, frameHeight);
        vsbImage->show();
        hsbImage->setGeometry(hsbImage->x(), picFrame->y() + frameHeight, frameWidth, kBarExtent);
        hsbImage->show();
    }
    picFrame->resize(frameWidth, frameHeight);
}

void frmScreen::tbrScreen_ButtonClick(int number) {
    if (number != kStretchButton)
        return; // the next tick draws the new overlay
    // Resize runs first so the immediate pass fits the stretched picture to the frame's final
    // size.
    Resize();
    timRefresh_Timer();
}

void frmScreen::picImage_MouseDown(int Index, Qt::MouseButton Button, const QPointF &position,
                                   const QPoint &globalPosition) {
    Q_UNUSED(Index);
    if (Button != Qt::RightButton) {
        // The click is stored in the control's pixels; RefreshScreen converts it to image pixels
        // with the pass's scale.
        m_lClickX = PointerPixel(position.x());
        m_lClickY = PointerPixel(position.y());
        return;
    }
    // With NoLine checked a right click asks for no pop-up.
    if (m_buttons[2]->isChecked())
        emit rotationMenuRequested(globalPosition);
    else if (m_buttons[3]->isChecked())
        emit gridMenuRequested(globalPosition);
}

void frmScreen::vsbImage_Change() {
    // Both pictures move, so the hidden one is already in place when the mode switches; a value of
    // 40 puts their tops at -40.
    for (ScreenPicture *picture : picImage)
        picture->move(picture->x(), -vsbImage->value());
}

void frmScreen::hsbImage_Change() {
    for (ScreenPicture *picture : picImage)
        picture->move(-hsbImage->value(), picture->y());
}

void frmScreen::RefreshScreen() {
    // Every step runs on its own: a failing one is skipped, what it would have set keeps its value,
    // and the values it would have computed stay 0.
    Variant bytes;
    BmpSize size;
    double aspect = 0;
    double scale = 0;

    // Fetch.
    PassOver([&] { bytes = m_ScreenFile->Value(); });
    // Each step reads what earlier steps left, so a failed fetch leaves bytes and size at their
    // defaults for the steps below.
    PassOver([&] { size = ReadBmpSize(bytes); });
    PassOver([&] { aspect = AspectRatio(size); });

    // The full-size picture, in both modes: the stretched one is painted from it.
    PassOver([&] { sizePicture(picImage[0], size.w, size.absH()); });
    PassOver([&] {
        // Only a byte array is accepted; anything else raises TypeMismatch and picture 0 keeps its
        // old image.
        if (bytes.vt() != (VT_ARRAY | VT_UI1))
            throw AutomationError(ErrNo::TypeMismatch);
        picImage[0]->setPicture(PictureFromBytes(bytes), false);
    });

    // Mode.
    ScreenPicture *target = nullptr;
    if (m_buttons[kStretchButton]->isChecked()) {
        target = picImage[1];
        PassOver([&] {
            picImage[1]->show();
            picImage[0]->hide();
        });
        PassOver([&] {
            const QSize fit = StretchFit(picFrame->width(), picFrame->height(), aspect);
            sizePicture(picImage[1], fit.width(), fit.height());
        });
        // The scale relates the shown width to the image width and converts the click in panel 5
        // and the overlay.
        PassOver([&] { scale = StretchScale(picImage[1]->width(), size.w); });
        // The stretched picture reuses picture 0's image and paints it over its whole fitted rect.
        PassOver([&] { picImage[1]->setPicture(picImage[0]->picture(), true); });
        if (m_pictureKeys.value(kStretchButton) != QLatin1String("Stretch"))
            PassOver([&] { setButtonPicture(kStretchButton, QStringLiteral("Stretch")); });
    } else {
        target = picImage[0];
        PassOver([&] {
            picImage[1]->hide();
            picImage[0]->show();
        });
        // At full size control pixels are image pixels, so the click needs no conversion.
        scale = 1;
        if (m_pictureKeys.value(kStretchButton) != QLatin1String("Scroll"))
            PassOver([&] { setButtonPicture(kStretchButton, QStringLiteral("Scroll")); });
    }

    // Status bar: the display ID's memory is described, then the file goes back to the shown one.
    PassOver([&] { m_ScreenFile->SetID(Variant(m_lDisplayID)); });
    PassOver([&] {
        const bool color = m_ScreenFile->Execute(QStringLiteral("IsColor")).toBool();
        setPanelText(2, color ? QStringLiteral("Color") : QStringLiteral("Gray"));
    });
    PassOver([&] {
        const Variant imageSize = m_ScreenFile->Execute(QStringLiteral("ImageSize"));
        if (!imageSize.isArray())
            throw AutomationError(ErrNo::TypeMismatch);
        const VariantArray &a = imageSize.array();
        // Element 0 then 1 of the returned array fill panel 3, as in "640 x 480".
        setPanelText(3, a.get({0}).toBstr() + QStringLiteral(" x ") + a.get({1}).toBstr());
    });
    PassOver([&] { setPanelText(4, QString::number(m_ScreenFile->Size()) + QStringLiteral(" byte")); });
    PassOver([&] { m_ScreenFile->SetID(Variant(m_lImageID)); });
    PassOver([&] {
        const QPoint p = ClickToImage(m_lClickX, m_lClickY, scale);
        setPanelText(5, QString::number(p.x()) + QStringLiteral(", ") + QString::number(p.y()));
    });

    // Overlay and click mark, drawn from scratch over the new picture.
    ScreenOverlay overlay;
    PassOver([&] {
        if (m_buttons[2]->isChecked())
            AddCentreLines(overlay, size, scale, target->size(), m_iRotStep);
        else if (m_buttons[3]->isChecked())
            AddGrid(overlay, size, scale, target->size(), m_iGridStep);
    });
    // The click mark stays in control pixels and is set even when the overlay step fails.
    overlay.clickMark = QPoint(m_lClickX, m_lClickY);
    target->setOverlay(std::move(overlay));

    // Scroll ranges, in pixels and with no 16-bit limit, so that every picture scrolls to its end.
    PassOver([&] {
        // When the picture fits, the bar is disabled and the picture returns to 0; the maximum is
        // reset only when nonzero, since lowering it clamps the value and moves both pictures
        // through vsbImage_Change.
        const ScrollRange range = ScrollRangeFor(target->height(), picFrame->height());
        if (!range.enabled) {
            vsbImage->setEnabled(false);
            if (vsbImage->maximum() != 0)
                vsbImage->setMaximum(0);
            target->move(target->x(), 0);
        } else {
            vsbImage->setEnabled(true);
            // Raising or lowering the maximum can clamp the current value, which moves the
            // pictures through the change handler.
            vsbImage->setMaximum(range.maximum);
            vsbImage->setPageStep(range.largeChange);
            vsbImage->setSingleStep(range.smallChange);
        }
    });
    PassOver([&] {
        const ScrollRange range = ScrollRangeFor(target->width(), picFrame->width());
        if (!range.enabled) {
            hsbImage->setEnabled(false);
            if (hsbImage->maximum() != 0)
                hsbImage->setMaximum(0);
            target->move(0, target->y());
        } else {
            hsbImage->setEnabled(true);
            hsbImage->setMaximum(range.maximum);
            hsbImage->setPageStep(range.largeChange);
            hsbImage->setSingleStep(range.smallChange);
        }
    });
}

void frmScreen::closeEvent(QCloseEvent *event) {
    // Only a close that closedByUser reports is accepted; any other close event is ignored.
    if (closedByUser())
        event->accept();
    else
        event->ignore();
}

void frmScreen::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    // The toolbar follows the window's width, then the status bar and the frame are laid out for
    // the new size.
    tbrScreen->setGeometry(0, 0, width(), kToolbarHeight);
    layoutStatusBar();
    Resize();
}
