#pragma once

#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QSet>
#include <QStringList>
#include <QStyle>
#include <QStyleOption>
#include <QTabBar>
#include <QTextLayout>
#include <QWidget>

// Checks of a window's layout as a person sees it, and pictures of it kept beside the test programs.
namespace window_layout {

// The named controls placed directly on the window or on one of its frames.
inline QList<QWidget *> placedControls(QWidget *window) {
    QList<QWidget *> out;
    for (QWidget *w : window->findChildren<QWidget *>()) {
        const QWidget *parent = w->parentWidget();
        if (w->objectName().isEmpty() || w->objectName().startsWith(QLatin1String("qt_")) || w->isHidden())
            continue;
        if (parent == window || qobject_cast<const QGroupBox *>(parent))
            out.append(w);
    }
    return out;
}

// Each control that leaves its parent's client area, and each pair of siblings that overlap, except
// the pairs named in `allowed` (object names, either order).
inline QStringList layoutFaults(QWidget *window, const QList<QPair<QString, QString>> &allowed = {}) {
    QStringList faults;
    const QList<QWidget *> controls = placedControls(window);
    for (QWidget *w : controls) {
        if (!w->parentWidget()->rect().contains(w->geometry()))
            faults.append(w->objectName() + QStringLiteral(" leaves ") + w->parentWidget()->objectName());
    }
    for (int i = 0; i < controls.size(); ++i) {
        for (int j = i + 1; j < controls.size(); ++j) {
            QWidget *a = controls[i];
            QWidget *b = controls[j];
            if (a->parentWidget() != b->parentWidget() || !a->geometry().intersects(b->geometry()))
                continue;
            const QPair<QString, QString> pair{a->objectName(), b->objectName()};
            const QPair<QString, QString> swapped{b->objectName(), a->objectName()};
            if (!allowed.contains(pair) && !allowed.contains(swapped))
                faults.append(a->objectName() + QStringLiteral(" overlaps ") + b->objectName());
        }
    }
    return faults;
}

// Saves a grab of the widget as "screenshots/<name>.png" beside the test program; the path, or ""
// when it could not be written.
inline QString saveScreenshot(QWidget *widget, const QString &name) {
    const QDir dir(QCoreApplication::applicationDirPath());
    if (!dir.mkpath(QStringLiteral("screenshots")))
        return {};
    const QString path = dir.filePath(QStringLiteral("screenshots/") + name + QStringLiteral(".png"));
    return widget->grab().save(path) ? path : QString();
}

// --- Texts that fit ---------------------------------------------------------------------------------------

namespace detail {

// The style options of a control, read through the control's own (protected) initStyleOption.
template<typename Widget, typename Option>
struct StyleOptionOf : Widget {
    static Option of(const Widget *w) {
        Option opt;
        (w->*(&StyleOptionOf::initStyleOption))(&opt);
        return opt;
    }
};
struct TabOptionOf : QTabBar {
    static QStyleOptionTab of(const QTabBar *bar, int index) {
        QStyleOptionTab opt;
        (bar->*(&TabOptionOf::initStyleOption))(&opt, index);
        return opt;
    }
};

// A control as a failure message names it: its name, or its class in its nearest named ancestor.
inline QString controlName(const QWidget *w, const QWidget *window) {
    if (!w->objectName().isEmpty() && !w->objectName().startsWith(QLatin1String("qt_")))
        return w->objectName();
    QString name = QString::fromLatin1(w->metaObject()->className());
    for (const QWidget *p = w->parentWidget(); p && p != window; p = p->parentWidget()) {
        if (!p->objectName().isEmpty() && !p->objectName().startsWith(QLatin1String("qt_")))
            return name + QStringLiteral(" in ") + p->objectName();
    }
    return name;
}

// The part of a control that its parents up to the window leave showing, in its own coordinates.
inline QRect shownRect(const QWidget *w, const QWidget *window) {
    QRect r = w->rect();
    QPoint offset(0, 0);
    for (const QWidget *c = w; c != window && c->parentWidget(); c = c->parentWidget()) {
        offset += c->pos();
        r &= c->parentWidget()->rect().translated(-offset);
    }
    return r;
}

// The first visible sibling drawn above the control that hides part of `area` (control coordinates).
inline const QWidget *coveringSibling(const QWidget *w, const QRect &area) {
    const QObjectList &siblings = w->parentWidget()->children();
    const QRect inParent = area.translated(w->pos());
    for (qsizetype i = siblings.indexOf(const_cast<QWidget *>(w)) + 1; i < siblings.size(); ++i) {
        auto *s = qobject_cast<QWidget *>(siblings[i]);
        if (s && !s->isWindow() && s->isVisibleTo(w->parentWidget()) && s->geometry().intersects(inParent))
            return s;
    }
    return nullptr;
}

// The text as drawn, without its mnemonic marks.
inline QString drawnText(const QString &text, bool mnemonic) {
    if (!mnemonic)
        return text;
    QString out;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == QLatin1Char('&') && i + 1 < text.size())
            ++i;
        out.append(text[i]);
    }
    return out;
}

