/*
 * Turns numbered design texts into the current language's strings, and converts values to and from
 * number text that ignores regional settings. InitLocale loads the string tables into a library
 * shared by the whole file, then picks a language by checking whether each candidate has a text 0.
 * ResStr and LoadResStringEx read 16-text blocks from that library, and ResolveCaption turns a
 * "text#id" caption into a lookup. LocalizeForm walks a window's child widgets and actions,
 * choosing a font and resolving each caption, tool tip, Tag and header through resolveText; one
 * shared set keeps any action from being handled twice. StrToDbl and LStr parse and print numbers,
 * and the pointer functions keep a stack of screen pointers whose calls must come in pairs.
 */
#include "core/modLocale.h"

#include "platform/AppPaths.h"
#include "platform/AutomationError.h"
#include "platform/Services.h"
#include "platform/StringTableLibrary.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAction>
#include <QComboBox>
#include <QDockWidget>
#include <QFontDatabase>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QSet>
#include <QStatusBar>
#include <QTabBar>
#include <QTextEdit>
#include <QToolBar>
#include <QToolButton>
#include <QWidget>
#include <QtDebug>

#include <cmath>

namespace {

// The tables every lookup reads; InitLocale unloads it before each new load.
StringTableLibrary g_library;
// The language ResStr uses; it stays 1033 until InitLocale picks another.
quint16 g_language = 1033;
// Pointers saved by ChangeMousePointer, newest last; UnChangeMousePointer restores and removes
// them in reverse order.
QList<qint16> g_pointerStack;

struct LocaleName {
    const char *name;
    quint16 id;
};

// Locale names to language ids; a full "ll_CC" name is tried before its language part.
constexpr LocaleName kLanguages[] = {
    {"en", 1033},    {"en_US", 1033}, {"en_GB", 2057}, {"ja", 1041},    {"ja_JP", 1041}, {"de", 1031},
    {"de_DE", 1031}, {"fr", 1036},    {"fr_FR", 1036}, {"zh_CN", 2052}, {"zh", 2052},    {"zh_TW", 1028},
    {"ko", 1042},    {"it", 1040},    {"es", 3082},    {"pt_BR", 1046}, {"pt", 2070},    {"ru", 1049},
    {"nl", 1043},    {"sv", 1053},    {"pl", 1045},    {"cs", 1029},    {"C", 1033},     {"POSIX", 1033},
};

// An empty name never counts as available; any other name is matched against the installed
// families ignoring case, so "arial" finds "Arial".
bool fontAvailable(const QString &name) {
    return !name.isEmpty() && QFontDatabase::families().contains(name, Qt::CaseInsensitive);
}

void setFontName(QWidget *w, const QString &name) {
    QFont f = w->font();
    f.setFamily(name);
    w->setFont(f);
}

void setFontName(QAction *a, const QString &name) {
    QFont f = a->font();
    f.setFamily(name);
    a->setFont(f);
}

// Writes back only when ResolveCaption changed the text, so a text without a usable "#id" never
// goes through its setter.
template<typename Get, typename Set>
void resolveText(Get get, Set set) {
    const QString before = get();
    const QString after = ResolveCaption(before);
    if (after != before)
        set(after);
}

// Localises an action at most once per LocalizeForm pass. The same action can be reached through
// toolbars, menus and the window's own action list, and done holds each one already visited.
void localizeAction(QAction *action, const QString &fontName, QSet<QObject *> &done) {
    if (!action || done.contains(action))
        return;
    done.insert(action);
    if (!fontName.isEmpty())
        setFontName(action, fontName);
    // A tool tip left to follow the text is not written, so it keeps following it.
    const bool ownToolTip = action->toolTip() != QString(action->text()).remove(QLatin1Char('&'));
    // ownToolTip is judged from the texts before they are resolved, and an unset tool tip reads as
    // the text with its '&' removed. Such a tool tip is not resolved on its own and keeps
    // following the new text.
    resolveText([&] { return action->text(); }, [&](const QString &t) { action->setText(t); });
    if (ownToolTip)
        resolveText([&] { return action->toolTip(); }, [&](const QString &t) { action->setToolTip(t); });
    // An action without a Tag reads as "", which has no '#', so it is left without one.
    resolveText([&] { return action->property("Tag").toString(); },
                [&](const QString &t) { action->setProperty("Tag", t); });
}

// Resolves the widget's own texts first, then the extra texts its kind carries; the font is set
// whenever a name was chosen.
void localizeWidget(QWidget *w, const QString &fontName, QSet<QObject *> &done) {
    if (!fontName.isEmpty())
        setFontName(w, fontName);
    // A widget whose parent is a status bar is one of its panels; a panel label keeps its text,
    // but its tool tip still resolves.
    const bool statusPanel = qobject_cast<QStatusBar *>(w->parentWidget()) != nullptr;

    // Caption and Text; a status-bar panel keeps its text.
    if (auto *menu = qobject_cast<QMenu *>(w)) {
        // A menu's title is its menu action's text, so it goes through localizeAction and the done
        // set.
        localizeAction(menu->menuAction(), fontName, done);
    } else if (auto *tool = qobject_cast<QToolButton *>(w); tool && tool->defaultAction()) {
        // It shows its action's texts.
    } else if (auto *button = qobject_cast<QAbstractButton *>(w)) {
        // Covers buttons other than tool buttons that show an action; the tool-button branch comes
        // first so those are not rewritten here.
        resolveText([&] { return button->text(); }, [&](const QString &t) { button->setText(t); });
    } else if (auto *label = qobject_cast<QLabel *>(w); label && !statusPanel) {
        resolveText([&] { return label->text(); }, [&](const QString &t) { label->setText(t); });
    } else if (auto *group = qobject_cast<QGroupBox *>(w)) {
        resolveText([&] { return group->title(); }, [&](const QString &t) { group->setTitle(t); });
    } else if (auto *dock = qobject_cast<QDockWidget *>(w)) {
        resolveText([&] { return dock->windowTitle(); }, [&](const QString &t) { dock->setWindowTitle(t); });
    } else if (auto *line = qobject_cast<QLineEdit *>(w);
               line && !qobject_cast<QComboBox *>(w->parentWidget())) {
        // The line edit inside a combo box is skipped, because an editable combo's current text is
        // resolved in its own branch below.
        resolveText([&] { return line->text(); }, [&](const QString &t) { line->setText(t); });
    } else if (auto *combo = qobject_cast<QComboBox *>(w); combo && combo->isEditable()) {
        // A combo that cannot be edited keeps its items and current text untouched.
        resolveText([&] { return combo->currentText(); }, [&](const QString &t) { combo->setEditText(t); });
    } else if (auto *plain = qobject_cast<QPlainTextEdit *>(w)) {
        resolveText([&] { return plain->toPlainText(); }, [&](const QString &t) { plain->setPlainText(t); });
    } else if (auto *rich = qobject_cast<QTextEdit *>(w)) {
        // A resolved text replaces the whole content as plain text, so any formatting is dropped
        // when the caption changes.
        resolveText([&] { return rich->toPlainText(); }, [&](const QString &t) { rich->setPlainText(t); });
    }
    // Every widget, whatever its kind, has its tool tip and Tag resolved.
    resolveText([&] { return w->toolTip(); }, [&](const QString &t) { w->setToolTip(t); });
    resolveText([&] { return w->property("Tag").toString(); },
                [&](const QString &t) { w->setProperty("Tag", t); });

    // Further texts by kind.
    if (auto *tabs = qobject_cast<QTabBar *>(w)) {
        // Each tab's text and tool tip are resolved by index; the lambdas capture i by reference
        // and are called within the same iteration.
        for (int i = 0; i < tabs->count(); ++i) {
            resolveText([&] { return tabs->tabText(i); }, [&](const QString &t) { tabs->setTabText(i, t); });
            resolveText([&] { return tabs->tabToolTip(i); },
                        [&](const QString &t) { tabs->setTabToolTip(i, t); });
        }
    } else if (auto *bar = qobject_cast<QStatusBar *>(w)) {
        // Only direct children count as panels; their texts stay as they are and only their tool
        // tips resolve.
        const auto panels = bar->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly);
        for (QWidget *panel : panels)
            resolveText([&] { return panel->toolTip(); }, [&](const QString &t) { panel->setToolTip(t); });
    } else if (auto *toolbar = qobject_cast<QToolBar *>(w)) {
        const auto actions = toolbar->actions();
        // Toolbar actions, and the entries of any menu they open, are localised here; done stops
        // them from being repeated when the window's own action list is walked later.
        for (QAction *action : actions) {
            localizeAction(action, fontName, done);
            if (QMenu *menu = action->menu()) {
                for (QAction *entry : menu->actions())
                    localizeAction(entry, fontName, done);
            }
        }
    } else if (auto *view = qobject_cast<QAbstractItemView *>(w)) {
        // A view without a model has no headers to resolve; only the horizontal headers of the
        // model's top level are read.
        if (QAbstractItemModel *model = view->model()) {
            const int columns = model->columnCount();
            for (int c = 0; c < columns; ++c) {
                resolveText([&] { return model->headerData(c, Qt::Horizontal).toString(); },
                            [&](const QString &t) { model->setHeaderData(c, Qt::Horizontal, t); });
            }
        }
    }
}

} // namespace

