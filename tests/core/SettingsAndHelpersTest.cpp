/*
 * Tests the settings file reader and writer and the shared helpers declared in modMain. The
 * Settings fixture writes an INI text into a temporary folder and reloads it into the global
 * g_Settings after resetting that global to its defaults. The Helpers fixture resets module state
 * and installs a fresh global script generator and log before each test, then resets again
 * afterwards. Fake dialog, message box and clipboard services record requests instead of showing
 * UI, and one test drives a real QFileDialog from a zero-delay timer.
 */
#include "core/modMain.h"
#include "core/modSettings.h"
#include "platform/AutomationError.h"
#include "tests/support/FakeServices.h"

#include <QApplication>
#include <QBuffer>
#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QtEndian>

#include <gtest/gtest.h>

namespace {

// --- Settings file -----------------------------------------------------------------------------------

class Settings : public ::testing::Test {
protected:
    QTemporaryDir dir;
    // Each test reads and writes this same name inside its own temporary folder, so no test sees
    // another test's file.
    QString path() const { return dir.filePath(QStringLiteral("Grayloom.ini")); }
    // Truncate throws away earlier content, so each loop case within a test starts from its own
    // text alone.
    void write(const QByteArray &content) {
        QFile f(path());
        f.open(QIODevice::WriteOnly | QIODevice::Truncate);
        f.write(content);
    }
    // g_Settings is reset and InitSettings runs before LoadSettings. A key the file lacks or
    // cannot parse therefore keeps its default instead of a value left over from an earlier case.
    void load() {
        g_Settings = SettingsRec();
        InitSettings();
        LoadSettings(path());
    }
};

TEST_F(Settings, NoFileGivesTheDefaults) {
    load();
    EXPECT_EQ(g_Settings.ZT8IPAddress, QStringLiteral("192.168.0.1"));
    EXPECT_TRUE(g_Settings.Local);
    EXPECT_EQ(g_Settings.Database, 0);
    EXPECT_EQ(g_Settings.DatabasePath, QString());
    EXPECT_EQ(g_Settings.Thick, 1);
}

struct ValueCase {
    const char *file;
    bool local;
    qint32 database;
    qint32 thick;
    const char *address;
};

// Local reads 0 and FALSE as false, keeps true for any other text, and keeps its default when
// empty. An unparsable Thick gives 0, not the default 1, while an unparsable Database stays 0.
// thick=99999999999 under [DRAW] also gives 0, which shows that names match regardless of case and
// an overflowing number reads as 0.
TEST_F(Settings, EachKeyFallsBackOnItsOwn) {
    const ValueCase cases[] = {
        {"[Connect]\nLocal=0\n", false, 0, 1, "192.168.0.1"},
        {"[Connect]\nLocal=FALSE\n", false, 0, 1, "192.168.0.1"},
        {"[Connect]\nLocal=yes\n", true, 0, 1, "192.168.0.1"},
        {"[Connect]\nLocal=\nZT8IPAddress=\n", true, 0, 1, "192.168.0.1"},
        {"[Draw]\nThick=wide\n", true, 0, 0, "192.168.0.1"},
        {"[Connect]\nDatabase=x\n[Draw]\nThick=3\n", true, 0, 3, "192.168.0.1"},
        {"[Connect]\nDatabase=1\nZT8IPAddress=10.1.2.3\n", true, 1, 1, "10.1.2.3"},
        {"[connect]\nlocal=-1\n[DRAW]\nthick=99999999999\n", true, 0, 0, "192.168.0.1"},
        {"garbage without sections\n=\n[\n", true, 0, 1, "192.168.0.1"},
    };
    for (const ValueCase &c : cases) {
        SCOPED_TRACE(c.file);
        write(c.file);
        load();
        EXPECT_EQ(g_Settings.Local, c.local);
        EXPECT_EQ(g_Settings.Database, c.database);
        EXPECT_EQ(g_Settings.Thick, c.thick);
        EXPECT_EQ(g_Settings.ZT8IPAddress, QString::fromLatin1(c.address));
    }
}

// A 300-character DatabasePath is read back as its first 254 characters.
TEST_F(Settings, ALongValueIsReadAsItsFirst254Characters) {
    write("[Connect]\nDatabasePath=" + QByteArray(300, 'p') + "\n");
    load();
    EXPECT_EQ(g_Settings.DatabasePath, QString(254, QLatin1Char('p')));
}

// The braced fields fill, in order, the address, Local, Database, DatabasePath and Thick.
// SaveSettings writes both sections with every key in a fixed order, Local as False and the path
// in UTF-8. It returns false when the target folder does not exist.
TEST_F(Settings, SavingWritesEveryKeyAndReadsBackTheSame) {
    g_Settings = SettingsRec{QStringLiteral("10.0.0.7"), false, 1,
                             QString::fromUtf8("/data/\xc3\xa9t\xc3\xa9.mdb"), 4};
    EXPECT_TRUE(SaveSettings(path()));
    QFile f(path());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(f.readAll()),
              QString::fromUtf8("[Connect]\nZT8IPAddress=10.0.0.7\nLocal=False\nDatabase=1\n"
                                "DatabasePath=/data/\xc3\xa9t\xc3\xa9.mdb\n[Draw]\nThick=4\n"));
    load();
    EXPECT_EQ(g_Settings.ZT8IPAddress, QStringLiteral("10.0.0.7"));
    EXPECT_FALSE(g_Settings.Local);
    EXPECT_EQ(g_Settings.Database, 1);
    EXPECT_EQ(g_Settings.Thick, 4);
    EXPECT_FALSE(SaveSettings(QStringLiteral("/nonexistent/dir/Grayloom.ini")));
}

