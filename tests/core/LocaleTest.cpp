/*
 * Exercises the locale module: picking a language from an explicit id, from LC_ALL or from
 * English; loading that language's texts from a table file; looking texts up by number or by
 * "caption#id"; filling %n% placeholders; localising the design texts and font of a whole form;
 * reading and printing numbers apart from regional settings; and a mouse-pointer stack. The Locale
 * fixture writes each table to a temporary LangRes.txt. TearDown clears LC_ALL and re-initialises
 * from a file that does not exist, so no language or texts carry over into the next test.
 */
#include "core/modLocale.h"
#include "platform/AutomationError.h"
#include "platform/Services.h"

#include <QAction>
#include <QDialog>
#include <QFile>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QStatusBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace {

// Shared by every test below, so each test starts from the state TearDown leaves behind.
class Locale : public ::testing::Test {
protected:
    QTemporaryDir dir;
    // Writes a table file whose sections open with "[language id]" and hold "id<TAB>text" lines.
    // Truncate makes each call replace the whole file, and the returned path is what InitLocale
    // reads.
    QString tables(const QByteArray &content) {
        const QString path = dir.filePath(QStringLiteral("LangRes.txt"));
        QFile f(path);
        f.open(QIODevice::WriteOnly | QIODevice::Truncate);
        f.write(content);
        return path;
    }
    void TearDown() override {
        qunsetenv("LC_ALL");
        InitLocale(0, dir.filePath(QStringLiteral("none.txt")));
    }
};

// Japanese is taken from LC_ALL because its section has a text 0. An explicit 1033 then wins over
// the environment. German falls back to English because its section has no text 0.
TEST_F(Locale, ChoosesTheGivenThenTheSystemsThenEnglish) {
    const QString path =
        tables("[1033]\n0\tEnglish\n1022\tFile\n[1041]\n0\tJapanese\n1022\tFairu\n[1031]\n1022\tno marker\n");
    qputenv("LC_ALL", "ja_JP.UTF-8");
    InitLocale(0, path);
    EXPECT_EQ(CurrentLanguage(), 1041);
    EXPECT_EQ(ResStr(Variant(qint32(1022))), QStringLiteral("Fairu"));
    InitLocale(1033, path); // the "lang=en" switch
    EXPECT_EQ(CurrentLanguage(), 1033);
    qputenv("LC_ALL", "de_DE.UTF-8"); // German has tables but no text 0
    InitLocale(0, path);
    EXPECT_EQ(CurrentLanguage(), 1033);
    // Without a table file, the language still resolves to 1033, but no texts load, so 1022 now
    // reads empty.
    InitLocale(0, dir.filePath(QStringLiteral("missing.txt")));
    EXPECT_EQ(CurrentLanguage(), 1033);
    EXPECT_EQ(ResStr(Variant(qint32(1022))), QString());
}

// Only the language part of the name counts: the country, the encoding and an "@" modifier do not
// change it, so de_AT gives German. "C" and an unknown language both give 1033.
TEST_F(Locale, SystemLanguageComesFromTheEnvironment) {
    const struct {
        const char *name;
        quint16 id;
    } cases[] = {{"ja_JP.UTF-8", 1041}, {"de_AT", 1031}, {"zh_CN.GB2312", 2052},
                 {"C", 1033},           {"xx_YY", 1033}, {"fr_FR@euro", 1036}};
    for (const auto &c : cases) {
        qputenv("LC_ALL", c.name);
        EXPECT_EQ(SystemLanguageId(), c.id) << c.name;
    }
}

// A text value is returned as it stands, even when it holds digits. Numeric values of any width, a
// double included, are taken as ids. An id with no text, 70000, -1 or a null value each yield an
// empty string rather than an error.
TEST_F(Locale, ResStrTakesIdsAndPassesTextsThrough) {
    InitLocale(1033, tables("[1033]\n0\tEnglish\n31\tthirty-one\n32\tthirty-two\n1022\tFile\n"));
    EXPECT_EQ(ResStr(Variant("abc")), QStringLiteral("abc"));
    EXPECT_EQ(ResStr(Variant("1022")), QStringLiteral("1022"));
    EXPECT_EQ(ResStr(Variant(qint16(1022))), QStringLiteral("File"));
    EXPECT_EQ(ResStr(Variant(31.0)), QStringLiteral("thirty-one"));
    EXPECT_EQ(ResStr(Variant(qint32(32))), QStringLiteral("thirty-two"));
    EXPECT_EQ(ResStr(Variant(qint32(33))), QString());
    EXPECT_EQ(ResStr(Variant(qint32(70000))), QString());
    EXPECT_EQ(ResStr(Variant(qint32(-1))), QString());
    EXPECT_EQ(ResStr(Variant::null()), QString());
    EXPECT_EQ(LoadResStringEx(1033, 31), QStringLiteral("thirty-one"));
}

