/*
 * A custom message box dialog that turns its members into a layout each time ShowBox opens it
 * modally. BuildLayout reads the title, large and small messages, icon kind, options, check box,
 * expander detail, buttons, default and cancel index. Every position is worked out in twips and
 * kept in m_places, and widgets get rounded pixel geometry at 15 twips per pixel, so later steps
 * read back exact twip rectangles. When options are shown, the buttons stay disabled until one is
 * chosen. An app-wide event filter gives the letter after "&" to its control and toggles the
 * expander. The result is the clicked button's tag.
 */
#include "app/frmMsgBoxEx.h"

#include "core/modLocale.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QFontMetrics>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>

#include <cmath>

namespace {

constexpr int kTpp = 15;         // twips per pixel
constexpr int kFrame = 3 * kTpp; // the dialog frame's width
// The icon's side: 480 twips is 32 pixels, the size iconPicture draws.
constexpr int kIcon = 480;
// 375 twips is 25 pixels; the check box height below is 17 pixels.
constexpr int kButtonHeight = 375;
constexpr int kCheckHeight = 255;

int roundEven(double v) {
    return int(std::nearbyint(v));
}

// Kinds 0, 1 and 3 get their own drawing; kind 2, and any other value, gets the red error disc.
QPixmap iconPicture(int kind) {
    QPixmap pm(32, 32);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    QFont f = p.font();
    f.setBold(true);
    f.setPixelSize(22);
    p.setFont(f);
    switch (kind) {
    case 0: // information: blue disc with "i"
    case 3: // question: blue disc with "?"
        p.setBrush(QColor(30, 90, 200));
        p.setPen(Qt::NoPen);
        p.drawEllipse(QRectF(1, 1, 30, 30));
        p.setPen(Qt::white);
        p.drawText(QRect(0, 0, 32, 32), Qt::AlignCenter,
                   kind == 0 ? QStringLiteral("i") : QStringLiteral("?"));
        break;
    case 1: { // warning: yellow triangle with "!"
        QPainterPath t;
        t.moveTo(16, 1);
        t.lineTo(31, 30);
        t.lineTo(1, 30);
        t.closeSubpath();
        p.setBrush(QColor(250, 200, 30));
        p.setPen(QPen(QColor(120, 90, 0), 1));
        p.drawPath(t);
        p.setPen(Qt::black);
        p.drawText(QRect(0, 6, 32, 26), Qt::AlignCenter, QStringLiteral("!"));
        break;
    }
    default: // error: red disc with a cross
        p.setBrush(QColor(200, 30, 30));
        p.setPen(Qt::NoPen);
        p.drawEllipse(QRectF(1, 1, 30, 30));
        p.setPen(QPen(Qt::white, 3, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(10, 10, 22, 22);
        p.drawLine(22, 10, 10, 22);
        break;
    }
    return pm;
}

QString textOf(const Variant &v) {
    return ResStr(v);
}

// Only 16- and 32-bit integer variants count, so a button element of any other type is tagged with
// its index instead of its value.
bool isInteger(const Variant &v) {
    return v.vt() == VT_I2 || v.vt() == VT_I4;
}

} // namespace

// Only one radio button and one push button are made here; BuildLayout adds more as its arrays
// need and connects each copy with its own index.
frmMsgBoxEx::frmMsgBoxEx(QWidget *parent) : QDialog(parent), m_strTitle(QStringLiteral("Grayloom")) {
    setObjectName(QStringLiteral("frmMsgBoxEx"));
    setWindowTitle(QStringLiteral("Custom Message Box"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    picBase = new QWidget(this);
    picBase->setAutoFillBackground(true);
    for (int i = 0; i < 4; ++i) {
        imgMsg[i] = new QLabel(picBase);
        imgMsg[i]->setPixmap(iconPicture(i));
        imgMsg[i]->setScaledContents(true);
        imgMsg[i]->hide();
    }
    lblMain = new QLabel(picBase);
    lblMain->setWordWrap(true);
    lblMain->setTextFormat(Qt::PlainText);
    QFont large = lblMain->font();
    large.setPointSizeF(15.75);
    lblMain->setFont(large);
    QPalette blue = lblMain->palette();
    blue.setColor(QPalette::WindowText, QColor(0, 0, 255));
    lblMain->setPalette(blue);
    lblMsg = new QLabel(picBase);
    lblMsg->setWordWrap(true);
    lblMsg->setTextFormat(Qt::PlainText); // an "&" shows as it is
    Opt.append(new QRadioButton(picBase));
    Cmd.append(new QPushButton(this));
    // Cmd[0] starts as the default button; BuildLayout moves the default to m_lDefault when that
    // index exists.
    Cmd[0]->setDefault(true);
    Chk = new QCheckBox(this);
    lblExpand = new QLabel(this);
    QFont link = lblExpand->font();
    link.setPointSize(9);
    link.setUnderline(true);
    lblExpand->setFont(link);
    QPalette highlight = lblExpand->palette();
    highlight.setColor(QPalette::WindowText, palette().color(QPalette::Highlight));
    lblExpand->setPalette(highlight);
    lblExpand->installEventFilter(this);
    for (int i = 0; i < 2; ++i) {
        lnExpand[i] = new QFrame(this);
        lnExpand[i]->setAutoFillBackground(true);
        QPalette line = lnExpand[i]->palette();
        // Two frames, a grey one over a white one, make the separator above the detail text.
        line.setColor(QPalette::Window, i == 0 ? QColor(0xD5, 0xD5, 0xD5) : QColor(0xFF, 0xFF, 0xFF));
        lnExpand[i]->setPalette(line);
    }
    lblExpanded = new QLabel(this);
    lblExpanded->setTextFormat(Qt::PlainText);
    connect(Cmd[0], &QPushButton::clicked, this, [this] { clickButton(0); });
    connect(Opt[0], &QRadioButton::clicked, this, [this] {
        m_lOptValue = 0;
        UpdateButtonsEnabled();
    });
    // The user can only set the value to 0 or 1; BuildLayout checks the box again only when it is
    // exactly 1.
    connect(Chk, &QCheckBox::clicked, this, [this] { m_lCheckVal = Chk->isChecked() ? 1 : 0; });
    // The filter is installed on the whole application, so eventFilter sees key presses for the
    // focused child before the child does.
    qApp->installEventFilter(this);
}

// Keeps the exact twip rectangle and sets the pixel geometry from it: left 345 becomes 23 pixels,
// width 3030 becomes 202.
void frmMsgBoxEx::place(QWidget *w, int left, int top, int width, int height) {
    m_places[w] = QRect(left, top, width, height);
    w->setGeometry(roundEven(double(left) / kTpp), roundEven(double(top) / kTpp),
                   roundEven(double(width) / kTpp), roundEven(double(height) / kTpp));
}

// A widget that was never placed gives an empty rectangle.
QRect frmMsgBoxEx::placeOf(const QWidget *w) const {
    return m_places.value(w);
}

// Measures the widest line, not the whole string, then converts pixels to twips: "ab\ncdef" is as
// wide as "cdef".
int frmMsgBoxEx::tw(const QString &s, const QFont &f) const {
    const QFontMetrics m(f);
    int widest = 0;
    for (const QString &line : s.split(QLatin1Char('\n')))
        widest = qMax(widest, m.horizontalAdvance(line));
    return widest * kTpp;
}

// The height counts lines, so a trailing newline adds a full empty line.
int frmMsgBoxEx::th(const QString &s, const QFont &f) const {
    return int(s.split(QLatin1Char('\n')).size()) * QFontMetrics(f).lineSpacing() * kTpp;
}

// Only the first "&" is looked at, and the key is lowered, so "S" and "s" are the same. A trailing
// "&", or a letter already claimed, registers nothing, and the earlier claimant keeps the key:
// options come before the check box, which comes before the buttons.
bool frmMsgBoxEx::RegisterAccessKey(const QString &text, QWidget *control) {
    const qsizetype amp = text.indexOf(QLatin1Char('&'));
    if (amp < 0 || amp + 1 >= text.size())
        return false;
    const QChar key = text[amp + 1].toLower();
    if (m_accessKeys.contains(key))
        return false;
    m_accessKeys.insert(key, control);
    return true;
}

// Y is the running top in twips, moving down the dialog; W is the widest right edge needed so far.
// Both start at a 300 margin.
void frmMsgBoxEx::BuildLayout() {
    LocalizeForm(this);
    // On versions 6 and up, the message area is white and the bottom row starts 200 twips lower.
    const bool modern = GetOSMajorVersion() >= 6;
    if (modern) {
        QPalette white = picBase->palette();
        white.setColor(QPalette::Window, Qt::white);
        picBase->setPalette(white);
    }
    setWindowTitle(m_strTitle.toDisplayText());
    int W = 300;
    int Y = 300;
    const int X0 = kFrame + 300;
    const QScreen *screen = QGuiApplication::primaryScreen();
    // Half the primary screen's width in twips: at 1920 pixels this is 14400. Without a screen,
    // 1024 pixels is assumed.
    const int halfScreen = (screen ? screen->geometry().width() : 1024) * kTpp / 2;

    // Icon.
    const bool icon = m_MsgIcon != 4;
    for (QLabel *img : imgMsg)
        img->hide();
    int TX = X0;
    if (icon) {
        place(imgMsg[m_MsgIcon], X0, 300, kIcon, kIcon);
        imgMsg[m_MsgIcon]->show();
        W = qMax(W, X0 + kIcon + 200);
        TX = X0 + kIcon + 200;
    }

    // The two messages wrap at the width they need, at most half the screen.
    auto message = [&](QLabel *label, Variant &text, int left) {
        const QString resolved = textOf(text);
        text = Variant(resolved);
        if (resolved.isEmpty()) {
            label->hide();
            label->setEnabled(false);
            return false;
        }
        label->setEnabled(true);
        label->show();
        const int width = qMin(tw(resolved, label->font()) + 30, halfScreen);
        label->setText(resolved);
        const int height = label->heightForWidth(roundEven(double(width) / kTpp)) * kTpp;
        place(label, left, Y, width, height);
        W = qMax(W, left + width + 300);
        Y = roundEven(Y + height + 200.0);
        return true;
    };
    const bool large = message(lblMain, m_strLargeMsg, TX);
    // Under a large message, the small one is indented 200 twips.
    const bool small = message(lblMsg, m_strSmallMsg, TX + (large ? 200 : 0));

    // A short text beside the icon is centred on it.
    if (icon && 300 + kIcon + 200 > Y) {
        Y = roundEven(300 + kIcon + 200.0);
        auto moveDown = [&](QLabel *label, int d) {
            QRect r = m_places[label];
            place(label, r.left(), r.top() + d, r.width(), r.height());
        };
        if (large && small) {
            const QRect l = m_places[lblMain];
            const QRect s = m_places[lblMsg];
            // With two labels, the span from the large label's top to the small label's bottom is
            // centred, and both move together.
            const int d = roundEven((kIcon - (s.top() + s.height() - l.top())) / 2.0);
            moveDown(lblMain, d);
            moveDown(lblMsg, d);
        } else if (large || small) {
            QLabel *label = large ? lblMain : lblMsg;
            moveDown(label, roundEven((kIcon - m_places[label].height()) / 2.0));
        }
    }

    // Options.
    if (m_varOptions.isEmpty()) {
        // A disabled Opt[0] also switches off the button gate in UpdateButtonsEnabled.
        Opt[0]->hide();
        Opt[0]->setEnabled(false);
    } else {
        const VariantArray options = m_varOptions.array();
        // With an icon, the options start at 345 + 480 + 450 = 1275 twips; without one, they start
        // at 450.
        const int left = icon ? X0 + kIcon + 450 : 450;
        for (qint32 i = 0; i <= options.uBound(); ++i) {
            if (i > 0 && i >= Opt.size()) {
                auto *copy = new QRadioButton(picBase);
                Opt.append(copy);
                connect(copy, &QRadioButton::clicked, this, [this, i] {
                    m_lOptValue = i;
                    UpdateButtonsEnabled();
                });
            }
            QRadioButton *opt = Opt[i];
            opt->setEnabled(true);
            opt->show();
            // Qt will not uncheck a checked button in an exclusive group. Turning exclusivity off
            // for the moment clears a choice left from an earlier showing.
            opt->setAutoExclusive(false);
            opt->setChecked(false);
            opt->setAutoExclusive(true);
            const QString caption = textOf(options.get({i}));
            opt->setText(caption);
            RegisterAccessKey(caption, opt);
            const int width = tw(caption, opt->font()) + 300;
            const int height = th(caption, opt->font()) + 15;
            place(opt, left, Y, width, height);
            W = qMax(W, left + width + 300);
            Y = roundEven(Y + height + 150.0);
        }
        Y += 50;
        // A preselection out of range leaves nothing checked, so only the cancel button is
        // enabled.
        if (m_lOptValue >= 0 && m_lOptValue < Opt.size())
            Opt[m_lOptValue]->setChecked(true);
    }

    Y += 100;
    // The message area's width is set again once the final W is known.
    place(picBase, 0, 0, W, Y);
    if (modern)
        Y += 200;

    // Expander and detail.
    const int LX = kFrame + 150;
    int B = 0;
    const QString detail = textOf(m_strExpand);
    m_strExpand = Variant(detail);
    const bool expander = !detail.isEmpty();
    if (expander) {
        m_openCaption = textOf(m_strOpenExpand);
        m_closeCaption = textOf(m_strCloseExpand);
        m_strOpenExpand = Variant(m_openCaption);
        m_strCloseExpand = Variant(m_closeCaption);
        // B is the wider of the two captions, so the left block has room for the link in either
        // state.
        B = qMax(tw(m_openCaption, lblExpand->font()), tw(m_closeCaption, lblExpand->font()));
        lblExpand->setText(m_openCaption);
        place(lblExpand, LX, Y, tw(m_openCaption, lblExpand->font()), th(m_openCaption, lblExpand->font()));
        if (auto hand = GetHandCursor())
            lblExpand->setCursor(*hand);
        lblExpand->show();
        lblExpand->setEnabled(true);
        lblExpanded->setText(detail);
        const int width = tw(detail, lblExpanded->font());
        // The detail text sits at top 0 for now; it moves below the separator once the bottom
        // row's height is known.
        place(lblExpanded, 120, 0, width, th(detail, lblExpanded->font()) + 15);
        W = qMax(W, 120 + width + 150);
        lblExpanded->show();
        lblExpanded->setEnabled(true);
    } else {
        lblExpand->hide();
        lblExpand->setEnabled(false);
        lblExpanded->hide();
        lblExpanded->setEnabled(false);
        m_bExpand = false;
    }

    // Check box.
    const QString check = textOf(m_strCheck);
    m_strCheck = Variant(check);
    const bool checkBox = !check.isEmpty();
    if (checkBox) {
        Chk->setText(check);
        RegisterAccessKey(check, Chk);
        const int width = roundEven(kCheckHeight * 1.5 + tw(check, Chk->font()));
        // With an expander, the check box goes 200 twips below the link instead of on the row's
        // top.
        const int top = expander ? m_places[lblExpand].top() + m_places[lblExpand].height() + 200 : Y;
        place(Chk, LX, top, width, kCheckHeight);
        Chk->show();
        Chk->setEnabled(true);
        Chk->setChecked(m_lCheckVal == 1);
    } else {
        Chk->hide();
        Chk->setEnabled(false);
    }

    // Buttons.
    int S = 0;
    const VariantArray buttons = m_varButtons.array();
    m_tags.clear();
    for (qint32 i = 0; i <= buttons.uBound(); ++i) {
        if (i > 0 && i >= Cmd.size()) {
            auto *copy = new QPushButton(this);
            Cmd.append(copy);
            connect(copy, &QPushButton::clicked, this, [this, i] { clickButton(i); });
        }
        QPushButton *cmd = Cmd[i];
        const Variant element = buttons.get({i});
        m_tags.append(isInteger(element) ? element.toI4() : i);
        const QString caption = textOf(element);
        cmd->setText(caption);
        RegisterAccessKey(caption, cmd);
        // Each button is its caption plus 400 twips, and never less than 1500 twips (100 pixels).
        const int width = qMax(roundEven(tw(caption, cmd->font()) + 400.0), 1500);
        place(cmd, 0, Y, width, kButtonHeight);
        cmd->show();
        if (i == m_lDefault) {
            for (QPushButton *other : Cmd)
                other->setDefault(false);
            cmd->setDefault(true);
        }
        // An index already set in m_lCancel wins. Otherwise the first element whose integer value
        // is 5005 becomes the cancel button.
        if ((isInteger(element) && element.toI4() == 5005 && m_lCancel < 0) || m_lCancel == i)
            m_lCancel = i;
        S = roundEven(S + width + 150.0);
    }
    // Without a cancel button there is no close box; closeEvent also refuses to close.
    if (m_lCancel < 0)
        setWindowFlag(Qt::WindowCloseButtonHint, false);
    UpdateButtonsEnabled();

    // The left block and the width.
    int C = 150;
    const QRect chk = m_places.value(Chk);
    if (expander && checkBox)
        C = roundEven(qMax(B + LX, chk.left() + chk.width()) + 400.0);
    else if (checkBox)
        C = roundEven(chk.left() + chk.width() + 400.0);
    else if (expander)
        C = roundEven(B + LX + 400.0);
    W = qMax(W, C + S);
    m_clientWidth = W;
    place(picBase, 0, 0, W, m_places[picBase].height());

    // Buttons from the right edge leftwards.
    const int last = int(buttons.uBound());
    int left = W - 150 - m_places[Cmd[last]].width();
    place(Cmd[last], left, Y, m_places[Cmd[last]].width(), kButtonHeight);
    for (int i = last - 1; i >= 0; --i) {
        left = left - 150 - m_places[Cmd[i]].width();
        place(Cmd[i], left, Y, m_places[Cmd[i]].width(), kButtonHeight);
    }
    for (int i = 0; i < last; ++i)
        setTabOrder(Cmd[i], Cmd[i + 1]);

    // The separator goes below the lowest of the button row, the link and the check box.
    Y = roundEven(m_places[Cmd[0]].top() + kButtonHeight + 150.0);
    if (expander)
        Y = qMax(Y, m_places[lblExpand].top() + m_places[lblExpand].height() + 150);
    if (checkBox)
        Y = qMax(Y, chk.top() + chk.height() + 150);
    m_lineY = Y;
    // Each line is one pixel (15 twips) high, one directly under the other.
    place(lnExpand[0], 0, Y, W, kTpp);
    place(lnExpand[1], 0, Y + kTpp, W, kTpp);
    if (expander) {
        const QRect d = m_places[lblExpanded];
        place(lblExpanded, 120, Y + 150, d.width(), d.height());
    }
    ResizeForExpand();
}

// Collapsed, the client area ends at the separator; expanded, it ends 150 twips below the detail.
// The link's width is measured again for the swapped caption. The fixed size means the user cannot
// resize the box.
void frmMsgBoxEx::ResizeForExpand() {
    if (m_bExpand) {
        const QRect d = m_places.value(lblExpanded);
        m_clientHeight = d.top() + d.height() + 150;
        lblExpand->setText(m_closeCaption);
    } else {
        m_clientHeight = m_lineY;
        lblExpand->setText(m_openCaption);
    }
    const QRect e = m_places.value(lblExpand);
    place(lblExpand, e.left(), e.top(), tw(lblExpand->text(), lblExpand->font()), e.height());
    setFixedSize(roundEven(double(m_clientWidth) / kTpp), roundEven(double(m_clientHeight) / kTpp));
}

// Gives -1 when no radio button is checked.
int frmMsgBoxEx::GetSelectedOption() const {
    for (int i = 0; i < Opt.size(); ++i) {
        if (Opt[i]->isChecked())
            return i;
    }
    return -1;
}

// While options are shown and none is chosen, only the cancel button can be pressed.
void frmMsgBoxEx::UpdateButtonsEnabled() {
    const bool gate = Opt[0]->isEnabled() && GetSelectedOption() < 0;
    for (int i = 0; i < Cmd.size(); ++i)
        Cmd[i]->setEnabled(!gate || i == m_lCancel);
}

bool frmMsgBoxEx::hasCloseBox() const {
    return windowFlags().testFlag(Qt::WindowCloseButtonHint);
}

void frmMsgBoxEx::clickButton(int index) {
    m_clicked = index;
    // Hiding the dialog ends exec in ShowBox.
    hide();
}

qint32 frmMsgBoxEx::resultOfClick() const {
    // A button whose index is beyond the tags gives its index; with no click at all, the result is
    // 0.
    return m_clicked >= 0 ? m_tags.value(m_clicked, m_clicked) : 0;
}

// m_clicked is reset before exec, so a result from an earlier showing cannot leak into this one.
// With no visible, unminimised owner, the box is centred on the primary screen; otherwise it is
// reparented with its flags kept.
qint32 frmMsgBoxEx::ShowBox(QWidget *frmOwner) {
    BuildLayout();
    if (m_MsgIcon >= 0 && m_MsgIcon <= 3)
        QApplication::beep();
    ChangeMousePointer(0);
    if (!frmOwner || frmOwner->isMinimized() || !frmOwner->isVisible()) {
        if (const QScreen *screen = QGuiApplication::primaryScreen())
            move(screen->geometry().center() - rect().center());
    } else {
        setParent(frmOwner, windowFlags());
    }
    m_clicked = -1;
    exec();
    UnChangeMousePointer();
    return resultOfClick();
}

void frmMsgBoxEx::keyPressEvent(QKeyEvent *event) {
    // The base class still handles Enter for the default button, and Escape, which goes to reject.
    QDialog::keyPressEvent(event);
}

bool frmMsgBoxEx::eventFilter(QObject *watched, QEvent *event) {
    auto *widget = qobject_cast<QWidget *>(watched);
    // The filter sees the whole application's events, so only this dialog and its children are
    // handled.
    const bool mine = widget && (widget == this || isAncestorOf(widget));
    if (mine && event->type() == QEvent::KeyPress) {
        // The window sees every key first: a letter clicks the control that claims it.
        auto *key = static_cast<QKeyEvent *>(event);
        // Only printable ASCII keys are matched. A claimed letter is consumed even when its
        // control is disabled, so the letter never reaches the focused widget.
        if (key->key() >= 0x20 && key->key() < 0x7F) {
            const QChar c = QChar(key->key()).toLower();
            if (QWidget *control = m_accessKeys.value(c)) {
                if (control->isEnabled()) {
                    if (auto *button = qobject_cast<QAbstractButton *>(control))
                        button->click();
                }
                return true;
            }
        }
    }
    if (watched == lblExpand && event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
        m_bExpand = !m_bExpand;
        ResizeForExpand();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void frmMsgBoxEx::closeEvent(QCloseEvent *event) {
    // The close box is the cancel button; without one the box stays.
    event->ignore();
    if (m_lCancel >= 0)
        clickButton(m_lCancel);
}

void frmMsgBoxEx::reject() {
    // Escape cancels only while the cancel button is enabled; otherwise the box stays open.
    if (m_lCancel >= 0 && m_lCancel < Cmd.size() && Cmd[m_lCancel]->isEnabled())
        clickButton(m_lCancel);
}