// Returns the library object itself, so whatever is loaded into it is what every lookup reads.
StringTableLibrary &ResLibrary() {
    return g_library;
}

// The first of the three variables that is not empty wins; when none is set, the empty name
// matches nothing and 1033 comes back.
quint16 SystemLanguageId() {
    QString name;
    for (const char *var : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        name = qEnvironmentVariable(var);
        if (!name.isEmpty())
            break;
    }
    // Strips the encoding and the modifier: "pt_PT.UTF-8@euro" becomes "pt_PT", which is not in
    // the table, so its language "pt" is tried next and gives 2070.
    name = name.section(QLatin1Char('.'), 0, 0).section(QLatin1Char('@'), 0, 0);
    const QString language = name.section(QLatin1Char('_'), 0, 0);
    for (const QString &candidate : {name, language}) {
        for (const LocaleName &entry : kLanguages) {
            if (candidate == QLatin1String(entry.name))
                return entry.id;
        }
    }
    return 1033;
}

// Text 0 tells whether a language exists in the tables. g_language is set before each check, so on
// return it holds the language that was found.
void InitLocale(qint16 language, const QString &libraryPath) {
    g_library.unload();
    const QString path = libraryPath.isEmpty() ? AppFile(QStringLiteral("LangRes.txt")) : libraryPath;
    g_library.load(path); // a missing file leaves every lookup empty
    QList<quint16> candidates;
    if (language > 0)
        candidates.append(quint16(language));
    // A given language equal to the system's, or to 1033, is simply checked again.
    candidates.append(SystemLanguageId());
    candidates.append(1033);
    for (quint16 candidate : candidates) {
        g_language = candidate;
        if (!LoadResStringEx(candidate, 0).isEmpty())
            return;
    }
    g_language = 1033;
}