// Arguments replace the whole string in turn. In the second case, the first argument turns "%1% of
// %2%" into "%2% of %2%", and the second argument then makes it "7 of 7". A repeated placeholder
// is replaced every time it appears, one with no argument (%3%) stays as written, and a null
// argument throws.
TEST_F(Locale, ResStrFormatFillsPlaceholdersLeftToRight) {
    InitLocale(1033, tables("[1033]\n0\tEnglish\n7\t%1% of %2%\n8\t%1%%1% and %3%\n"));
    EXPECT_EQ(ResStrFormat(Variant(qint32(7)), {Variant(qint32(3)), Variant(qint32(7))}),
              QStringLiteral("3 of 7"));
    EXPECT_EQ(ResStrFormat(Variant(qint32(7)), {Variant("%2%"), Variant(qint32(7))}),
              QStringLiteral("7 of 7"));
    EXPECT_EQ(ResStrFormat(Variant(qint32(7)), {Variant("%1%"), Variant(qint32(7))}),
              QStringLiteral("%1% of 7"));
    EXPECT_EQ(ResStrFormat(Variant(qint32(8)), {Variant(1.5)}), QStringLiteral("1.51.5 and %3%"));
    EXPECT_THROW(ResStrFormat(Variant(qint32(7)), {Variant::null()}), AutomationError);
}

// Only the text after the last "#" is read as an id, with blanks trimmed and 11.6 rounded to 12.
// An empty or non-numeric tail, or no "#" at all, leaves the caption as it is. A numeric id that
// has no text resolves to an empty string.
TEST_F(Locale, ResolveCaptionReadsTheIdAfterTheLastHash) {
    InitLocale(1033, tables("[1033]\n0\tEnglish\n12\ttwelve\n1030\t&Edit\n"));
    const struct {
        const char *caption;
        const char *resolved;
    } cases[] = {{"&Edit#1030", "&Edit"},  {"A#B#12", "twelve"},    {"Cap#", "Cap#"},
                 {"Item#x", "Item#x"},     {"No id", "No id"},      {"Missing#999", ""},
                 {"Blank# 12 ", "twelve"}, {"Round#11.6", "twelve"}};
    for (const auto &c : cases)
        EXPECT_EQ(ResolveCaption(QString::fromLatin1(c.caption)), QString::fromLatin1(c.resolved))
            << c.caption;
}

// Text 2 holds the face that LocalizeForm gives the form's widgets; the last check reads it back
// on the button.
TEST_F(Locale, LocalizeFormResolvesEveryDesignText) {
    InitLocale(1033,
               tables("[1033]\n0\tEnglish\n2\tDejaVu Sans\n"
                      "100\tWindow\n101\tButton\n102\tTip\n103\tLabel\n104\tTab one\n105\tMenu\n106\tItem\n"
                      "107\tTool\n108\tTool tip\n109\tDrop entry\n110\tPanel tip\n111\tColumn\n112\tTag\n"));
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("W#100"));
    auto *central = new QWidget(&window);
    window.setCentralWidget(central);
    auto *button = new QPushButton(QStringLiteral("B#101"), central);
    button->setToolTip(QStringLiteral("T#102"));
    // A "Tag" dynamic property holding a design text is resolved as well.
    button->setProperty("Tag", QStringLiteral("t#112"));
    auto *label = new QLabel(QStringLiteral("L#103"), central);
    auto *tabs = new QTabWidget(central);
    tabs->addTab(new QWidget, QStringLiteral("One#104"));
    QMenu *menu = window.menuBar()->addMenu(QStringLiteral("M#105"));
    QAction *item = menu->addAction(QStringLiteral("I#106"));
    QToolBar *toolbar = window.addToolBar(QStringLiteral("bar"));
    QAction *tool = toolbar->addAction(QStringLiteral("Tool#107"));
    tool->setToolTip(QStringLiteral("Tip#108"));
    auto *dropMenu = new QMenu(&window);
    QAction *entry = dropMenu->addAction(QStringLiteral("Entry#109"));
    tool->setMenu(dropMenu);
    // The status panel's caption carries a valid id, yet only its tooltip is resolved.
    auto *panel = new QLabel(QStringLiteral("panel text#104"));
    panel->setToolTip(QStringLiteral("P#110"));
    window.statusBar()->addWidget(panel);
    auto *tree = new QTreeWidget(central);
    tree->setHeaderLabels({QStringLiteral("C#111")});
    auto *plain = new QLabel(QStringLiteral("Item #3 of the list"), central);

    LocalizeForm(&window);

    EXPECT_EQ(window.windowTitle(), QStringLiteral("Window"));
    EXPECT_EQ(button->text(), QStringLiteral("Button"));
    EXPECT_EQ(button->toolTip(), QStringLiteral("Tip"));
    EXPECT_EQ(button->property("Tag").toString(), QStringLiteral("Tag"));
    EXPECT_EQ(label->text(), QStringLiteral("Label"));
    EXPECT_EQ(tabs->tabText(0), QStringLiteral("Tab one"));
    EXPECT_EQ(menu->title(), QStringLiteral("Menu"));
    EXPECT_EQ(item->text(), QStringLiteral("Item"));
    EXPECT_EQ(tool->text(), QStringLiteral("Tool"));
    EXPECT_EQ(tool->toolTip(), QStringLiteral("Tool tip"));
    EXPECT_EQ(entry->text(), QStringLiteral("Drop entry"));
    EXPECT_EQ(panel->text(), QStringLiteral("panel text#104")); // a status panel keeps its text
    EXPECT_EQ(panel->toolTip(), QStringLiteral("Panel tip"));
    EXPECT_EQ(tree->headerItem()->text(0), QStringLiteral("Column"));
    // What follows the "#" is no number, so the text is no design text.
    EXPECT_EQ(plain->text(), QStringLiteral("Item #3 of the list"));
    EXPECT_EQ(button->font().family(), QStringLiteral("DejaVu Sans"));
}

