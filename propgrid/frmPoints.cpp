/*
 * Keeps one dialog, held in g_instance, whose four panels (one per mode) the constructor builds at
 * the origin; setMode shows just one and sizes the window and the button row from the kModes
 * table. A non-spontaneous show copies CurVal into the current mode's boxes through
 * PointValueForm::BoxTexts and keeps those texts. The event filter on the boxes and buttons can
 * then put a box back to them when it holds no number, before Tab, a focus loss or a button click
 * goes ahead. Set parses the boxes back into CurVal, Delete empties it, and Cancel or the close
 * box only hide, which ends ShowModal.
 */
#include "propgrid/frmPoints.h"

#include "core/modLocale.h"
#include "platform/AutomationError.h"
#include "platform/Services.h"
#include "propgrid/PointValueForm.h"
#include "propgrid/PropertyGridLayout.h"

#include <QCloseEvent>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QtDebug>

namespace {

// The QPointer goes null by itself when the dialog is deleted, including along with its parent
// window, so Instance and IsLoaded see that.
QPointer<frmPoints> g_instance;

int px(int twips) {
    return PropertyGridLayout::TwipsToPixels(twips);
}

// Converts a rectangle given in twips, as all the layout numbers below are, to pixels.
QRect twips(int x, int y, int w, int h) {
    return PropertyGridLayout::TwipsToPixels(QRect(x, y, w, h));
}

constexpr int kBoxWidth = 1245;
constexpr int kBoxHeight = 270;
constexpr int kButtonWidth = 1215;
constexpr int kButtonHeight = 345;
constexpr int kButtonGap = 90;
constexpr int kFrameLeft = 120;
constexpr int kFrameTop = 60;
constexpr int kLineTop = 360;
constexpr int kLineStep = 360;
// Left edges of the three box columns; each label ends 30 twips before its box, so column 0's
// label spans 540 - 420 - 30 = 90 to 510.
constexpr int kBoxColumns[3] = {540, 2250, 3960};
constexpr int kLabelWidth = 420;
// The title bar and borders around the client area of a fixed tool window.
constexpr int kNonClientWidth = 90;
constexpr int kNonClientHeight = 375;

// One mode's outer window size and the top-left corner of its Cancel button, in twips; Delete and
// Set follow to the left of Cancel.
struct ModeLayout {
    int width;
    int height;
    int cancelTop;
    int cancelLeft;
    int captionId; // 0: the fixed caption "Point"
};
// Indexed by mode number; a captionId other than 0 goes through ResStr.
constexpr ModeLayout kModes[4] = {
    {5625, 2805, 1950, 4215, 12039},
    {4140, 2805, 1950, 2730, 12040},
    {5625, 2565, 1710, 4215, 12041},
    {4140, 1855, 1000, 2730, 0},
};

// A frame of number boxes in lines of `perLine`, each box with its label to its left.
QList<QLineEdit *> addBoxes(QGroupBox *frame, const QStringList &labels, int perLine, const QString &name) {
    QList<QLineEdit *> boxes;
    for (int i = 0; i < labels.size(); ++i) {
        const int line = i / perLine;
        const int column = i % perLine;
        const int left = kBoxColumns[column];
        const int top = kLineTop + line * kLineStep;
        auto *label = new QLabel(labels[i], frame);
        label->setGeometry(twips(left - kLabelWidth - 30, top, kLabelWidth, kBoxHeight));
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        auto *box = new QLineEdit(QStringLiteral("0"), frame);
        // Object names carry the element position, such as txtPoint_1.
        box->setObjectName(QStringLiteral("%1_%2").arg(name).arg(i));
        // The box starts 15 twips higher than its label and is 30 taller, so the label's centred
        // text meets the middle of the box.
        box->setGeometry(twips(left, top - 15, kBoxWidth, kBoxHeight + 30));
        boxes.append(box);
    }
    return boxes;
}

QGroupBox *addFrame(QWidget *panel, const QString &caption, int top, int width, int height) {
    auto *frame = new QGroupBox(caption, panel);
    // Equal margins of kFrameLeft on each side: a 5625-wide panel gives a frame 5385 wide,
    // starting at 120.
    frame->setGeometry(twips(kFrameLeft, top, width - 2 * kFrameLeft, height));
    return frame;
}

} // namespace