// --- Shared helpers ----------------------------------------------------------------------------------

class Helpers : public ::testing::Test {
protected:
    // ResetModuleState clears globals left by other tests. The generator and log are then new
    // instances, so recording starts stopped and numbering starts fresh.
    Helpers() {
        ResetModuleState();
        g_oScriptGen = std::make_unique<clsScriptGen>();
        g_oLogMsg = std::make_unique<clsLogMsg>();
    }
    ~Helpers() override { ResetModuleState(); }
};

// Stands in for the script viewer and records every text the helpers push to it. scriptChanged
// appends the generator's current text, so a change notice shows up as an entry too.
class ViewerSpy : public ScriptViewerLink {
public:
    bool visible = true;
    QStringList texts;
    bool isViewerVisible() const override { return visible; }
    void setViewerText(const QString &text) override { texts.append(text); }
    void scriptChanged() override { texts.append(g_oScriptGen->ScriptText()); }
};

// RecordScript marks g_bScriptModified and notifies the viewer only when WriteScript accepted the
// item. It notifies only while the viewer reports itself visible. ClearScript pushes the empty Sub
// Main frame.
TEST_F(Helpers, RecordScriptWritesRefreshesTheViewerAndMarksTheScript) {
    ViewerSpy viewer;
    SetScriptViewerLink(&viewer);
    RecordScript(QStringLiteral("a"), 6, QString(), QString(), true); // not recording yet
    EXPECT_FALSE(g_bScriptModified);
    EXPECT_TRUE(viewer.texts.isEmpty());
    g_oScriptGen->RecStart();
    RecordScript(QStringLiteral("a"), 6, QString(), QString(), true);
    EXPECT_TRUE(g_bScriptModified);
    EXPECT_EQ(viewer.texts.value(0), g_oScriptGen->ScriptText());
    g_oScriptGen->RecPause();
    g_bScriptModified = false;
    RecordScript(QStringLiteral("b"), 6, QString(), QString(), true);
    EXPECT_FALSE(g_bScriptModified);
    EXPECT_EQ(viewer.texts.size(), 1);
    g_oScriptGen->RecStart();
    viewer.visible = false;
    RecordScript(QStringLiteral("c"), 6, QString(), QString(), true);
    EXPECT_EQ(viewer.texts.size(), 1);
    // Clearing keeps the exit question's mark.
    viewer.visible = true;
    ClearScript();
    EXPECT_TRUE(g_bScriptModified);
    EXPECT_EQ(viewer.texts.last(), QStringLiteral("Sub Main\r\n\r\nEnd Sub\r\n"));
}