quint16 CurrentLanguage() {
    return g_language;
}

// Ids outside 0 to 65535 give "". Texts are stored in blocks of 16: id 1022 is entry 14 of block
// 64 (1022 / 16 = 63, plus 1), and id 0 is entry 0 of block 1.
QString LoadResStringEx(quint16 language, int id) {
    if (id < 0 || id > 0xFFFF)
        return QString();
    const auto block = g_library.block(language, id / 16 + 1);
    if (!block)
        return QString();
    return block->value(id % 16);
}

QString ResStr(const Variant &id) {
    if (id.vt() == VT_BSTR)
        return id.rawString();
    try {
        return LoadResStringEx(g_language, id.toI4());
    } catch (const AutomationError &) {
        return QString();
    }
}

// Searching resumes after the inserted value, so a value that holds the placeholder cannot loop:
// ReplaceArg("%1%-%1%", 1, "%1%") stops after two replacements and gives "%1%-%1%".
QString ReplaceArg(const QString &text, int n, const QString &value) {
    const QString placeholder = QLatin1Char('%') + QString::number(n) + QLatin1Char('%');
    QString out = text;
    qsizetype from = 0;
    while ((from = out.indexOf(placeholder, from)) >= 0) {
        out.replace(from, placeholder.size(), value);
        from += value.size();
    }
    return out;
}