frmPoints &frmPoints::Instance(QWidget *owner) {
    // The dialog is parented to the owner's top-level window, not to the owner widget itself.
    QWidget *ownerWindow = owner ? owner->window() : nullptr;
    if (!g_instance) {
        g_instance = new frmPoints(ownerWindow);
    } else if (ownerWindow && !g_instance->parentWidget()) {
        // Passing the current flags keeps the dialog a window of its own instead of turning it
        // into a child widget; an existing parent is never replaced.
        g_instance->setParent(ownerWindow, g_instance->windowFlags());
    }
    return *g_instance;
}

bool frmPoints::IsLoaded() {
    return !g_instance.isNull();
}

void frmPoints::Unload() {
    // Deleting also clears g_instance through the QPointer; when nothing is loaded the delete does
    // nothing.
    delete g_instance.data();
    g_instance = nullptr;
}

frmPoints::frmPoints(QWidget *parent)
    : QDialog(parent,
              Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint) {
    setObjectName(QStringLiteral("frmPoints"));

    // Mode 0: world and robot coordinates.
    auto *panel0 = new QWidget(this);
    panel0->resize(px(5625), px(1875));
    txtWorldCoordinate =
        addBoxes(addFrame(panel0, QStringLiteral("World coordinate#12009"), kFrameTop, 5625, 855),
                 {QStringLiteral("X : #12016"), QStringLiteral("Y : #12017"), QStringLiteral("Z : #12018")},
                 3, QStringLiteral("txtWorldCoordinate"));
    txtRobotCoordinate =
        addBoxes(addFrame(panel0, QStringLiteral("Robot coordinate#12019"), 960, 5625, 855),
                 {QStringLiteral("X : #12028"), QStringLiteral("Y : #12027"), QStringLiteral("Z : #12026")},
                 3, QStringLiteral("txtRobotCoordinate"));
    // Mode 1: before and after point.
    auto *panel1 = new QWidget(this);
    panel1->resize(px(4140), px(1875));
    txtBeforePoint = addBoxes(addFrame(panel1, QStringLiteral("Before point#12003"), kFrameTop, 4140, 855),
                              {QStringLiteral("X : #12005"), QStringLiteral("Y : #12004")}, 2,
                              QStringLiteral("txtBeforePoint"));
    txtAfterPoint = addBoxes(addFrame(panel1, QStringLiteral("After point#12000"), 960, 4140, 855),
                             {QStringLiteral("X : #12001"), QStringLiteral("Y : #12002")}, 2,
                             QStringLiteral("txtAfterPoint"));
    // Mode 2: robot pose.
    auto *panel2 = new QWidget(this);
    panel2->resize(px(5565), px(1635));
    txtCamRobCoordinate =
        addBoxes(addFrame(panel2, QStringLiteral("Robot coordinate#12029"), kFrameTop, 5625, 1515),
                 {QStringLiteral("X : #12036"), QStringLiteral("Y : #12037"), QStringLiteral("Z : #12038"),
                  QStringLiteral("Ox : #12030"), QStringLiteral("Oy : #12031"), QStringLiteral("Oz : #12032"),
                  QStringLiteral("Ax :#12033"), QStringLiteral("Ay : #12034"), QStringLiteral("Az : #12035")},
                 3, QStringLiteral("txtCamRobCoordinate"));
    // Mode 3: one point.
    auto *panel3 = new QWidget(this);
    panel3->resize(px(4140), px(945));
    txtPoint =
        addBoxes(addFrame(panel3, QStringLiteral("Point"), kFrameTop, 4140, 855),
                 {QStringLiteral("X : #12005"), QStringLiteral("Y : #12004")}, 2, QStringLiteral("txtPoint"));
    // The list order is the mode order, which setMode relies on when it shows panel i for mode i.
    picFrame = {panel0, panel1, panel2, panel3};
    for (int i = 0; i < picFrame.size(); ++i) {
        picFrame[i]->setObjectName(QStringLiteral("picFrame_%1").arg(i));
        // All panels overlap at the top-left corner, and only the visible one is seen.
        picFrame[i]->move(0, 0);
    }

    cmdSet = new QPushButton(QStringLiteral("Set#12006"), this);
    cmdSet->setObjectName(QStringLiteral("cmdSet"));
    cmdDelete = new QPushButton(QStringLiteral("Delete#12008"), this);
    cmdDelete->setObjectName(QStringLiteral("cmdDelete"));
    cmdCancel = new QPushButton(QStringLiteral("Cancel#12007"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    for (QPushButton *button : {cmdSet, cmdDelete, cmdCancel}) {
        button->resize(px(kButtonWidth), px(kButtonHeight));
        // With autoDefault off, no button becomes the dialog's default when it takes the focus, so
        // Enter in a box presses none.
        button->setAutoDefault(false);
        // A click leaves the focus in the box, so the box is checked before the button acts.
        button->setFocusPolicy(Qt::TabFocus);
        // The filter sees mouse presses on the buttons before they click; see eventFilter.
        button->installEventFilter(this);
    }
    connect(cmdSet, &QPushButton::clicked, this, [this] { Set(); });
    connect(cmdDelete, &QPushButton::clicked, this, [this] { Delete(); });
    connect(cmdCancel, &QPushButton::clicked, this, [this] { Cancel(); });

    // Mode 3's boxes get no filter, which matches ValidateBox accepting any text in mode 3.
    for (int mode = 0; mode < 3; ++mode) {
        for (QLineEdit *box : boxes(mode))
            box->installEventFilter(this);
    }

    LocalizeForm(this);
    setMode(0);
    m_lMode = 0;
}

QList<QLineEdit *> frmPoints::boxes(qint32 lMode) const {
    switch (lMode) {
    case 0:
        // Mode 0 gives six boxes: world X, Y, Z, then robot X, Y, Z.
        return txtWorldCoordinate + txtRobotCoordinate;
    case 1:
        return txtBeforePoint + txtAfterPoint;
    case 2:
        return txtCamRobCoordinate;
    case 3:
        return txtPoint;
    default:
        // An unknown mode gives no boxes, so Activate then fills nothing.
        return {};
    }
}

void frmPoints::setMode(qint32 lMode) {
    if (!PointValueForm::IsMode(lMode))
        return;
    m_lMode = lMode;
    for (int i = 0; i < picFrame.size(); ++i)
        picFrame[i]->setVisible(i == lMode);
    const ModeLayout &layout = kModes[lMode];
    // A caption id of 0 means the fixed caption; any other goes through ResStr.
    setWindowTitle(layout.captionId ? ResStr(Variant(qint32(layout.captionId))) : QStringLiteral("Point"));
    // The table holds outer sizes, so the non-client part comes off: mode 0 gets a client area of
    // 5625 - 90 = 5535 by 2805 - 375 = 2430 twips.
    setFixedSize(px(layout.width - kNonClientWidth), px(layout.height - kNonClientHeight));
    cmdCancel->move(px(layout.cancelLeft), px(layout.cancelTop));
    // The buttons sit one gap apart, leftwards from Cancel: mode 1's Cancel at 2730 puts Delete at
    // 2730 - 90 - 1215 = 1425 and Set at 120.
    const int deleteLeft = layout.cancelLeft - kButtonGap - kButtonWidth;
    cmdDelete->move(px(deleteLeft), px(layout.cancelTop));
    cmdSet->move(px(deleteLeft - kButtonGap - kButtonWidth), px(layout.cancelTop));
}

int frmPoints::ShowModal() {
    // Set, Delete and Cancel only hide the dialog, which ends exec's loop; none of them sets a
    // result code, so callers learn the outcome from CurVal.
    return exec();
}

void frmPoints::showEvent(QShowEvent *event) {
    QDialog::showEvent(event);
    // A spontaneous show comes from the window system, such as a minimized window being restored;
    // refilling the boxes then would throw away typed text.
    if (!event->spontaneous())
        Activate();
}

void frmPoints::Activate() {
    // The texts are kept so ValidateBox can restore a box to what it held when shown.
    m_activationTexts = PointValueForm::BoxTexts(m_lMode, CurVal);
    const QList<QLineEdit *> modeBoxes = boxes(m_lMode);
    // Bounded by both lists, so boxes beyond the texts keep their old text.
    for (int i = 0; i < modeBoxes.size() && i < m_activationTexts.size(); ++i)
        modeBoxes[i]->setText(m_activationTexts[i]);
    if (!modeBoxes.isEmpty())
        modeBoxes.first()->setFocus();
}

bool frmPoints::ValidateBox(QLineEdit *box) {
    // A null box (no line edit had the focus) passes, and so does any box in mode 3.
    if (!box || m_lMode > 2)
        return true;
    const int i = int(boxes(m_lMode).indexOf(box));
    // Boxes that do not belong to the current mode pass unchecked.
    if (i < 0 || PointValueForm::IsNumberText(box->text()))
        return true;
    // A box past the kept texts falls back to "0".
    box->setText(m_activationTexts.value(i, QStringLiteral("0")));
    return false;
}

bool frmPoints::eventFilter(QObject *watched, QEvent *event) {
    auto *box = qobject_cast<QLineEdit *>(watched);
    switch (event->type()) {
    case QEvent::KeyPress: {
        const int key = static_cast<QKeyEvent *>(event)->key();
        // Tab out of a box that holds no number restores it and keeps the focus there.
        if (box && (key == Qt::Key_Tab || key == Qt::Key_Backtab) && !ValidateBox(box))
            return true;
        break;
    }
    case QEvent::FocusOut:
        if (box) {
            const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
            // A focus loss caused by switching windows or opening a popup is not a move out of the
            // box and is not checked, and neither is one while the dialog is hidden.
            if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason && isVisible() &&
                !ValidateBox(box)) {
                QPointer<QLineEdit> back(box);
                // The focus goes back only once the event loop runs again, after the focus move
                // under way has completed; the QPointer covers the box being deleted in between.
                QTimer::singleShot(0, this, [back] {
                    if (back)
                        back->setFocus();
                });
            }
        }
        break;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        // A button click first checks the box that has the focus; when it is restored, the click
        // does nothing more.
        if (qobject_cast<QPushButton *>(watched) && !ValidateBox(qobject_cast<QLineEdit *>(focusWidget())))
            return true;
        break;
    default:
        break;
    }
    return QDialog::eventFilter(watched, event);
}

void frmPoints::Set() {
    QStringList texts;
    // Texts are gathered in element order, the order boxes gives them in.
    for (QLineEdit *box : boxes(m_lMode))
        texts.append(box->text());
    try {
        CurVal = PointValueForm::ValueFromTexts(m_lMode, texts);
    } catch (const AutomationError &e) {
        // A number beyond a double: the dialog stays open and the value stays.
        Services::messageBox().show(e.description(), MsgBox::OKOnly, QString());
        return;
    }
    // Hiding ends ShowModal.
    hide();
}

void frmPoints::Delete() {
    CurVal = Variant();
    hide();
}

void frmPoints::Cancel() {
    hide();
}

void frmPoints::closeEvent(QCloseEvent *event) {
    if (event->spontaneous()) {
        // The close box is Cancel: the dialog stays loaded.
        event->ignore();
        Cancel();
        return;
    }
    // A close requested by code goes the normal way.
    QDialog::closeEvent(event);
}