// What of a text must be seen, in control coordinates, when it is aligned in `room`: across, from its
// first character to its last one that is not blank; down, the ink of its lines. A wrapped text is
// broken into lines at the room's width, as the control breaks it.
inline QRect textArea(const QFont &font, const QString &text, Qt::Alignment alignment, const QRect &room,
                      bool wrap) {
    const QFontMetrics fm(font);
    QStringList lines;
    if (wrap) {
        QTextLayout layout(text, font);
        QTextOption option(alignment);
        option.setWrapMode(QTextOption::WordWrap);
        layout.setTextOption(option);
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(room.width());
            lines.append(text.mid(line.textStart(), line.textLength()));
        }
        layout.endLayout();
    } else {
        lines = text.split(QLatin1Char('\n'));
    }
    int width = 0;
    int shownWidth = 0;
    for (const QString &line : std::as_const(lines)) {
        width = qMax(width, fm.horizontalAdvance(line));
        QString trimmed = line;
        while (!trimmed.isEmpty() && trimmed.back().isSpace())
            trimmed.chop(1);
        shownWidth = qMax(shownWidth, fm.horizontalAdvance(trimmed));
    }
    const QSize box(width, int(lines.size()) * fm.lineSpacing() - fm.leading());
    const QRect block = QStyle::alignedRect(Qt::LeftToRight, alignment, box, room);
    int top = block.bottom();
    int bottom = block.top();
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QRect ink = fm.tightBoundingRect(lines[i]);
        if (ink.isEmpty())
            continue;
        const int baseline = block.top() + int(i) * fm.lineSpacing() + fm.ascent();
        top = qMin(top, baseline + ink.top());
        bottom = qMax(bottom, baseline + ink.bottom());
    }
    return QRect(QPoint(block.left(), qMin(top, bottom)), QPoint(block.left() + shownWidth - 1, bottom));
}

} // namespace detail