// The combo lists 22 entries and starts on index 10, BSTR. Indexes 0 to 20 map to the numbers in
// expected; index 21, the last entry, and any index outside the list map to -1.
TEST_F(Helpers, ValueTypeListMapsIndexesToTypeNumbers) {
    QComboBox combo;
    FillValueTypeCombo(&combo);
    EXPECT_EQ(combo.count(), 22);
    EXPECT_EQ(combo.currentIndex(), 10);
    EXPECT_EQ(combo.currentText(), QStringLiteral("BSTR"));
    EXPECT_EQ(combo.itemText(21), QStringLiteral("(Unkown)"));
    const qint32 expected[] = {0,    1,    11,   17,   2,    3,    4,    5,    6,    7,   8,
                               8203, 8209, 8194, 8195, 8196, 8197, 8198, 8199, 8200, 8204};
    for (qint16 i = 0; i < 21; ++i)
        EXPECT_EQ(ComboIndexToVarType(i), expected[i]) << i;
    EXPECT_EQ(ComboIndexToVarType(21), -1);
    EXPECT_EQ(ComboIndexToVarType(22), -1);
    EXPECT_EQ(ComboIndexToVarType(-1), -1);
}

// TextToVariant builds a value of the type that a combo index names. For example, 5 maps to 3 and
// gives a 32-bit integer, 14 gives a VT_I4 array from comma-separated numbers, and 0 and 1 give
// Empty and Null whatever the text. Index 21 gives Empty and logs "Unknown Type" to the pane, and
// a text that does not parse throws.
TEST_F(Helpers, TextToVariantBuildsTheValueTypeText) {
    QPlainTextEdit pane;
    g_oLogMsg->OutputTextBox(&pane);
    EXPECT_TRUE(TextToVariant(QStringLiteral("12"), 5) == Variant(qint32(12)));
    EXPECT_TRUE(TextToVariant(QStringLiteral("ignored"), 0).isEmpty());
    EXPECT_TRUE(TextToVariant(QStringLiteral("ignored"), 1).isNull());
    EXPECT_TRUE(TextToVariant(QStringLiteral("1,2"), 14) ==
                Variant(VariantArray::fromList(VT_I4, {Variant(qint32(1)), Variant(qint32(2))})));
    EXPECT_TRUE(TextToVariant(QStringLiteral("x"), 21).isEmpty());
    EXPECT_TRUE(pane.toPlainText().endsWith(QStringLiteral("Unknown Type\n")));
    EXPECT_THROW(TextToVariant(QStringLiteral("abc"), 5), AutomationError);
}