// Arguments are numbered from 1 in their order, so the first fills every "%1%"; a placeholder with
// no matching argument stays in the text.
QString ResStrFormat(const Variant &id, const QList<Variant> &args) {
    QString text = ResStr(id);
    int n = 1;
    for (const Variant &arg : args)
        text = ReplaceArg(text, n++, arg.toDisplayText());
    return text;
}

QString ResStrFormat(const Variant &id, std::initializer_list<Variant> args) {
    return ResStrFormat(id, QList<Variant>(args));
}

// Only the last '#' counts, so "A#B#12" looks up 12. A number that parses but has no text gives
// "", which empties the caption instead of keeping its design text.
QString ResolveCaption(const QString &text) {
    const qsizetype hash = text.lastIndexOf(QLatin1Char('#'));
    if (hash < 0)
        return text;
    const auto number = parseAutomationNumber(text.mid(hash + 1), QLatin1Char('.'));
    if (!number)
        return text;
    return ResStr(Variant(*number));
}

void LocalizeForm(QWidget *window, const Variant &font) {
    if (!window)
        return;
    try {
        // The character set has no meaning for Qt fonts; it is read as the tables give it.
        const QString fontArg = font.vt() == VT_BSTR ? font.rawString() : QStringLiteral("x");
        QString fontName;
        if (!font.isEmpty() && !fontArg.isEmpty())
            fontName = ResStr(font);
        else
            fontName = ResStr(Variant(qint32(GetOSMajorVersion() >= 6 ? 2 : 1)));

        // The window named "frmMDI" never gets its own font set, but the chosen name still goes
        // unchecked to all its children. Any other window falls back to text 3, then text 4, when
        // the font is not installed, and a name that is still empty leaves its font alone.
        if (window->objectName() != QLatin1String("frmMDI")) {
            if (!fontAvailable(fontName)) {
                fontName = ResStr(Variant(qint32(3)));
                if (!fontAvailable(fontName))
                    fontName = ResStr(Variant(qint32(4)));
            }
            if (!fontName.isEmpty())
                setFontName(window, fontName);
        }

        // The title comes first, then every descendant widget, then every descendant action;
        // actions reached through menus and toolbars are already in done by then.
        window->setWindowTitle(ResolveCaption(window->windowTitle()));

        QSet<QObject *> done;
        const auto widgets = window->findChildren<QWidget *>();
        for (QWidget *w : widgets)
            localizeWidget(w, fontName, done);
        const auto actions = window->findChildren<QAction *>();
        for (QAction *action : actions)
            localizeAction(action, fontName, done);
    } catch (...) {
        // Localisation never stops a window from loading.
    }
}