// The faces at ids 2 and 3 are not installed, so the dialog gets the one at 4. A main window named
// frmMDI is left with the font it had.
TEST_F(Locale, TheFrameKeepsItsOwnFontAndAMissingFontFallsBack) {
    InitLocale(1033, tables("[1033]\n0\tEnglish\n2\tNo Such Font Family\n3\tAlso Missing\n4\tDejaVu Sans\n"));
    QDialog dialog;
    LocalizeForm(&dialog);
    EXPECT_EQ(dialog.font().family(), QStringLiteral("DejaVu Sans"));
    QMainWindow frame;
    frame.setObjectName(QStringLiteral("frmMDI"));
    const QString before = frame.font().family();
    LocalizeForm(&frame);
    EXPECT_EQ(frame.font().family(), before);
}

// Reading stops at the first character that cannot continue a number. A comma ends it, blanks
// between digits are skipped, &H and &O read hex and octal with &HFFFF giving -1, and D marks an
// exponent like E. A bad start such as "--3" gives 0, while a null value or a value that overflows
// throws.
TEST_F(Locale, StrToDblReadsTheLeadingNumber) {
    const struct {
        Variant value;
        double expected;
    } cases[] = {
        {Variant("1,5"), 1},     {Variant(" -3.5e2x"), -350}, {Variant("1 000.5"), 1000.5},
        {Variant(""), 0},        {Variant("abc"), 0},         {Variant("&HFF"), 255},
        {Variant("&HFFFF"), -1}, {Variant("&O17"), 15},       {Variant("2D3"), 2000},
        {Variant("+.5"), 0.5},   {Variant("1e"), 1},          {Variant(qint32(42)), 42},
        {Variant(2.25), 2.25},   {Variant("\t7\n"), 7},       {Variant("--3"), 0},
    };
    for (const auto &c : cases)
        EXPECT_DOUBLE_EQ(StrToDbl(c.value), c.expected) << c.value.toDisplayText().toStdString();
    EXPECT_THROW(StrToDbl(Variant::null()), AutomationError);
    EXPECT_THROW(StrToDbl(Variant("1e999")), AutomationError);
}

// Output uses a point whatever the regional setting, with no leading zero (".5") and 15
// significant digits for 1/3. A text value passes through untouched. The setting is put back to
// "." before the throw check so that later tests see the default.
TEST_F(Locale, LStrUsesAPointWhateverTheRegionalSettings) {
    RegionalSettings::setDecimalPoint(QLatin1Char(','));
    EXPECT_EQ(LStr(Variant(0.5)), QStringLiteral(".5"));
    EXPECT_EQ(LStr(Variant(-0.5)), QStringLiteral("-.5"));
    EXPECT_EQ(LStr(Variant(1234.25)), QStringLiteral("1234.25"));
    EXPECT_EQ(LStr(Variant(1.0 / 3.0)), QStringLiteral(".333333333333333"));
    EXPECT_EQ(LStr(Variant(qint32(-7))), QStringLiteral("-7"));
    EXPECT_EQ(LStr(Variant("1,5")), QStringLiteral("1,5"));
    RegionalSettings::setDecimalPoint(QLatin1Char('.'));
    EXPECT_THROW(LStr(Variant::null()), AutomationError);
}

// The return value is the number of entries left on the stack: two pushes, then pops that return 1
// and 0. Each pop brings back the pointer that was current before the matching push.
TEST_F(Locale, TheMousePointerStackRestoresInOrder) {
    EXPECT_EQ(UnChangeMousePointer(), 0); // an empty stack changes nothing
    EXPECT_EQ(ScreenPointer::current(), 0);
    ChangeMousePointer(11);
    ChangeMousePointer(0);
    EXPECT_EQ(ScreenPointer::current(), 0);
    EXPECT_EQ(UnChangeMousePointer(), 1);
    EXPECT_EQ(ScreenPointer::current(), 11);
    EXPECT_EQ(UnChangeMousePointer(), 0);
    EXPECT_EQ(ScreenPointer::current(), 0);
}

// The reported OS major version is fixed at 10, and the hand cursor maps to Qt's pointing-hand
// shape.
TEST_F(Locale, SmallServices) {
    EXPECT_EQ(GetOSMajorVersion(), 10);
    ASSERT_TRUE(GetHandCursor().has_value());
    EXPECT_EQ(GetHandCursor()->shape(), Qt::PointingHandCursor);
}

} // namespace