// VariantToText writes the value followed by the type name in brackets, while Empty and Null show
// only the name. A typed array shows its elements joined by commas, with "ARRAY | " before the
// element type. A VARIANT array shows each element as {type,value}, an error value gets "?", and
// an object gets "(Unknown)" with no value.
TEST_F(Helpers, VariantToTextShowsTheValueAndItsTypeName) {
    struct Thing : AutomationObject {
        QString typeName() const override { return QStringLiteral("Thing"); }
    };
    const struct {
        Variant value;
        const char *text;
    } cases[] = {
        {Variant(qint32(42)), "42 (I4)"},
        {Variant("abc"), "abc (BSTR)"},
        {Variant("a,b"), "a,b (BSTR)"},
        {Variant(), "(EMPTY)"},
        {Variant::null(), "(NULL)"},
        {Variant(true), "True (BOOL)"},
        {Variant(qint8(-1)), "-1 (UI1)"},
        {Variant(quint16(5)), "5 (UI2)"},
        {Variant(VariantArray::fromList(VT_I4, {Variant(qint32(1)), Variant(qint32(2))})),
         "1,2 (ARRAY | I4)"},
        {Variant::fromBytes(QByteArray("\x01", 1)), "1 (ARRAY | UI1)"},
        {Variant(VariantArray::fromList(VT_VARIANT, {Variant(qint32(1))})), "{3,1} (ARRAY | VARIANT)"},
        {Variant::fromError(3), "3 (?)"},
        {Variant(std::make_shared<Thing>()), "(Unknown)"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(VariantToText(c.value), QString::fromLatin1(c.text));
}

// ShowFileDialog converts the pipe-separated filter to Qt's form and sends a request through the
// file dialog service. The second argument 0 makes a save request with overwrite confirmation, and
// 1 makes an open request. The fake returns its queued answers in order.
TEST_F(Helpers, ShowFileDialogReturnsThePathOrNothing) {
    FakeFileDialog dialogs;
    CommonDialog dlg;
    dialogs.answers = {QStringLiteral("/tmp/out.log"), QString()};
    EXPECT_EQ(ShowFileDialog(dlg, 0, QStringLiteral("Log File (*.log)|*.log|All Files (*.*)|*.*"),
                             QStringLiteral("Export"), QStringLiteral("log"), QString(),
                             QStringLiteral("/tmp"), 6),
              QStringLiteral("/tmp/out.log"));
    const auto &request = dialogs.requests.first();
    EXPECT_TRUE(request.save);
    EXPECT_TRUE(request.confirmOverwrite);
    EXPECT_EQ(request.filter, QStringLiteral("Log File (*.log) (*.log);;All Files (*.*) (*)"));
    EXPECT_EQ(request.title, QStringLiteral("Export"));
    EXPECT_EQ(request.directory, QStringLiteral("/tmp"));
    EXPECT_EQ(request.defaultSuffix, QStringLiteral("log"));
    // Cancel is no error and gives "".
    EXPECT_EQ(ShowFileDialog(dlg, 1, QStringLiteral("All (*.*)|*.*"), QString(), QString(), QString(),
                             QString(), 6),
              QString());
    EXPECT_FALSE(dialogs.requests.last().save);
}

// Each entry is the text the user reads, then the patterns matched; "*.*" alone matches every name,
// with a dot or without, as it does where these filters come from.
TEST(FileFilter, EachEntryKeepsItsTextAndAllFilesMatchesEveryName) {
    // Entries are joined by ";;". A description without brackets first gets its written patterns
    // added; then a bracket holds the list Qt matches, with ';' turned into blanks and a lone
    // "*.*" turned into "*". Input without a pattern part gives an empty filter.
    const struct {
        const char *filter;
        const char *qt;
    } cases[] = {
        {"All Files (*.*)|*.*", "All Files (*.*) (*)"},
        {"Log File (*.log)|*.log|All Files (*.*)|*.*", "Log File (*.log) (*.log);;All Files (*.*) (*)"},
        {"Bitmap Files|*.bmp", "Bitmap Files (*.bmp) (*.bmp)"},
        {"Script File (*.txt;*.vbs)|*.txt;*.vbs", "Script File (*.txt;*.vbs) (*.txt *.vbs) (*.txt *.vbs)"},
        {"Pictures|*.bmp;*.*", "Pictures (*.bmp *.*) (*.bmp *)"},
        {"Backups|*.*.bak", "Backups (*.*.bak) (*.*.bak)"}, // only "*.*" itself
        {"", ""},
        {"A description without patterns", ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(CommonDialog::qtFilter(QString::fromUtf8(c.filter)), QString::fromUtf8(c.qt)) << c.filter;
}

// The real dialog: the entries read as written, and "All Files (*.*)" lists a file without a dot.
TEST(FileFilter, TheDialogShowsTheTextsAndListsANameWithoutADot) {
    // One file with a dot and one without let the All Files entry show that it lists both.
    QTemporaryDir dir;
    for (const char *name : {"backgrounds", "a.vec"}) {
        QFile f(dir.filePath(QString::fromLatin1(name)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    FileDialogService::Request request;
    request.directory = dir.path();
    request.filter = CommonDialog::qtFilter(QStringLiteral("Vec file(*.vec)|*.vec|All Files (*.*)|*.*"));
    request.filterIndex = 2;
    QStringList shownFilters;
    QStringList listedAll;
    QStringList listedVec;
    // The dialog is modal and blocks inside choose, so the checks run from a zero-delay timer that
    // fires once the dialog's event loop is running. Every path through the lambda ends in reject
    // so that choose returns.
    QTimer::singleShot(0, [&] {
        auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
        auto *model = dialog ? dialog->findChild<QFileSystemModel *>() : nullptr;
        if (!model) {
            ADD_FAILURE() << "no file dialog";
            if (dialog)
                dialog->reject();
            return;
        }
        auto *types = dialog->findChild<QComboBox *>(QStringLiteral("fileTypeCombo"));
        for (int i = 0; types && i < types->count(); ++i)
            shownFilters.append(types->itemText(i));
        const auto listed = [&] {
            QStringList names;
            const QModelIndex folder = model->index(dir.path());
            for (int row = 0; row < model->rowCount(folder); ++row)
                names.append(model->index(row, 0, folder).data().toString());
            names.sort();
            return names;
        };
        // QFileSystemModel fills its rows in the background, so the test waits until both names
        // are listed before reading them.
        EXPECT_TRUE(QTest::qWaitFor([&] { return listed().size() == 2; }));
        listedAll = listed();
        // Selecting the first entry, the .vec filter, has to hide the file without a dot.
        dialog->selectNameFilter(request.filter.split(QStringLiteral(";;")).first());
        EXPECT_TRUE(QTest::qWaitFor([&] { return listed().size() == 1; }));
        listedVec = listed();
        dialog->reject();
    });
    EXPECT_EQ(Services::fileDialog().choose(request), QString());
    EXPECT_EQ(shownFilters,
              (QStringList{QStringLiteral("Vec file(*.vec)"), QStringLiteral("All Files (*.*)")}));
    EXPECT_EQ(listedAll, (QStringList{QStringLiteral("a.vec"), QStringLiteral("backgrounds")}));
    EXPECT_EQ(listedVec, QStringList{QStringLiteral("a.vec")});
}

// SaveTextFile writes the text as UTF-8 bytes and keeps its line ends as given. On failure it
// returns false and shows an OK-only exclamation box titled with g_strAppTitle, whose text is
// "Save Failed." followed by CR LF and the path.
TEST_F(Helpers, SaveTextFileWritesUtf8OrSaysItFailed) {
    FakeMessageBox boxes;
    QWidget frame;
    SetFrameWindow(&frame);
    g_strAppTitle = QStringLiteral("Vexa Tester");
    QTemporaryDir dir;
    const QString good = dir.filePath(QStringLiteral("script.txt"));
    EXPECT_TRUE(SaveTextFile(good, QString::fromUtf8("Sub Main\r\n\xc3\xa9\r\n")));
    QFile f(good);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("Sub Main\r\n\xc3\xa9\r\n"));
    EXPECT_TRUE(boxes.shown.isEmpty());

    const QString bad = dir.filePath(QStringLiteral("no/such/folder/x.txt"));
    EXPECT_FALSE(SaveTextFile(bad, QStringLiteral("x")));
    ASSERT_EQ(boxes.shown.size(), 1);
    EXPECT_EQ(boxes.shown[0].text, QStringLiteral("Save Failed.\r\n") + bad);
    EXPECT_EQ(boxes.shown[0].style, MsgBox::OKOnly | MsgBox::Exclamation);
    EXPECT_EQ(boxes.shown[0].title, QStringLiteral("Vexa Tester"));
    EXPECT_EQ(widgetPointer(&frame), 0); // the pointer is restored
}

// The edit commands act on whatever widget g_oEditTarget holds. Copy and Cut use the selection,
// and Paste replaces the selection or inserts at the cursor, so " world" with the cursor at 6
// becomes " world!".
TEST_F(Helpers, EditCommandsActOnTheTargetsSelection) {
    FakeClipboard clipboard;
    QLineEdit line(QStringLiteral("hello world"));
    g_oEditTarget = &line;
    line.setSelection(0, 5);
    EditCopy();
    EXPECT_EQ(clipboard.content, QStringLiteral("hello"));
    EditCut();
    EXPECT_EQ(line.text(), QStringLiteral(" world"));
    line.setCursorPosition(6);
    clipboard.content = QStringLiteral("!");
    EditPaste();
    EXPECT_EQ(line.text(), QStringLiteral(" world!"));
    clipboard.content.clear();
    line.setSelection(0, 1);
    EditPaste(); // an empty clipboard deletes the selection
    EXPECT_EQ(line.text(), QStringLiteral("world!"));

    QPlainTextEdit pane(QStringLiteral("[1] 10:00:00 first\n[2] 10:00:01 second"));
    pane.setReadOnly(true);
    g_oEditTarget = &pane;
    // The pane is read-only, yet selecting the first three characters and copying still fills the
    // clipboard.
    QTextCursor cursor = pane.textCursor();
    cursor.setPosition(0);
    cursor.setPosition(3, QTextCursor::KeepAnchor);
    pane.setTextCursor(cursor);
    EditCopy();
    EXPECT_EQ(clipboard.content, QStringLiteral("[1]"));
    auto *gone = new QLineEdit(QStringLiteral("x"));
    g_oEditTarget = gone;
    delete gone; // the target went away: the commands do nothing
    EXPECT_NO_THROW(EditPaste());
    EXPECT_NO_THROW(EditCut());
}

// Saves a gray 8-bit image as BMP into memory. With topDown, the 32-bit height field at byte 22 is
// overwritten with -h, which in the BMP format means the rows are stored top to bottom.
QByteArray grayBmp(int w, int h, bool topDown) {
    QImage image(w, h, QImage::Format_Grayscale8);
    image.fill(77);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "BMP");
    if (topDown)
        qToLittleEndian<qint32>(-h, bytes.data() + 22);
    return bytes;
}

// PictureFromBytes decodes a byte array with any lower bound. Bytes that are not a picture, a text
// and Empty all give a null QImage. Reading the fill value 77 back at (3,3) shows the pixels
// survive the top-down layout.
TEST_F(Helpers, PictureFromBytesTakesOnlyByteArrays) {
    const QImage picture = PictureFromBytes(Variant::fromBytes(grayBmp(640, 480, true)));
    ASSERT_FALSE(picture.isNull());
    EXPECT_EQ(picture.height(), 480); // height -480 is shown 480 high
    EXPECT_EQ(qGray(picture.pixel(3, 3)), 77);
    EXPECT_FALSE(PictureFromBytes(Variant::fromBytes(grayBmp(4, 4, false))).isNull());
    // Any lower bound.
    EXPECT_FALSE(PictureFromBytes(Variant(VariantArray::fromBytes(grayBmp(4, 4, false), 1))).isNull());
    EXPECT_TRUE(PictureFromBytes(Variant::fromBytes(QByteArray("no picture"))).isNull());
    EXPECT_TRUE(PictureFromBytes(Variant("BM")).isNull());
    EXPECT_TRUE(PictureFromBytes(Variant()).isNull());
}

} // namespace