// Spaces, tabs and line feeds are dropped before parsing, so "1 000" reads as 1000. "&H" and "&O"
// select hexadecimal and octal; any other character after "&" gives 0.
double StrToDbl(const Variant &value) {
    QString text = value.toBstr();
    text.remove(QLatin1Char(' ')).remove(QLatin1Char('\t')).remove(QLatin1Char('\n'));
    if (text.size() >= 2 && text[0] == QLatin1Char('&')) {
        const QChar kind = text[1].toUpper();
        const int base = kind == QLatin1Char('H') ? 16 : kind == QLatin1Char('O') ? 8 : 0;
        if (base == 0)
            return 0;
        qsizetype i = 2;
        quint64 v = 0;
        int digits = 0;
        while (i < text.size()) {
            const int d = QString(text[i]).toInt(nullptr, base);
            bool ok = false;
            QString(text[i]).toInt(&ok, base);
            // Reading stops at the first character that is not a digit of the base, so "&H1G"
            // gives 1.
            if (!ok)
                break;
            v = v * quint64(base) + quint64(d);
            ++digits;
            ++i;
            // A value that passes 32 bits raises an overflow at once, and the digits after it are
            // not read.
            if (v > 0xFFFFFFFFULL)
                throw AutomationError(ErrNo::Overflow);
        }
        // Short hexadecimal and octal numbers are 16-bit, longer ones 32-bit, both signed.
        if (v <= 0xFFFF && (base == 16 ? digits <= 4 : v <= 0177777))
            return double(qint16(quint16(v)));
        // "&HFFFF" has 4 digits and gives -1, while "&H0FFFF" has 5 and gives 65535; "&O177777"
        // fits in 16 bits and gives -1, and "&HFFFFFFFF" gives -1 as a 32-bit value.
        return double(qint32(quint32(v)));
    }
    // The decimal form is an optional sign, digits, an optional fraction and an optional exponent
    // marked E or D; the rest of the text is ignored, so "12.5kg" gives 12.5 and "1D3" gives 1000.
    qsizetype i = 0;
    QString norm;
    if (i < text.size() && (text[i] == QLatin1Char('+') || text[i] == QLatin1Char('-')))
        norm += text[i++];
    while (i < text.size() && text[i].isDigit())
        norm += text[i++];
    if (i < text.size() && text[i] == QLatin1Char('.')) {
        norm += text[i++];
        while (i < text.size() && text[i].isDigit())
            norm += text[i++];
    }
    if (i < text.size() && (text[i].toUpper() == QLatin1Char('E') || text[i].toUpper() == QLatin1Char('D'))) {
        QString exp = QStringLiteral("e");
        qsizetype j = i + 1;
        if (j < text.size() && (text[j] == QLatin1Char('+') || text[j] == QLatin1Char('-')))
            exp += text[j++];
        bool digits = false;
        while (j < text.size() && text[j].isDigit()) {
            exp += text[j++];
            digits = true;
        }
        // An exponent letter with no digits after it is dropped, so "2E" reads as 2.
        if (digits)
            norm += exp;
    }
    bool ok = false;
    const double d = norm.toDouble(&ok);
    if (!ok) {
        // No digits at all reads as 0; digits beyond a double's range are an overflow.
        bool anyDigit = false;
        for (QChar c : norm)
            anyDigit = anyDigit || c.isDigit();
        if (anyDigit)
            throw AutomationError(ErrNo::Overflow);
        return 0;
    }
    // Overflow is raised whether the conversion reports a failure or returns an infinity: "1E999"
    // raises, while "abc" and "-" give 0.
    if (std::isinf(d))
        throw AutomationError(ErrNo::Overflow);
    return d;
}

QString LStr(const Variant &value) {
    if (value.vt() == VT_BSTR)
        return value.rawString();
    try {
        switch (value.vt()) {
        case VT_EMPTY:
            // An empty value prints as "0".
            return QStringLiteral("0");
        case VT_R4:
        case VT_R8:
        case VT_CY: {
            const double d = value.toR8();
            // Single-precision values get seven significant digits, the rest fifteen. The exponent
            // letter is upper-cased and the leading zero is dropped, so 0.5 gives ".5", -0.25
            // gives "-.25" and 1e20 gives "1E+20".
            QString s = QString::number(d, 'g', value.vt() == VT_R4 ? 7 : 15);
            s.replace(QLatin1Char('e'), QLatin1Char('E'));
            if (s.startsWith(QLatin1String("0.")))
                s.remove(0, 1);
            else if (s.startsWith(QLatin1String("-0.")))
                s.remove(1, 1);
            return s;
        }
        case VT_NULL:
        case VT_DISPATCH:
            throw AutomationError(ErrNo::TypeMismatch);
        default:
            if (value.isArray())
                throw AutomationError(ErrNo::TypeMismatch);
            return value.toBstr();
        }
    } catch (const AutomationError &) {
        qDebug() << "Error in modLocale.LStr";
        return value.toBstr(); // Null and objects raise here to the caller
    }
}

qint32 GetOSMajorVersion() {
    return 10;
}

std::optional<QCursor> GetHandCursor() {
    return QCursor(Qt::PointingHandCursor);
}

// Saves the pointer in effect before setting the new one; each call needs a matching
// UnChangeMousePointer.
void ChangeMousePointer(qint16 pointer) {
    g_pointerStack.append(qint16(ScreenPointer::current()));
    ScreenPointer::set(pointer);
}

// Restores the most recently saved pointer and returns how many saves remain, 0 when the stack is
// now empty. A call with nothing saved only logs and also returns 0.
qint16 UnChangeMousePointer() {
    if (g_pointerStack.isEmpty()) {
        qDebug() << "Error in UnChangeMousePointer";
        return 0;
    }
    ScreenPointer::set(g_pointerStack.takeLast());
    return qint16(g_pointerStack.size());
}