// Each text that a visible control of the window cannot show whole at its font: wider (or, wrapped,
// taller) than the room its control gives it, hidden under a sibling drawn above it, or cut off by a
// parent. Push buttons, labels, check boxes, option buttons, frame captions and tabs are read. The room
// is inside the style's own margins: a button's frame, a check box's indicator and spacing, a label's
// frame, margin and indent. Each fault names the window, the control and the text.
inline QStringList textFaults(QWidget *window) {
    using namespace detail;
    QStringList faults;
    auto fault = [&](const QWidget *w, const QString &text, const QString &what) {
        faults.append(window->objectName() + QLatin1Char('/') + controlName(w, window) +
                      QStringLiteral(" \"") + text + QStringLiteral("\": ") + what);
    };
    // `area` is where the text is drawn, `room` where it may be; both in the control's coordinates.
    auto check = [&](const QWidget *w, const QString &text, const QRect &area, const QRect &room) {
        if (text.trimmed().isEmpty())
            return;
        const QRect visible = shownRect(w, window);
        if (visible.isEmpty())
            return; // wholly hidden by its parents, as a tab row kept out of sight
        if (!room.contains(area))
            fault(w, text,
                  QStringLiteral("needs %1 x %2 px, has %3 x %4")
                      .arg(area.width())
                      .arg(area.height())
                      .arg(room.width())
                      .arg(room.height()));
        else if (!visible.contains(area))
            fault(w, text, QStringLiteral("cut off by its parent"));
        else if (const QWidget *s = coveringSibling(w, area))
            fault(w, text, QStringLiteral("covered by ") + controlName(s, window));
    };
    const auto widgets = window->findChildren<QWidget *>();
    for (QWidget *w : widgets) {
        if (!w->isVisibleTo(window) || w->objectName().startsWith(QLatin1String("qt_")))
            continue;
        QStyle *style = w->style();
        const QFont font = w->font();
        if (auto *button = qobject_cast<QPushButton *>(w)) {
            const QStyleOptionButton opt = StyleOptionOf<QPushButton, QStyleOptionButton>::of(button);
            QRect room = style->subElementRect(QStyle::SE_PushButtonContents, &opt, button);
            if (!button->icon().isNull())
                room.setLeft(room.left() + button->iconSize().width() + 4);
            room.setTop(0);
            room.setBottom(button->height() - 1);
            const QString text = drawnText(button->text(), true);
            check(w, text, textArea(font, text, Qt::AlignCenter, room, false), room);
        } else if (qobject_cast<QCheckBox *>(w) || qobject_cast<QRadioButton *>(w)) {
            auto *box = static_cast<QAbstractButton *>(w);
            const bool radio = qobject_cast<QRadioButton *>(w) != nullptr;
            const QStyleOptionButton opt =
                radio ? StyleOptionOf<QRadioButton, QStyleOptionButton>::of(static_cast<QRadioButton *>(w))
                      : StyleOptionOf<QCheckBox, QStyleOptionButton>::of(static_cast<QCheckBox *>(w));
            QRect room = style->subElementRect(
                radio ? QStyle::SE_RadioButtonContents : QStyle::SE_CheckBoxContents, &opt, box);
            room.setTop(0);
            room.setBottom(box->height() - 1);
            const QString text = drawnText(box->text(), true);
            check(w, text, textArea(font, text, Qt::AlignLeft | Qt::AlignVCenter, room, false), room);
        } else if (auto *label = qobject_cast<QLabel *>(w)) {
            if (label->text().isEmpty() || label->textFormat() == Qt::RichText ||
                (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(label->text())))
                continue;
            QRect room = label->contentsRect().adjusted(label->margin(), label->margin(), -label->margin(),
                                                        -label->margin());
            // An indent of -1 is half an "x" on the aligned side of a framed label.
            const int indent = label->indent() >= 0 ? label->indent()
                               : label->frameWidth() > 0
                                   ? QFontMetrics(font).horizontalAdvance(QLatin1Char('x')) / 2
                                   : 0;
            if (label->alignment() & Qt::AlignLeft)
                room.setLeft(room.left() + indent);
            else if (label->alignment() & Qt::AlignRight)
                room.setRight(room.right() - indent);
            const QString text = drawnText(label->text(), label->buddy() != nullptr);
            check(w, text, textArea(font, text, label->alignment(), room, label->wordWrap()), room);
        } else if (auto *frame = qobject_cast<QGroupBox *>(w)) {
            if (frame->title().isEmpty())
                continue;
            const QStyleOptionGroupBox opt = StyleOptionOf<QGroupBox, QStyleOptionGroupBox>::of(frame);
            const QRect title =
                style->subControlRect(QStyle::CC_GroupBox, &opt, QStyle::SC_GroupBoxLabel, frame);
            const QString text = drawnText(frame->title(), true);
            const QRect area = textArea(font, text, Qt::AlignLeft | Qt::AlignVCenter, title, false);
            check(w, text, area, frame->rect());
            // The frame's own controls are drawn over its caption.
            for (QWidget *inside : frame->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
                if (inside->isVisibleTo(window) && inside->geometry().intersects(area)) {
                    fault(w, text, QStringLiteral("covered by ") + controlName(inside, window));
                    break;
                }
            }
        } else if (auto *bar = qobject_cast<QTabBar *>(w)) {
            // Tabs scrolled out of the bar, wholly or under its arrows, are reached by the arrows.
            QRect shownTabs = bar->rect();
            for (QWidget *arrow : bar->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
                if (!arrow->isVisible())
                    continue;
                if (arrow->x() > bar->width() / 2)
                    shownTabs.setRight(qMin(shownTabs.right(), arrow->x() - 1));
                else
                    shownTabs.setLeft(qMax(shownTabs.left(), arrow->geometry().right() + 1));
            }
            for (int i = 0; i < bar->count(); ++i) {
                const QRect tab = bar->tabRect(i);
                if (!bar->isTabVisible(i) || tab.left() < shownTabs.left() || tab.right() > shownTabs.right())
                    continue;
                const QStyleOptionTab opt = TabOptionOf::of(bar, i);
                const QRect room = style->subElementRect(QStyle::SE_TabBarTabText, &opt, bar);
                const QString text = drawnText(bar->tabText(i), true);
                // The bar shortens a text with "..." where it lacks the room.
                check(w, text, textArea(font, text, Qt::AlignCenter, room, false),
                      opt.text == bar->tabText(i) ? room : QRect());
            }
        }
    }
    return faults;
}

} // namespace window_layout
