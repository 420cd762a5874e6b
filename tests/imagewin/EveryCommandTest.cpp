// Every command that a command list offers runs once from an image window, with parameters the
// provider accepts: the parameter it receives, the log line, the script item, the provider calls in
// order, "Succeeded.", the kept result and the result rows laid out by the command's layout. One table
// per tab; a row names its code in every failure. Every line recorded here must pass the
// recorded-line checker.
#include "imagewin/frmImage.h"
#include "platform/ozar/sim/SimWorld.h"
#include "propgrid/FlexGrid.h"
#include "tests/imagewin/ImageWindowFixture.h"
#include "tests/support/RecordedLines.h"

#include <QComboBox>
#include <QFile>
#include <QPushButton>
#include <QTreeWidget>

#include <functional>
#include <optional>

namespace {

using namespace imagewin_test;

// --- Values as rows take them and as the provider answers --------------------------------------------------

// A choice row's entry number.
Variant choice(qint16 v) {
    return Variant(v);
}
Variant str(const char *v) {
    return Variant(QString::fromUtf8(v));
}
Variant vars(const QList<Variant> &values) {
    return arrayOf(values);
}
template<typename T>
Variant typed(int vt, const QList<T> &values) {
    QList<Variant> list;
    for (const T &v : values)
        list.append(Variant(v));
    return Variant(VariantArray::fromList(vt, list));
}
// A typed array of 32-bit integers.
Variant longArray(const QList<qint32> &values) {
    return typed(VT_I4, values);
}
Variant reals(const QList<double> &values) {
    return typed(VT_R8, values);
}
Variant singles(const QList<float> &values) {
    return typed(VT_R4, values);
}
// A colour row's value: red in the low byte.
Variant rgb(int r, int g, int b) {
    return Variant(qint32(r + 256 * g + 65536 * b));
}
// A world and robot point pair as the point editor stores it.
Variant pair3(double x1, double y1, double z1, double x2, double y2, double z2) {
    return vars({vars({r8(x1), r8(y1), r8(z1)}), vars({r8(x2), r8(y2), r8(z2)})});
}
// A point pair (before, after) as the point editor stores it.
Variant pair2(double x1, double y1, double x2, double y2) {
    return vars({point(x1, y1), point(x2, y2)});
}

QString repeated(const QString &item, int n, const QString &separator) {
    return QStringList(n, item).join(separator);
}

// --- Images the commands read ------------------------------------------------------------------------------

// A grey ramp of 16 x 16 pixels holding every level once: its 256-bin histogram is all ones.
QImage everyLevelOnce() {
    QImage image(16, 16, QImage::Format_Grayscale8);
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 16; ++x)
            image.scanLine(y)[x] = uchar(16 * y + x);
    }
    return image;
}

// One white pixel at (10, 10) on black: its only corner and its centre of mass lie there.
QImage oneDot() {
    QImage image(21, 21, QImage::Format_Grayscale8);
    image.fill(0);
    image.scanLine(10)[10] = 255;
    return image;
}

// A chessboard of 4 x 3 squares of 16 pixels on a white margin of one square: its 3 x 2 inner corners
// lie where four squares meet, half a pixel before the pixels 32 and 48 in each direction.
QImage smallBoard() {
    constexpr int kSquare = 16;
    QImage image(6 * kSquare, 5 * kSquare, QImage::Format_Grayscale8);
    image.fill(255);
    for (int row = 0; row < 3; ++row) {
        for (int col = 0; col < 4; ++col) {
            if ((row + col) % 2 != 0)
                continue;
            for (int y = 0; y < kSquare; ++y) {
                uchar *line = image.scanLine((row + 1) * kSquare + y);
                for (int x = 0; x < kSquare; ++x)
                    line[(col + 1) * kSquare + x] = 0;
            }
        }
    }
    return image;
}

// A mask of the camera pattern's size marking a square of 10 pixels.
QImage smallMask() {
    QImage image(640, 480, QImage::Format_Grayscale8);
    image.fill(0);
    for (int y = 200; y < 210; ++y) {
        for (int x = 300; x < 310; ++x)
            image.scanLine(y)[x] = 255;
    }
    return image;
}

// --- The table ---------------------------------------------------------------------------------------------

// How the result rows hold the answer afterwards.
enum class Layout {
    NoRows,        // the command has no result rows
    Each,          // row i's Value = element i
    Whole,         // row 0's Value = the whole answer
    Colour,        // row 0's Tag = the grey level three times
    List,          // a header row with the whole answer in its Tag, one row per element in its Tag
    Histogram,     // a header row with the whole answer in its Tag, one row per bin in its Value
    Record,        // the rows of a record, counted; the case checks a few of them
    WholeEachTag,  // row 0's Value = the answer, row i + 1's Tag = element i
    Places,        // fixed rows from fixed elements; the case checks them
    HelpText,      // no rows; the image's node shows the memory's help text
    DisplayText,   // row 0's Value = the answer's display text, given in the case
    RowsUnchanged, // the Video path puts nothing into the rows
};

// A list whose length is the provider's: its header row and one row for each of at least one entry.
constexpr int kHeaderAndEntries = -1;

struct Case {
    qint32 code = 0;
    QList<std::pair<qint32, Variant>> set = {}; // parameter rows given a value; the others keep theirs
    QList<Variant> entries = {}; // the entries of a growable list, as the point editor keeps them
    QString call = {};           // the parameter in the journal's words
    QString script = {};         // the recorded item, without its tab and line end
    Layout layout = Layout::NoRows;
    int rows = 0;                               // result rows afterwards, or kHeaderAndEntries
    std::optional<Variant> answer = {};         // none: as the provider recorded it for the call
    QString text = {};                          // DisplayText: row 0's text
    std::function<void()> before = {};          // gives the memories what the command reads
    std::function<void(frmImage *)> after = {}; // spot checks of what the layout wrote
};

class EveryCommand : public ImageWindow {
protected:
    frmImage *openWindow(qint32 id) {
        frame = loadLocal();
        return open(frame, id);
    }

    ozarsim::ImageProvider &vexa() { return world->localVexa(); }

    QString newScript() const {
        const QString text = g_oScriptGen->ScriptText();
        return text.mid(scriptMark, text.size() - QStringLiteral("End Sub\r\n").size() - scriptMark);
    }
    // The log keeps 256 characters of a message and marks the cut.
    static QString logged(const QString &message) {
        return message.size() > 256 ? message.left(256) + QStringLiteral("...") : message;
    }
    QTreeWidgetItem *imageNode(qint32 id) const {
        return frame->node(ResStrFormat(Variant(qint32(1086)), {Variant(id)}));
    }
    static std::shared_ptr<clsPropertyGridItem> resultRow(frmImage *w, qint32 r) {
        return w->upgResult->Items()->Item(Variant(r));
    }
    static Variant resultValue(frmImage *w, qint32 r) { return resultRow(w, r)->Value(); }
    static Variant resultTag(frmImage *w, qint32 r) { return resultRow(w, r)->Tag(); }
    static Variant paramOf(frmImage *w, qint32 code, qint32 r) {
        return w->commands().Item(code)->Params->Item(Variant(r))->Value();
    }

    // Selects the command, gives the rows their values and runs it once with Execute.
    void execute(frmImage *w, const Case &c) {
        if (c.before)
            c.before();
        w->chooseCommand(c.code);
        for (const auto &[row, value] : c.set) {
            const auto item = w->upgParameter->Items()->Item(Variant(row));
            ASSERT_NE(item, nullptr) << "no parameter row " << row;
            item->setValue(value);
        }
        if (!c.entries.isEmpty())
            enterEntries(w, c.code, c.entries);
        // A colour row's components are taken when its text is formed.
        w->upgParameter->Refresh();
        logMark = logLines(frame).size();
        scriptMark = g_oScriptGen->ScriptText().size() - QStringLiteral("End Sub\r\n").size();
        world->clearJournal();
        w->cmdExec->click();
    }

    // The list's first row takes the first entry; each further entry, and the empty row that closes the
    // list, is a row of its own, numbered on.
    static void enterEntries(frmImage *w, qint32 code, const QList<Variant> &entries) {
        const GrowableList *list = FindGrowableList(code);
        ASSERT_NE(list, nullptr);
        const auto first = w->upgParameter->Items()->Item(Variant(qint32(list->firstListRow)));
        const Variant contents = first->Contents();
        first->setValue(entries[0]);
        for (qint32 n = 2; n <= entries.size() + 1; ++n) {
            const QString caption = ResStrFormat(Variant(list->captionId), {Variant(n)});
            if (n <= entries.size())
                w->upgParameter->AddItem(caption, 9, entries[n - 1], QString(), contents);
            else
                w->upgParameter->AddItem(caption, 9, std::nullopt, QString(), contents);
        }
    }

    // What every command of tabs 1 to 12 does: its call on the file, then the region and the last
    // result of the file.
    void runOnFile(frmImage *w, const Case &c) {
        SCOPED_TRACE(testing::Message() << "code " << c.code);
        const qint32 id = w->m_lID;
        const QString file = QStringLiteral("ipr/img_%1").arg(id);
        execute(w, c);
        if (HasFatalFailure())
            return;
        const QString name = w->cmbExeCmd[size_t(w->selectedTab())]->currentText();
        ran.append(name);

        const QList<ozarsim::JournalEntry> &journal = world->journal();
        ASSERT_FALSE(journal.isEmpty());
        QStringList calls{QStringLiteral("%1.Execute(\"%2\", %3)").arg(file, name, c.call),
                          QStringLiteral("%1.Execute(\"GetROI\", Empty)").arg(file)};
        if (c.layout == Layout::HelpText)
            calls.append(file + QStringLiteral(".Help()"));
        calls.append(QStringLiteral("%1.Execute(\"GetLastResult\", Empty)").arg(file));
        EXPECT_EQ(world->journalTexts(), calls);

        // The log writes an array by its value-log text, one value as it reads, and no parameter at all.
        const Variant sent = journal.front().args.value(1);
        QString argument;
        if (sent.isArray())
            argument = QStringLiteral(", ") + g_oLogMsg->Variant2Log(sent);
        else if (sent.vt() == VT_BSTR)
            argument = QStringLiteral(", ") + sent.rawString();
        else if (!sent.isEmpty())
            argument = QStringLiteral(", ") + c.call;
        EXPECT_EQ(
            newLog(),
            (QStringList{
                logged(QStringLiteral("File(\"img_%1\").Execute(\"%2\"%3)").arg(id).arg(name, argument)),
                QStringLiteral("Succeeded.")}));
        EXPECT_EQ(newScript().toStdString(),
                  (QStringLiteral("\t") + c.script + QStringLiteral("\r\n")).toStdString());

        // The stamp of the file's last result is taken over; the provider's own queries leave the record
        // of an earlier command there.
        const auto &last = vexa().memory(id).last;
        EXPECT_EQ(w->m_dateLastResults, last ? last->stamp : 0.0);

        const auto record = w->commands().Item(c.code);
        Variant answer;
        if (c.answer) {
            answer = *c.answer;
        } else {
            ASSERT_TRUE(last.has_value());
            ASSERT_EQ(last->name, name) << "the provider keeps no record of this call";
            EXPECT_EQ(last->parameter, sent);
            answer = last->result;
        }
        EXPECT_EQ(record->Result, answer);
        checkRows(w, c, answer);
    }

    // A Video command: its call on the controller with the image ID, and the region of the file for the
    // kept result; no last result is read.
    void runOnController(frmImage *w, const Case &c) {
        SCOPED_TRACE(testing::Message() << "code " << c.code);
        const qint32 id = w->m_lID;
        const QString file = QStringLiteral("ipr/img_%1").arg(id);
        const double lastResults = w->m_dateLastResults;
        execute(w, c);
        if (HasFatalFailure())
            return;
        const QString name = w->cmbExeCmd[size_t(w->selectedTab())]->currentText();
        ran.append(name);

        const QList<ozarsim::JournalEntry> &journal = world->journal();
        ASSERT_FALSE(journal.isEmpty());
        QStringList calls{QStringLiteral("ipr.Execute(\"%1\", %2)").arg(name, c.call),
                          QStringLiteral("%1.Execute(\"GetROI\", Empty)").arg(file)};
        if (c.layout == Layout::HelpText)
            calls.append(file + QStringLiteral(".Help()"));
        EXPECT_EQ(world->journalTexts(), calls);

        // The commands that take the ID alone log no parameter.
        const Variant sent = journal.front().args.value(1);
        const QString argument =
            sent.isArray() ? QStringLiteral(", ") + g_oLogMsg->Variant2Log(sent) : QString();
        EXPECT_EQ(newLog(),
                  (QStringList{logged(QStringLiteral("Controller.Execute(\"%1\"%2)").arg(name, argument)),
                               QStringLiteral("Succeeded.")}));
        EXPECT_EQ(newScript().toStdString(),
                  (QStringLiteral("\t") + c.script + QStringLiteral("\r\n")).toStdString());
        EXPECT_EQ(w->m_dateLastResults, lastResults);
        ASSERT_TRUE(c.answer.has_value()) << "the case states the controller's answer";
        EXPECT_EQ(w->commands().Item(c.code)->Result, *c.answer);
        checkRows(w, c, *c.answer);
    }

    void checkRows(frmImage *w, const Case &c, const Variant &answer) {
        int expectedRows = c.rows;
        if (expectedRows == kHeaderAndEntries) {
            ASSERT_TRUE(answer.isArray());
            ASSERT_GE(answer.array().size(), 1) << "the provider found nothing to list";
            expectedRows = int(answer.array().size()) + 1;
        }
        const auto rows = w->upgResult->Items();
        ASSERT_EQ(rows ? rows->Count() : 0, expectedRows);
        EXPECT_EQ(w->upgResult->GridControl()->rows(), expectedRows) << "the grid shows the record's rows";
        switch (c.layout) {
        case Layout::NoRows:
        case Layout::RowsUnchanged:
        case Layout::Record:
        case Layout::Places:
            break;
        case Layout::Each:
            ASSERT_TRUE(answer.isArray());
            ASSERT_EQ(answer.array().size(), c.rows);
            for (qint32 i = 0; i < c.rows; ++i)
                EXPECT_EQ(resultValue(w, i), answer.array().at(i)) << "row " << i;
            break;
        case Layout::Whole:
            EXPECT_EQ(resultValue(w, 0), answer);
            break;
        case Layout::Colour:
            EXPECT_EQ(resultTag(w, 0), longArray({answer.toI4(), answer.toI4(), answer.toI4()}));
            break;
        case Layout::List:
        case Layout::Histogram:
            EXPECT_EQ(resultTag(w, 0), answer);
            EXPECT_TRUE(resultValue(w, 0).isEmpty()) << "the header shows no value";
            ASSERT_EQ(answer.array().size() + 1, expectedRows);
            for (qint32 i = 0; i + 1 < expectedRows; ++i) {
                if (c.layout == Layout::List)
                    EXPECT_EQ(resultTag(w, i + 1), answer.array().at(i)) << "row " << i + 1;
                else
                    EXPECT_EQ(resultValue(w, i + 1), answer.array().at(i)) << "row " << i + 1;
            }
            break;
        case Layout::WholeEachTag:
            EXPECT_EQ(resultValue(w, 0), answer);
            ASSERT_EQ(answer.array().size() + 1, c.rows);
            for (qint32 i = 0; i + 1 < c.rows; ++i)
                EXPECT_EQ(resultTag(w, i + 1), answer.array().at(i)) << "row " << i + 1;
            break;
        case Layout::HelpText: {
            QTreeWidgetItem *node = imageNode(w->m_lID);
            ASSERT_NE(node, nullptr);
            const QString help = vexa().memory(w->m_lID).help;
            EXPECT_EQ(node->text(0), QStringLiteral("%1 - %2").arg(w->m_lID).arg(help));
            break;
        }
        case Layout::DisplayText:
            EXPECT_EQ(resultValue(w, 0), Variant(c.text));
            break;
        }
        if (c.after)
            c.after(w);
    }

    // Every entry of the tab's command list ran once.
    void expectEveryOfferedCommandRan(frmImage *w, int tab) const {
        QStringList offered;
        const QComboBox *list = w->cmbExeCmd[size_t(tab)];
        for (int i = 0; i < list->count(); ++i)
            offered.append(list->itemText(i));
        offered.sort();
        QStringList done = ran;
        done.sort();
        EXPECT_EQ(done, offered);
    }

    qsizetype scriptMark = 0;
    QStringList ran; // the names of the commands run, in their order
};

// --- Tab 1: General ----------------------------------------------------------------------------------------

// The window of camera image 5, a grey test pattern of 640 x 480 on a background of grey level 193
// with a white margin from (32, 72) around a chessboard.
TEST_F(EveryCommand, GeneralCommandsRunFromTheWindow) {
    frmImage *w = openWindow(5);
    ASSERT_NE(w, nullptr);
    const Case cases[] = {
        {.code = 100,
         .set = {{0, i4(10)}, {1, i4(20)}, {2, i4(100)}, {3, i4(50)}},
         .call = "Array(10, 20, 100, 50)",
         .script = "x = Dat.ToVar(img_5.SetROI(Array(10 ,20 ,100 ,50)))",
         .answer = Variant(),
         .after =
             [](frmImage *win) {
                 EXPECT_EQ(win->commands().Item(100)->ExecROI, longArray({10, 20, 100, 50}));
             }},
        // The region just set, also into SetROI's rows.
        {.code = 101,
         .call = "Empty",
         .script = "x = Dat.ToVar(img_5.GetROI)",
         .layout = Layout::Each,
         .rows = 4,
         .answer = longArray({10, 20, 100, 50}),
         .after =
             [](frmImage *win) {
                 for (qint32 r = 0; r < 4; ++r)
                     EXPECT_EQ(paramOf(win, 100, r), i4(QList<qint32>{10, 20, 100, 50}[r]))
                         << "SetROI row " << r;
             }},
        {.code = 102,
         .call = "Empty",
         .script = "x = Dat.ToVar(img_5.ResetROI)",
         .answer = Variant(),
         .after =
             [](frmImage *win) {
                 EXPECT_EQ(ints(win->commands().Item(102)->ExecROI), (QList<qint32>{0, 0, 0, 0}));
             }},
        {.code = 103,
         .set = {{1, i4(5)}, {2, i4(6)}, {3, rgb(255, 128, 0)}},
         .call = "Array(101, 5, 6, 255, 128, 0)",
         .script = "x = Dat.ToVar(img_5.PutColor(Array(101 ,5 ,6 ,255 ,128 ,0)))",
         .answer = Variant()},
        // A grey pixel answers its level; PutColor takes the point and the grey as its colour.
        {.code = 104,
         .set = {{0, i4(5)}, {1, i4(6)}},
         .call = "Array(5, 6)",
         .script = "x = Dat.ToVar(img_5.GetColor(Array(5 ,6)))",
         .layout = Layout::Colour,
         .rows = 1,
         .answer = i4(193),
         .after =
             [](frmImage *win) {
                 EXPECT_EQ(paramOf(win, 103, 1), i4(5));
                 EXPECT_EQ(paramOf(win, 103, 2), i4(6));
                 EXPECT_EQ(paramOf(win, 103, 3), i4(193 * 65793));
             }},
        {.code = 105,
         .call = "Empty",
         .script = "x = Dat.ToVar(img_5.ImageSize)",
         .layout = Layout::Each,
         .rows = 2,
         .answer = longArray({640, 480})},
        // Rightwards from (0, 100) to the first pixel of level 255: the white margin.
        {.code = 106,
         .set = {{1, i4(100)}},
         .call = "Array(0, 100, 0, 255, 0)",
         .script = "x = Dat.ToVar(img_5.SearchPoint(Array(0 ,100 ,0 ,255 ,0)))",
         .layout = Layout::Each,
         .rows = 2,
         .answer = longArray({32, 100})},
        {.code = 107,
         .call = "Array(128, 0)",
         .script = "x = Dat.ToVar(img_5.Trim(Array(128 ,0)))",
         .layout = Layout::Each,
         .rows = 4,
         .answer = longArray({0, 0, 640, 480})},
        {.code = 108,
         .set = {{3, r8(3)}, {4, r8(4)}, {5, r8(12)}},
         .call = "Array(Array(0, 0, 0), Array(3, 4, 12))",
         .script = "x = Dat.ToVar(img_5.Distance(Array(Array(0 ,0 ,0) ,Array(3 ,4 ,12))))",
         .layout = Layout::Whole,
         .rows = 1,
         .answer = r8(13)},
        {.code = 109,
         .set = {{0, r8(1)}, {1, r8(2)}, {2, r8(3)}, {3, r8(4)}, {4, r8(5)}, {5, r8(6)}},
         .call = "Array(Array(1, 2, 3), Array(4, 5, 6))",
         .script = "x = Dat.ToVar(img_5.InnerProduct(Array(Array(1 ,2 ,3) ,Array(4 ,5 ,6))))",
         .layout = Layout::Whole,
         .rows = 1,
         .answer = r8(32)},
        {.code = 110,
         .set = {{0, r8(1)}, {4, r8(1)}},
         .call = "Array(Array(1, 0, 0), Array(0, 1, 0))",
         .script = "x = Dat.ToVar(img_5.OuterProduct(Array(Array(1 ,0 ,0) ,Array(0 ,1 ,0))))",
         .layout = Layout::Each,
         .rows = 3,
         .answer = reals({0, 0, 1})},
        {.code = 111,
         .call = "Empty",
         .script = "x = Dat.ToVar(img_5.IsColor)",
         .layout = Layout::Whole,
         .rows = 1,
         .answer = Variant(false)},
        {.code = 112,
         .call = "Empty",
         .script = "x = Dat.ToVar(img_5.IsEmpty)",
         .layout = Layout::Whole,
         .rows = 1,
         .answer = Variant(false)},
        {.code = 113,
         .call = "Empty",
         .script = "x = Dat.ToVar(img_5.IsUpdated)",
         .layout = Layout::Whole,
         .rows = 1,
         .answer = Variant(true)},
        {.code = 114, .call = "Empty", .script = "x = Dat.ToVar(img_5.ClearUpdated)", .answer = Variant()},
        {.code = 115,
         .set = {{0, str("abc")}},
         .call = "\"abc\"",
         .script = "x = Dat.ToVar(img_5.PutHelp(\"abc\"))",
         .layout = Layout::HelpText,
         .answer = Variant(),
         .after = [this](frmImage *) { EXPECT_EQ(imageNode(5)->text(0), QStringLiteral("5 - abc")); }},
    };
    for (const Case &c : cases)
        runOnFile(w, c);
    expectEveryOfferedCommandRan(w, 1);
}

// --- Tab 2: Edit -------------------------------------------------------------------------------------------

// Each command writes its picture to memory 101 (or the three of Split) and answers Empty.
TEST_F(EveryCommand, EditCommandsRunFromTheWindow) {
    frmImage *w = openWindow(5);
    ASSERT_NE(w, nullptr);
    const auto sizeOf = [this](qint32 id) { return vexa().memory(id).image.size(); };
    const Case cases[] = {
        {.code = 200,
         .call = "101",
         .script = "x = Dat.ToVar(img_5.Copy(101))",
         .answer = Variant(),
         .after = [&](frmImage *) { EXPECT_EQ(sizeOf(101), QSize(640, 480)); }},
        {.code = 201,
         .set = {{1, i4(10)}, {2, i4(20)}, {3, i4(30)}, {4, i4(40)}},
         .call = "Array(101, 10, 20, 30, 40)",
         .script = "x = Dat.ToVar(img_5.Cut(Array(101 ,10 ,20 ,30 ,40)))",
         .answer = Variant(),
         .after = [&](frmImage *) { EXPECT_EQ(sizeOf(101), QSize(30, 40)); }},
        // Camera image 1 laid over the picture at (10, 10).
        {.code = 202,
         .set = {{1, i4(1)}, {2, i4(10)}, {3, i4(10)}},
         .call = "Array(101, 1, 10, 10)",
         .script = "x = Dat.ToVar(img_5.Paste(Array(101 ,1 ,10 ,10)))",
         .answer = Variant()},
        {.code = 203,
         .set = {{1, r8(320)}, {2, r8(240)}, {3, r8(30)}},
         .call = "Array(101, 320, 240, 30, 9)",
         .script = "x = Dat.ToVar(img_5.Rotate(Array(101 ,320 ,240 ,30 ,9)))",
         .answer = Variant()},
        {.code = 204,
         .call = "Array(101, 320, 240, 1)",
         .script = "x = Dat.ToVar(img_5.Resize(Array(101 ,320 ,240 ,1)))",
         .answer = Variant(),
         .after = [&](frmImage *) { EXPECT_EQ(sizeOf(101), QSize(320, 240)); }},
        {.code = 205,
         .set = {{1, choice(1)}},
         .call = "Array(101, 1)",
         .script = "x = Dat.ToVar(img_5.Flip(Array(101 ,1)))",
         .answer = Variant()},
        {.code = 206,
         .call = "Array(102, 103, 104)",
         .script = "x = Dat.ToVar(img_5.Split(Array(102 ,103 ,104)))",
         .answer = Variant(),
         .after = [&](frmImage *) { EXPECT_EQ(sizeOf(104), QSize(640, 480)); }},
        // The three channels Split just wrote.
        {.code = 207,
         .call = "Array(101, 102, 103, 104)",
         .script = "x = Dat.ToVar(img_5.Merge(Array(101 ,102 ,103 ,104)))",
         .answer = Variant()},
    };
    for (const Case &c : cases)
        runOnFile(w, c);
    expectEveryOfferedCommandRan(w, 2);
}

// --- Tab 3: Filter -----------------------------------------------------------------------------------------

// The filters read a region of 160 x 120 of the picture, which keeps them quick.
TEST_F(EveryCommand, FilterCommandsRunFromTheWindow) {
    frmImage *w = openWindow(5);
    ASSERT_NE(w, nullptr);
    vexa().memory(5).roi = QRect(200, 150, 160, 120);
    const Case cases[] = {
        {.code = 300, .call = "101", .script = "x = Dat.ToVar(img_5.ConvertGray(101))", .answer = Variant()},
        {.code = 301,
         .call = "Array(101, 125, 255, 0)",
         .script = "x = Dat.ToVar(img_5.ThresholdEx(Array(101 ,125 ,255 ,0)))",
         .answer = Variant()},
        {.code = 302,
         .call = "Array(101, 125, 255)",
         .script = "x = Dat.ToVar(img_5.Threshold2(Array(101 ,125 ,255)))",
         .answer = Variant()},
        {.code = 303,
         .call = "Array(101, 255, 0, 0, 3, 5)",
         .script = "x = Dat.ToVar(img_5.AdaptiveThresholdEx(Array(101 ,255 ,0 ,0 ,3 ,5)))",
         .answer = Variant()},
        {.code = 304,
         .call = "Array(101, 1, 7, 0, 0, 0)",
         .script = "x = Dat.ToVar(img_5.Smooth(Array(101 ,1 ,7 ,0 ,0 ,0)))",
         .answer = Variant()},
        {.code = 305,
         .call = "Array(101, 1, 0, 3)",
         .script = "x = Dat.ToVar(img_5.Sobel(Array(101 ,1 ,0 ,3)))",
         .answer = Variant()},
        {.code = 306,
         .call = "Array(101, 3)",
         .script = "x = Dat.ToVar(img_5.Laplace(Array(101 ,3)))",
         .answer = Variant()},
        {.code = 307,
         .set = {{1, i4(50)}, {2, i4(150)}},
         .call = "Array(101, 50, 150, 3)",
         .script = "x = Dat.ToVar(img_5.CannyEx(Array(101 ,50 ,150 ,3)))",
         .answer = Variant()},
        {.code = 308,
         .call = "Array(101, 3)",
         .script = "x = Dat.ToVar(img_5.PreCornerDetectEx(Array(101 ,3)))",
         .answer = Variant()},
        {.code = 309,
         .call = "Array(101, 3, 3, 0.04)",
         .script = "x = Dat.ToVar(img_5.CornerHarrisEx(Array(101 ,3 ,3 ,0.04)))",
         .answer = Variant()},
        // The model is camera image 1.
        {.code = 310,
         .set = {{1, i4(1)}},
         .call = "Array(101, 1)",
         .script = "x = Dat.ToVar(img_5.CalcBackProjectEx(Array(101 ,1)))",
         .answer = Variant()},
        // The mask in memory 102 marks a small square inside the region to fill.
        {.code = 311,
         .call = "Array(101, 102, 10, 0)",
         .script = "x = Dat.ToVar(img_5.Inpaint(Array(101 ,102 ,10 ,0)))",
         .answer = Variant(),
         .before = [this] { vexa().setImage(102, smallMask()); }},
        {.code = 312,
         .call = "Array(101, 1, 3, 3, 1, 1, 0)",
         .script = "x = Dat.ToVar(img_5.Erode(Array(101 ,1 ,3 ,3 ,1 ,1 ,0)))",
         .answer = Variant()},
        {.code = 313,
         .call = "Array(101, 1, 3, 3, 1, 1, 0)",
         .script = "x = Dat.ToVar(img_5.Dilate(Array(101 ,1 ,3 ,3 ,1 ,1 ,0)))",
         .answer = Variant()},
        {.code = 314, .call = "101", .script = "x = Dat.ToVar(img_5.PyrDown(101))", .answer = Variant()},
        {.code = 315, .call = "101", .script = "x = Dat.ToVar(img_5.PyrUp(101))", .answer = Variant()},
        // A shift by 5 pixels to the right.
        {.code = 316,
         .set = {{1, r8(1)}, {3, r8(5)}, {5, r8(1)}},
         .call = "Array(101, 1, 0, 5, 0, 1, 0, 9)",
         .script = "x = Dat.ToVar(img_5.WarpAffine(Array(101 ,1 ,0 ,5 ,0 ,1 ,0 ,9)))",
         .answer = Variant()},
        {.code = 317,
         .set = {{1, r8(1)}, {5, r8(1)}, {9, r8(1)}},
         .call = "Array(101, Array(1, 0, 0, 0, 1, 0, 0, 0, 1), 9)",
         .script = "x = Dat.ToVar(img_5.WarpPerspective(Array(101 ,Array(1 ,0 ,0 ,0 ,1 ,0 ,0 ,0 ,1) ,9)))",
         .answer = Variant()},
    };
    for (const Case &c : cases)
        runOnFile(w, c);
    expectEveryOfferedCommandRan(w, 3);
}

// --- Tab 4: Mask -------------------------------------------------------------------------------------------

// The operand is camera image 1, of the picture's size.
TEST_F(EveryCommand, MaskCommandsRunFromTheWindow) {
    frmImage *w = openWindow(5);
    ASSERT_NE(w, nullptr);
    const Case cases[] = {
        {.code = 400,
         .call = "Array(101, 1)",
         .script = "x = Dat.ToVar(img_5.AND(Array(101 ,1)))",
         .answer = Variant()},
        {.code = 401,
         .call = "Array(101, 1)",
         .script = "x = Dat.ToVar(img_5.OR(Array(101 ,1)))",
         .answer = Variant()},
        {.code = 402,
         .call = "Array(101, 1)",
         .script = "x = Dat.ToVar(img_5.XOR(Array(101 ,1)))",
         .answer = Variant()},
        {.code = 403,
         .call = "Array(101, 1)",
         .script = "x = Dat.ToVar(img_5.ADD(Array(101 ,1)))",
         .answer = Variant()},
        {.code = 404,
         .call = "Array(101, 1)",
         .script = "x = Dat.ToVar(img_5.SUB(Array(101 ,1)))",
         .answer = Variant()},
        {.code = 405,
         .call = "Array(101, 1)",
         .script = "x = Dat.ToVar(img_5.MAXEx(Array(101 ,1)))",
         .answer = Variant()},
        {.code = 406,
         .call = "Array(101, 1)",
         .script = "x = Dat.ToVar(img_5.MINEx(Array(101 ,1)))",
         .answer = Variant()},
        {.code = 407,
         .call = "Array(101, 1)",
         .script = "x = Dat.ToVar(img_5.ABS(Array(101 ,1)))",
         .answer = Variant()},
        {.code = 408, .call = "101", .script = "x = Dat.ToVar(img_5.NOT(101))", .answer = Variant()},
        {.code = 409,
         .call = "Array(101, 1)",
         .script = "x = Dat.ToVar(img_5.LUT(Array(101 ,1)))",
         .answer = Variant()},
    };
    for (const Case &c : cases)
        runOnFile(w, c);
    expectEveryOfferedCommandRan(w, 4);
}

// --- Tab 5: Draw -------------------------------------------------------------------------------------------

// Colours go as their three components in place of the colour number.
TEST_F(EveryCommand, DrawCommandsRunFromTheWindow) {
    frmImage *w = openWindow(5);
    ASSERT_NE(w, nullptr);
    const Case cases[] = {
        {.code = 500,
         .set = {{5, rgb(255, 0, 0)}},
         .call = "Array(101, 0, 0, 100, 100, 255, 0, 0, 1, 0)",
         .script = "x = Dat.ToVar(img_5.Line(Array(101 ,0 ,0 ,100 ,100 ,255 ,0 ,0 ,1 ,0)))",
         .answer = Variant()},
        {.code = 501,
         .set = {{5, rgb(0, 255, 0)}, {7, i4(1)}},
         .call = "Array(101, 0, 0, 100, 45, 0, 255, 0, 1, 1)",
         .script = "x = Dat.ToVar(img_5.Line2(Array(101 ,0 ,0 ,100 ,45 ,0 ,255 ,0 ,1 ,1)))",
         .answer = Variant()},
        {.code = 502,
         .set = {{5, rgb(0, 0, 255)}, {6, i4(-1)}},
         .call = "Array(101, 0, 0, 100, 100, 0, 0, 255, -1, 0)",
         .script = "x = Dat.ToVar(img_5.Rectangle(Array(101 ,0 ,0 ,100 ,100 ,0 ,0 ,255 ,-1 ,0)))",
         .answer = Variant()},
        {.code = 503,
         .set = {{4, rgb(1, 2, 3)}},
         .call = "Array(101, 100, 100, 50, 1, 2, 3, 1, 0)",
         .script = "x = Dat.ToVar(img_5.Circle(Array(101 ,100 ,100 ,50 ,1 ,2 ,3 ,1 ,0)))",
         .answer = Variant()},
        {.code = 504,
         .set = {{5, i4(30)}, {8, rgb(255, 255, 255)}},
         .call = "Array(101, 100, 100, 10, 20, 30, 0, 360, 255, 255, 255, 1, 0)",
         .script =
             "x = Dat.ToVar(img_5.Ellipse(Array(101 ,100 ,100 ,10 ,20 ,30 ,0 ,360 ,255 ,255 ,255 ,1 ,0)))",
         .answer = Variant()},
        {.code = 505,
         .set = {{7, i4(90)}},
         .call = "Array(101, 100, 100, 10, 20, 0, 0, 90, 0, 0, 0, 1, 0)",
         .script = "x = Dat.ToVar(img_5.Sector(Array(101 ,100 ,100 ,10 ,20 ,0 ,0 ,90 ,0 ,0 ,0 ,1 ,0)))",
         .answer = Variant()},
        {.code = 506,
         .set = {{5, i4(45)}},
         .call = "Array(101, 100, 100, 10, 20, 45, 0, 0, 0, 1, 0)",
         .script = "x = Dat.ToVar(img_5.Cross(Array(101 ,100 ,100 ,10 ,20 ,45 ,0 ,0 ,0 ,1 ,0)))",
         .answer = Variant()},
        {.code = 507,
         .set = {{3, str("Hi")}, {4, rgb(255, 0, 0)}},
         .call = "Array(101, 100, 100, \"Hi\", 255, 0, 0, 0, 1, 1, 0, 1)",
         .script = "x = Dat.ToVar(img_5.Text(Array(101 ,100 ,100 ,\"Hi\" ,255 ,0 ,0 ,0 ,1 ,1 ,0 ,1)))",
         .answer = Variant()},
    };
    for (const Case &c : cases)
        runOnFile(w, c);
    expectEveryOfferedCommandRan(w, 5);
}

// --- Tab 6: Contours ---------------------------------------------------------------------------------------

// FindContoursEx runs first; the queries read the contours it found.
TEST_F(EveryCommand, ContoursCommandsRunFromTheWindow) {
    frmImage *w = openWindow(5);
    ASSERT_NE(w, nullptr);
    const Case cases[] = {
        {.code = 600,
         .call = "Array(1, 2)",
         .script = "x = Dat.ToVar(img_5.FindContoursEx(Array(1 ,2)))",
         .layout = Layout::Whole,
         .rows = 1},
        {.code = 601,
         .call = "Array(101, 0)",
         .script = "x = Dat.ToVar(img_5.CopyContours(Array(101 ,0)))",
         .answer = Variant()},
        {.code = 602,
         .call = "Array(100, 100)",
         .script = "x = Dat.ToVar(img_5.ContoursNumber(Array(100 ,100)))",
         .layout = Layout::Whole,
         .rows = 1},
        {.code = 603,
         .call = "0",
         .script = "x = Dat.ToVar(img_5.BoundingRect(0))",
         .layout = Layout::Each,
         .rows = 4},
        {.code = 604,
         .set = {{1, i4(100)}, {2, i4(100)}},
         .call = "Array(0, 100, 100, True)",
         .script = "x = Dat.ToVar(img_5.PointPolygonTest(Array(0 ,100 ,100 ,True)))",
         .layout = Layout::Whole,
         .rows = 1},
        {.code = 605,
         .call = "0",
         .script = "x = Dat.ToVar(img_5.FitEllipse(0))",
         .layout = Layout::Each,
         .rows = 5},
        {.code = 606,
         .call = "0",
         .script = "x = Dat.ToVar(img_5.ArcLength(0))",
         .layout = Layout::Whole,
         .rows = 1},
        {.code = 607,
         .call = "0",
         .script = "x = Dat.ToVar(img_5.CheckContourConvexity(0))",
         .layout = Layout::Whole,
         .rows = 1},
        {.code = 608,
         .set = {{3, rgb(255, 0, 0)}, {4, rgb(0, 0, 255)}},
         .call = "Array(101, 101, 0, 255, 0, 0, 0, 0, 255, 0, 1, 0, 0, 0)",
         .script =
             "x = Dat.ToVar(img_5.DrawContours(Array(101 ,101 ,0 ,255 ,0 ,0 ,0 ,0 ,255 ,0 ,1 ,0 ,0 ,0)))",
         .answer = Variant()},
    };
    for (const Case &c : cases)
        runOnFile(w, c);
    expectEveryOfferedCommandRan(w, 6);
}

// --- Tab 7: Blob -------------------------------------------------------------------------------------------

// FindBlobs runs first; the filter keeps every blob with an area above 0; the template of the two
// matching commands is a copy of the picture in memory 101.
TEST_F(EveryCommand, BlobCommandsRunFromTheWindow) {
    frmImage *w = openWindow(5);
    ASSERT_NE(w, nullptr);
    const auto templateIsThePicture = [this] { vexa().setImage(101, vexa().memory(5).image); };
    const Case cases[] = {
        {.code = 700,
         .call = "Array(0, 125, True, 100)",
         .script = "x = Dat.ToVar(img_5.FindBlobs(Array(0 ,125 ,True ,100)))",
         .layout = Layout::Whole,
         .rows = 1},
        {.code = 701,
         .set = {{2, choice(2)}},
         .call = "Array(0, 0, 2, 0, 0)",
         .script = "x = Dat.ToVar(img_5.BlobsFilter(Array(0 ,0 ,2 ,0 ,0)))",
         .layout = Layout::Whole,
         .rows = 1},
        {.code = 702,
         .call = "Array(0, 0, 0, 0)",
         .script = "x = Dat.ToVar(img_5.BlobResult(Array(0 ,0 ,0 ,0)))",
         .layout = Layout::Whole,
         .rows = 1},
        {.code = 703,
         .call = "0",
         .script = "x = Dat.ToVar(img_5.BlobResults(0))",
         .layout = Layout::Each,
         .rows = 17},
        {.code = 704,
         .call = "0",
         .script = "x = Dat.ToVar(img_5.BlobEllipse(0))",
         .layout = Layout::Each,
         .rows = 5},
        {.code = 705,
         .call = "Array(101, 3, 0.8, 0, 360, 1, 3, 1, 0)",
         .script = "x = Dat.ToVar(img_5.BlobMatchTemplate(Array(101 ,3 ,0.8 ,0 ,360 ,1 ,3 ,1 ,0)))",
         .layout = Layout::List,
         .rows = kHeaderAndEntries,
         .before = templateIsThePicture},
        {.code = 706,
         .call = "Array(101, 2, 0.5, 0.2, 1)",
         .script = "x = Dat.ToVar(img_5.BlobMatchShapes(Array(101 ,2 ,0.5 ,0.2 ,1)))",
         .layout = Layout::List,
         .rows = kHeaderAndEntries},
    };
    for (const Case &c : cases)
        runOnFile(w, c);
    expectEveryOfferedCommandRan(w, 7);
}

// --- Tab 8: Histogram --------------------------------------------------------------------------------------

// The picture holds every grey level once, so the histogram of 256 bins is 256 ones, which the commands
// after CalcHistEx take as their first element.
TEST_F(EveryCommand, HistogramCommandsRunFromTheWindow) {
    frmImage *w = openWindow(5);
    ASSERT_NE(w, nullptr);
    vexa().setImage(5, everyLevelOnce());
    QList<qint32> ones(256, 1);
    // The journal writes 64 elements of an array and "...".
    const QString journalBins = QStringLiteral("Array(") +
                                repeated(QStringLiteral("1"), 64, QStringLiteral(", ")) +
                                QStringLiteral(", ...)");
    const QString scriptBins = QStringLiteral("Array(") +
                               repeated(QStringLiteral("1"), 256, QStringLiteral(" ,")) + QStringLiteral(")");
    const Case cases[] = {
        {.code = 800,
         .call = "256",
         .script = "x = Dat.ToVar(img_5.CalcHistEx(256))",
         .layout = Layout::Histogram,
         .rows = 257,
         .answer = longArray(ones)},
        {.code = 801,
         .call = QStringLiteral("Array(%1, 255)").arg(journalBins),
         .script = QStringLiteral("x = Dat.ToVar(img_5.NormalizeHistEx(Array(%1 ,255)))").arg(scriptBins),
         .layout = Layout::Histogram,
         .rows = 257,
         .answer = reals(QList<double>(256, 255.0 / 256.0))},
        {.code = 802,
         .set = {{1, i4(0)}},
         .call = QStringLiteral("Array(%1, 0)").arg(journalBins),
         .script = QStringLiteral("x = Dat.ToVar(img_5.ThreshHistEx(Array(%1 ,0)))").arg(scriptBins),
         .layout = Layout::Histogram,
         .rows = 257,
         .answer = longArray(ones)},
        {.code = 803,
         .call = "101",
         .script = "x = Dat.ToVar(img_5.EqualizeHistEx(101))",
         .answer = Variant()},
        {.code = 804,
         .call = journalBins,
         .script = QStringLiteral("x = Dat.ToVar(img_5.GetMinMaxHistValue(%1))").arg(scriptBins),
         .layout = Layout::Each,
         .rows = 4,
         .after =
             [](frmImage *win) {
                 // Every bin holds 1; which of the equal bins is named is the provider's choice.
                 EXPECT_EQ(resultValue(win, 0), r8(1));
                 EXPECT_EQ(resultValue(win, 1), r8(1));
             }},
        // The mean of the levels 0 to 255.
        {.code = 805,
         .call = journalBins,
         .script = QStringLiteral("x = Dat.ToVar(img_5.HistAve(%1))").arg(scriptBins),
         .layout = Layout::Whole,
         .rows = 1,
         .answer = r8(127.5)},
        // Half of the pixels are above level 127.
        {.code = 806,
         .call = QStringLiteral("Array(%1, 0.5, True)").arg(journalBins),
         .script =
             QStringLiteral("x = Dat.ToVar(img_5.AutoThreshPTile(Array(%1 ,0.5 ,True)))").arg(scriptBins),
         .layout = Layout::Whole,
         .rows = 1,
         .answer = i4(127)},
        // A flat histogram has one mode, in its first bin.
        {.code = 807,
         .call = journalBins,
         .script = QStringLiteral("x = Dat.ToVar(img_5.AutoThreshMode(%1))").arg(scriptBins),
         .layout = Layout::Whole,
         .rows = 1,
         .answer = i4(0)},
        // A flat histogram splits best in the middle.
        {.code = 808,
         .call = journalBins,
         .script = QStringLiteral("x = Dat.ToVar(img_5.AutoThreshDiscrim(%1))").arg(scriptBins),
         .layout = Layout::Whole,
         .rows = 1,
         .answer = i4(127)},
    };
    for (const Case &c : cases)
        runOnFile(w, c);
    expectEveryOfferedCommandRan(w, 8);
}

// --- Tab 9: Matching ---------------------------------------------------------------------------------------

// The template in memory 101 is a cut-out of the chessboard; HaarDetect reads a cascade file that exists.
TEST_F(EveryCommand, MatchingCommandsRunFromTheWindow) {
    frmImage *w = openWindow(5);
    ASSERT_NE(w, nullptr);
    vexa().setImage(101, vexa().memory(5).image.copy(QRect(56, 96, 48, 48)));
    const QString cascade = file(QStringLiteral("cascade.xml"));
    {
        QFile f(cascade);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("<cascade/>\n");
    }
    const Case cases[] = {
        {.code = 900,
         .call = "Array(101, 4, 1)",
         .script = "x = Dat.ToVar(img_5.MatchTemplate(Array(101 ,4 ,1)))",
         .layout = Layout::List,
         .rows = kHeaderAndEntries},
        {.code = 901,
         .call = "Array(101, 3, 0.8, 0, 360, 1, 3, 1, 0)",
         .script = "x = Dat.ToVar(img_5.MatchTemplate2(Array(101 ,3 ,0.8 ,0 ,360 ,1 ,3 ,1 ,0)))",
         .layout = Layout::List,
         .rows = kHeaderAndEntries},
        {.code = 902,
         .call = "Array(101, 2)",
         .script = "x = Dat.ToVar(img_5.MatchShapesEx(Array(101 ,2)))",
         .layout = Layout::Whole,
         .rows = 1},
        {.code = 903,
         .call = "Array(101, 2, 0.5, 0.2, 1)",
         .script = "x = Dat.ToVar(img_5.MatchShapes2(Array(101 ,2 ,0.5 ,0.2 ,1)))",
         .layout = Layout::List,
         .rows = kHeaderAndEntries},
        {.code = 904,
         .set = {{0, Variant(cascade)}},
         .call = QStringLiteral("Array(\"%1\", 1.1, 3)").arg(cascade),
         .script = QStringLiteral("x = Dat.ToVar(img_5.HaarDetect(Array(\"%1\" ,1.1 ,3)))").arg(cascade),
         .layout = Layout::List,
         .rows = kHeaderAndEntries},
    };
    for (const Case &c : cases)
        runOnFile(w, c);
    expectEveryOfferedCommandRan(w, 9);
}

// --- Tab 10: QVAD ------------------------------------------------------------------------------------------

// The models are the picture itself (master image 0), so each search finds it once.
TEST_F(EveryCommand, QvadCommandsRunFromTheWindow) {
    frmImage *w = openWindow(5);
    ASSERT_NE(w, nullptr);
    const Case cases[] = {
        {.code = 1006,
         .call = "Array(0, -1, -1)",
         .script = "x = Dat.ToVar(img_5.QVADInit2(Array(0 ,-1 ,-1)))",
         .layout = Layout::Whole,
         .rows = 1},
        {.code = 1007,
         .call = "0",
         .script = "x = Dat.ToVar(img_5.QVADRun2(0))",
         .layout = Layout::List,
         .rows = kHeaderAndEntries},
        {.code = 1008,
         .call = "Array(0, 0, 0, 0)",
         .script = "x = Dat.ToVar(img_5.QVADInitMulti(Array(0 ,0 ,0 ,0)))",
         .layout = Layout::Whole,
         .rows = 1},
        {.code = 1009,
         .call = "Array(0, 1, -1, 0)",
         .script = "x = Dat.ToVar(img_5.QVADRunMulti(Array(0 ,1 ,-1 ,0)))",
         .layout = Layout::List,
         .rows = kHeaderAndEntries},
    };
    for (const Case &c : cases)
        runOnFile(w, c);
    expectEveryOfferedCommandRan(w, 10);
}

// --- Tab 11: Calibration -----------------------------------------------------------------------------------

// Camera 1 is calibrated on the chessboards of camera images 1 to 4; camera 0 and robot 1 get
// calibrations set by hand: camera 0 800 pixels focal length, centred on (320, 240), 1000 units above
// the world's origin; robot 1 the world shifted by (1, 2, 3). FindChessboardCorners reads a small board
// of 3 x 2 inner corners, whose corners DrawChessboardCorners then draws.
TEST_F(EveryCommand, CalibrationCommandsRunFromTheWindow) {
    frmImage *w = openWindow(5);
    ASSERT_NE(w, nullptr);
    const Variant identityAndZ1000 = reals({1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 1000});
    const Variant robotShift = reals({1, 0, 0, 0, 1, 0, 0, 0, 1, 1, 2, 3});
    const Case cases[] = {
        {.code = 1100,
         .set = {{0, i4(1)}, {1, i4(4)}},
         .call = "Array(1, 4, 14, 11, 10, 1, 1)",
         .script = "x = Dat.ToVar(img_5.CalibrateCamera(Array(1 ,4 ,14 ,11 ,10 ,1 ,1)))",
         .answer = Variant()},
        {.code = 1101,
         .set = {{0, i4(3)}},
         .call = "Array(3, 14, 11, 10, 1, 1)",
         .script = "x = Dat.ToVar(img_5.ModifyCamCalExtDat(Array(3 ,14 ,11 ,10 ,1 ,1)))",
         .answer = Variant()},
        {.code = 1102,
         .set = {{1, r8(800)},
                 {2, r8(800)},
                 {3, r8(320)},
                 {4, r8(240)},
                 {11, r8(1)},
                 {15, r8(1)},
                 {19, r8(1)},
                 {22, r8(500)}},
         .call = "Array(Array(800, 800, 320, 240), Array(0, 0, 0, 0), "
                 "Array(1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 500), 0)",
         .script = "x = Dat.ToVar(img_5.SetCamCalDat(Array(Array(800 ,800 ,320 ,240) ,Array(0 ,0 ,0 ,0) ,"
                   "Array(1 ,0 ,0 ,0 ,1 ,0 ,0 ,0 ,1 ,0 ,0 ,500) ,0)))",
         .answer = Variant()},
        // The record's rows, copied into SetCamCalDat's rows of the same positions.
        {.code = 1103,
         .call = "0",
         .script = "x = Dat.ToVar(img_5.GetCamCalDat(0))",
         .layout = Layout::Record,
         .rows = 23,
         .answer = vars({reals({800, 800, 320, 240}), reals({0, 0, 0, 0}),
                         reals({1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 500})}),
         .after =
             [](frmImage *win) {
                 EXPECT_EQ(resultTag(win, 0), reals({800, 800, 320, 240}));
                 EXPECT_EQ(resultValue(win, 3), r8(320));
                 EXPECT_EQ(resultTag(win, 5), reals({0, 0, 0, 0}));
                 EXPECT_EQ(resultValue(win, 22), r8(500));
                 EXPECT_EQ(paramOf(win, 1102, 3), r8(320));
                 EXPECT_EQ(paramOf(win, 1102, 22), r8(500));
             }},
        {.code = 1104,
         .set = {{1, r8(1)}, {5, r8(1)}, {9, r8(1)}, {12, r8(1000)}},
         .call = "Array(Array(1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 1000), 0)",
         .script =
             "x = Dat.ToVar(img_5.SetCamCalExtDat(Array(Array(1 ,0 ,0 ,0 ,1 ,0 ,0 ,0 ,1 ,0 ,0 ,1000) ,0)))",
         .answer = Variant()},
        {.code = 1105,
         .call = "Array(False, 0)",
         .script = "x = Dat.ToVar(img_5.GetCamCalExtDat(Array(False ,0)))",
         .layout = Layout::Record,
         .rows = 13,
         .answer = identityAndZ1000,
         .after =
             [](frmImage *win) {
                 EXPECT_EQ(resultValue(win, 1), r8(1));
                 EXPECT_EQ(resultValue(win, 12), r8(1000));
                 EXPECT_EQ(paramOf(win, 1104, 12), r8(1000));
             }},
        // The middle of the picture sees the world's origin.
        {.code = 1106,
         .set = {{0, r8(320)}, {1, r8(240)}},
         .call = "Array(320, 240, 0, 0, True)",
         .script = "x = Dat.ToVar(img_5.GetPosFromCam(Array(320 ,240 ,0 ,0 ,True)))",
         .layout = Layout::Each,
         .rows = 3,
         .answer = reals({0, 0, 0})},
        {.code = 1107,
         .call = "Array(0, 0, 0, 0)",
         .script = "x = Dat.ToVar(img_5.GetCamPos(Array(0 ,0 ,0 ,0)))",
         .layout = Layout::Each,
         .rows = 2,
         .answer = reals({320, 240})},
        {.code = 1108,
         .call = "Array(101, 0)",
         .script = "x = Dat.ToVar(img_5.Undistort2(Array(101 ,0)))",
         .answer = Variant()},
        // The corners lie where the squares meet; the provider refines them to its own precision.
        {.code = 1109,
         .set = {{0, i4(3)}, {1, i4(2)}},
         .call = "Array(3, 2, 1)",
         .script = "x = Dat.ToVar(img_5.FindChessboardCorners(Array(3 ,2 ,1)))",
         .layout = Layout::Record,
         .rows = 8,
         .before = [this] { vexa().setImage(5, smallBoard()); },
         .after =
             [](frmImage *win) {
                 const QList<QPointF> meet{{31.5, 31.5}, {47.5, 31.5}, {63.5, 31.5},
                                           {31.5, 47.5}, {47.5, 47.5}, {63.5, 47.5}};
                 EXPECT_EQ(resultValue(win, 0), i4(1));
                 const Variant found = win->commands().Item(1109)->Result.array().at(1);
                 EXPECT_EQ(resultTag(win, 1), found);
                 for (qint32 i = 0; i < 6; ++i) {
                     const Variant corner = resultTag(win, 2 + i);
                     EXPECT_EQ(corner, found.array().at(i)) << "row " << 2 + i;
                     EXPECT_NEAR(corner.array().at(0).toR8(), meet[i].x(), 0.01) << "row " << 2 + i;
                     EXPECT_NEAR(corner.array().at(1).toR8(), meet[i].y(), 0.01) << "row " << 2 + i;
                 }
             }},
    };
    for (const Case &c : cases)
        runOnFile(w, c);

    // The corners FindChessboardCorners found, as the journal writes singles (shortest) and as the
    // script does (seven digits).
    const Variant found = vexa().memory(5).last->result.array().at(1);
    QStringList journalCorners, scriptCorners;
    for (const Variant &corner : found.array().toList()) {
        const double x = corner.array().at(0).toR8(), y = corner.array().at(1).toR8();
        journalCorners.append(QStringLiteral("Array(%1, %2)")
                                  .arg(QString::number(x, 'g', QLocale::FloatingPointShortest),
                                       QString::number(y, 'g', QLocale::FloatingPointShortest)));
        scriptCorners.append(
            QStringLiteral("Array(%1 ,%2)").arg(QString::number(x, 'g', 7), QString::number(y, 'g', 7)));
    }
    const Case afterTheBoard[] = {
        // The found flag and the corners of the last FindChessboardCorners.
        {.code = 1110,
         .set = {{1, i4(3)}, {2, i4(2)}},
         .call =
             QStringLiteral("Array(101, 3, 2, 1, Array(%1))").arg(journalCorners.join(QStringLiteral(", "))),
         .script =
             QStringLiteral("x = Dat.ToVar(img_5.DrawChessboardCorners(Array(101 ,3 ,2 ,1 ,Array(%1))))")
                 .arg(scriptCorners.join(QStringLiteral(" ,"))),
         .answer = Variant()},
        {.code = 1111,
         .set = {{2, rgb(0, 255, 0)}},
         .call = "Array(101, 0, 0, 255, 0)",
         .script = "x = Dat.ToVar(img_5.DrawXYAxes(Array(101 ,0 ,0 ,255 ,0)))",
         .answer = Variant()},
        // Four pairs that span space, the robot's points shifted by (10, 20, 30).
        {.code = 1112,
         .entries = {pair3(0, 0, 0, 10, 20, 30), pair3(100, 0, 0, 110, 20, 30), pair3(0, 100, 0, 10, 120, 30),
                     pair3(0, 0, 100, 10, 20, 130)},
         .call = "Array(1, Array("
                 "Array(Array(0, 0, 0), Array(10, 20, 30)), Array(Array(100, 0, 0), Array(110, 20, 30)), "
                 "Array(Array(0, 100, 0), Array(10, 120, 30)), Array(Array(0, 0, 100), Array(10, 20, 130))))",
         .script =
             "x = Dat.ToVar(img_5.CalibrateRobot(Array(1 ,Array("
             "Array(Array(0 ,0 ,0) ,Array(10 ,20 ,30)) ,Array(Array(100 ,0 ,0) ,Array(110 ,20 ,30)) ,"
             "Array(Array(0 ,100 ,0) ,Array(10 ,120 ,30)) ,Array(Array(0 ,0 ,100) ,Array(10 ,20 ,130))))))",
         .answer = Variant()},
        {.code = 1113,
         .set = {{2, r8(1)}, {6, r8(1)}, {10, r8(1)}, {11, r8(1)}, {12, r8(2)}, {13, r8(3)}},
         .call = "Array(1, 1, 0, 0, 0, 1, 0, 0, 0, 1, 1, 2, 3)",
         .script = "x = Dat.ToVar(img_5.SetRobCalDat(Array(1 ,1 ,0 ,0 ,0 ,1 ,0 ,0 ,0 ,1 ,1 ,2 ,3)))",
         .answer = Variant()},
        // The record's rows, copied into SetRobCalDat's rows one position further on.
        {.code = 1114,
         .call = "Array(1, False)",
         .script = "x = Dat.ToVar(img_5.GetRobCalDat(Array(1 ,False)))",
         .layout = Layout::Record,
         .rows = 13,
         .answer = robotShift,
         .after =
             [](frmImage *win) {
                 EXPECT_EQ(resultValue(win, 1), r8(1));
                 EXPECT_EQ(resultValue(win, 12), r8(3));
                 EXPECT_EQ(paramOf(win, 1113, 0), i4(1)) << "the robot row keeps its value";
                 EXPECT_EQ(paramOf(win, 1113, 13), r8(3));
             }},
        {.code = 1115,
         .set = {{1, r8(11)}, {2, r8(22)}, {3, r8(33)}},
         .call = "Array(1, 11, 22, 33)",
         .script = "x = Dat.ToVar(img_5.GetPosFromRob(Array(1 ,11 ,22 ,33)))",
         .layout = Layout::Each,
         .rows = 3,
         .answer = reals({10, 20, 30})},
        {.code = 1116,
         .set = {{1, r8(10)}, {2, r8(20)}, {3, r8(30)}},
         .call = "Array(1, 10, 20, 30)",
         .script = "x = Dat.ToVar(img_5.GetRobPos(Array(1 ,10 ,20 ,30)))",
         .layout = Layout::Each,
         .rows = 3,
         .answer = reals({11, 22, 33})},
        {.code = 1117,
         .set = {{0, r8(320)}, {1, r8(240)}},
         .call = "Array(320, 240, 0, 0, 1, True)",
         .script = "x = Dat.ToVar(img_5.GetRobPosFromCam(Array(320 ,240 ,0 ,0 ,1 ,True)))",
         .layout = Layout::Each,
         .rows = 3,
         .answer = reals({1, 2, 3})},
        {.code = 1118,
         .set = {{0, r8(1)}, {1, r8(2)}, {2, r8(3)}},
         .call = "Array(1, 2, 3, 0, 1)",
         .script = "x = Dat.ToVar(img_5.GetCamPosFromRob(Array(1 ,2 ,3 ,0 ,1)))",
         .layout = Layout::Each,
         .rows = 2,
         .answer = reals({320, 240})},
        {.code = 1119,
         .set = {{1, str("Left camera")}},
         .call = "Array(0, \"Left camera\")",
         .script = "x = Dat.ToVar(img_5.SetCamDescription(Array(0 ,\"Left camera\")))",
         .answer = Variant()},
        {.code = 1120,
         .call = "0",
         .script = "x = Dat.ToVar(img_5.GetCamDescription(0))",
         .layout = Layout::Whole,
         .rows = 1,
         .answer = str("Left camera")},
        {.code = 1121,
         .set = {{1, str("Arm")}},
         .call = "Array(1, \"Arm\")",
         .script = "x = Dat.ToVar(img_5.SetRobDescription(Array(1 ,\"Arm\")))",
         .answer = Variant()},
        {.code = 1122,
         .call = "1",
         .script = "x = Dat.ToVar(img_5.GetRobDescription(1))",
         .layout = Layout::Whole,
         .rows = 1,
         .answer = str("Arm")},
    };
    for (const Case &c : afterTheBoard)
        runOnFile(w, c);
    expectEveryOfferedCommandRan(w, 11);
}

// --- Tab 12: Misc ------------------------------------------------------------------------------------------

// The corner, moment and measuring commands read one white dot at (10, 10), so that what the first of
// each pair answers is known here and the second takes it; the others read camera image 1's pattern.
TEST_F(EveryCommand, MiscCommandsRunFromTheWindow) {
    frmImage *w = openWindow(5);
    ASSERT_NE(w, nullptr);
    vexa().setImage(5, oneDot());
    const auto thePattern = [this] { vexa().setImage(5, vexa().memory(1).image); };
    const auto previousIsThePicture = [this] { vexa().setImage(101, vexa().memory(5).image); };
    const Case cases[] = {
        {.code = 1200,
         .set = {{0, i4(1)}},
         .call = "Array(1, 0.001, 50, 3)",
         .script = "x = Dat.ToVar(img_5.GoodFeaturesToTrackEx(Array(1 ,0.001 ,50 ,3)))",
         .layout = Layout::List,
         .rows = 2,
         .answer = vars({singles({10, 10})})},
        // The corners of the last GoodFeaturesToTrackEx.
        {.code = 1201,
         .call = "Array(Array(Array(10, 10)), 5, 5, -1, -1, 1, 10, 1)",
         .script =
             "x = Dat.ToVar(img_5.FindCornerSubPixEx(Array(Array(Array(10 ,10)) ,5 ,5 ,-1 ,-1 ,1 ,10 ,1)))",
         .layout = Layout::List,
         .rows = 2,
         .answer = vars({singles({10, 10})})},
        // The dot weighs 1: m00 1, m10 10, m01 10, then 100 and 1000 for the higher orders.
        {.code = 1202,
         .set = {{0, i4(0)}},
         .call = "0",
         .script = "x = Dat.ToVar(img_5.MomentsEx(0))",
         .layout = Layout::Record,
         .rows = 20,
         .answer = vars({reals({1, 10, 10, 100, 100, 100, 1000, 1000, 1000, 1000}),
                         reals({0, 0, 0, 0, 0, 0, 0}), r8(1)}),
         .after =
             [](frmImage *win) {
                 EXPECT_EQ(resultTag(win, 0), reals({1, 10, 10, 100, 100, 100, 1000, 1000, 1000, 1000}));
                 EXPECT_EQ(resultValue(win, 1), r8(1));
                 EXPECT_EQ(resultValue(win, 10), r8(1000));
                 EXPECT_EQ(resultTag(win, 11), reals({0, 0, 0, 0, 0, 0, 0}));
                 EXPECT_EQ(resultValue(win, 19), r8(1));
             }},
        // The spatial moments of the last MomentsEx: area 1 at (10, 10).
        {.code = 1203,
         .call = "Array(1, 10, 10, 100, 100, 100, 1000, 1000, 1000, 1000)",
         .script =
             "x = Dat.ToVar(img_5.MeasureInfo(Array(1 ,10 ,10 ,100 ,100 ,100 ,1000 ,1000 ,1000 ,1000)))",
         .layout = Layout::Places,
         .rows = 3,
         .answer = reals({1, 10, 10, 0}),
         .after =
             [](frmImage *win) {
                 EXPECT_EQ(resultValue(win, 0), r8(1));
                 EXPECT_EQ(resultTag(win, 1), vars({r8(10), r8(10)}));
                 EXPECT_EQ(resultValue(win, 2), r8(0));
             }},
        {.code = 1204,
         .call = "Array(0, 1, 1, 100, 0, 0)",
         .script = "x = Dat.ToVar(img_5.HoughLines(Array(0 ,1 ,1 ,100 ,0 ,0)))",
         .layout = Layout::List,
         .rows = kHeaderAndEntries,
         .before = thePattern},
        {.code = 1205,
         .call = "Array(5, 10, 100, 100, 0, 0)",
         .script = "x = Dat.ToVar(img_5.HoughCircles(Array(5 ,10 ,100 ,100 ,0 ,0)))",
         .layout = Layout::List,
         .rows = kHeaderAndEntries},
        {.code = 1206,
         .call = "Array(101, 102, 103)",
         .script = "x = Dat.ToVar(img_5.DFTEx(Array(101 ,102 ,103)))",
         .answer = Variant()},
        // The parts DFTEx just wrote.
        {.code = 1207,
         .call = "Array(101, 102, 103)",
         .script = "x = Dat.ToVar(img_5.IDFT(Array(101 ,102 ,103)))",
         .answer = Variant()},
        {.code = 1208,
         .call = "Array(101, 5, 5)",
         .script = "x = Dat.ToVar(img_5.OpticalFlowEx(Array(101 ,5 ,5)))",
         .layout = Layout::List,
         .rows = kHeaderAndEntries,
         .before = previousIsThePicture},
        // A box of 10 x 10 around the origin: its corners from the bottom left, clockwise.
        {.code = 1209,
         .call = "Array(0, 0, 10, 10, 0)",
         .script = "x = Dat.ToVar(img_5.BoxPoints(Array(0 ,0 ,10 ,10 ,0)))",
         .layout = Layout::WholeEachTag,
         .rows = 5,
         .answer = vars({singles({-5, 5}), singles({-5, -5}), singles({5, -5}), singles({5, 5})})},
        {.code = 1210,
         .call = "0",
         .script = "x = Dat.ToVar(img_5.QRDecode(0))",
         .layout = Layout::Record,
         .rows = 25,
         .after =
             [](frmImage *win) {
                 EXPECT_EQ(resultValue(win, 0), str(""));
                 EXPECT_EQ(resultTag(win, 1).array().size(), 23);
             }},
        {.code = 1211,
         .call = "Empty",
         .script = "x = Dat.ToVar(img_5.OCRead)",
         .layout = Layout::Whole,
         .rows = 1},
        // The corners of a square of 100 mapped onto a square of 200: a scaling by 2.
        {.code = 1212,
         .entries = {pair2(0, 0, 0, 0), pair2(100, 0, 200, 0), pair2(0, 100, 0, 200),
                     pair2(100, 100, 200, 200)},
         .call = "Array(Array(Array(0, 0), Array(0, 0)), Array(Array(100, 0), Array(200, 0)), "
                 "Array(Array(0, 100), Array(0, 200)), Array(Array(100, 100), Array(200, 200)))",
         .script = "x = Dat.ToVar(img_5.FindHomography(Array("
                   "Array(Array(0 ,0) ,Array(0 ,0)) ,Array(Array(100 ,0) ,Array(200 ,0)) ,"
                   "Array(Array(0 ,100) ,Array(0 ,200)) ,Array(Array(100 ,100) ,Array(200 ,200)))))",
         .layout = Layout::Each,
         .rows = 9,
         .after =
             [](frmImage *win) {
                 const QList<double> scaling{2, 0, 0, 0, 2, 0, 0, 0, 1};
                 for (qint32 i = 0; i < 9; ++i)
                     EXPECT_NEAR(resultValue(win, i).toR8(), scaling[i], 1e-9) << "row " << i;
             }},
        // Each point followed from memory 101 into the picture.
        {.code = 1213,
         .entries = {point(100, 100), point(200, 200)},
         .call = "Array(101, Array(Array(100, 100), Array(200, 200)), 10, 10, 4)",
         .script = "x = Dat.ToVar(img_5.OpticalFlowPyrEx("
                   "Array(101 ,Array(Array(100 ,100) ,Array(200 ,200)) ,10 ,10 ,4)))",
         .layout = Layout::List,
         .rows = 3},
    };
    for (const Case &c : cases)
        runOnFile(w, c);
    expectEveryOfferedCommandRan(w, 12);
}

// --- Tab 13: Video -----------------------------------------------------------------------------------------

// The window of camera image 3; the answers are those of a camera that nothing has changed before.
TEST_F(EveryCommand, VideoCommandsRunOnTheController) {
    frmImage *w = openWindow(3);
    ASSERT_NE(w, nullptr);
    const Case cases[] = {
        // SetCtrlMode offers the mode just read.
        {.code = 1300,
         .call = "3",
         .script = "x = ipr.GetCtrlMode(3)",
         .layout = Layout::Whole,
         .rows = 1,
         .answer = i4(0),
         .after = [](frmImage *win) { EXPECT_EQ(paramOf(win, 1301, 0), i4(0)); }},
        {.code = 1301,
         .set = {{0, i4(2)}},
         .call = "Array(3, 2)",
         .script = "ipr.SetCtrlMode Array(3 ,2)",
         .layout = Layout::RowsUnchanged,
         .answer = Variant()},
        // Pan: -180 to 180 by 1, default 0, manual only.
        {.code = 1302,
         .call = "Array(3, 0)",
         .script = "x = ipr.GetRangeCameraCtrl(Array(3 ,0))",
         .layout = Layout::Each,
         .rows = 5,
         .answer = longArray({-180, 180, 1, 0, 2})},
        {.code = 1303,
         .call = "Array(3, 0)",
         .script = "x = ipr.GetCameraCtrl(Array(3 ,0))",
         .layout = Layout::Each,
         .rows = 2,
         .answer = longArray({0, 2})},
        {.code = 1304,
         .set = {{1, i4(10)}},
         .call = "Array(3, 0, 10, 2)",
         .script = "ipr.SetCameraCtrl Array(3 ,0 ,10 ,2)",
         .layout = Layout::RowsUnchanged,
         .answer = Variant()},
        // Brightness: -64 to 64 by 1, default 0, manual only.
        {.code = 1305,
         .call = "Array(3, 0)",
         .script = "x = ipr.GetRangeVideoProcAmp(Array(3 ,0))",
         .layout = Layout::Each,
         .rows = 5,
         .answer = longArray({-64, 64, 1, 0, 2})},
        {.code = 1306,
         .call = "Array(3, 0)",
         .script = "x = ipr.GetVideoProcAmp(Array(3 ,0))",
         .layout = Layout::Each,
         .rows = 2,
         .answer = longArray({0, 2})},
        {.code = 1307,
         .set = {{1, i4(5)}},
         .call = "Array(3, 0, 5, 2)",
         .script = "ipr.SetVideoProcAmp Array(3 ,0 ,5 ,2)",
         .layout = Layout::RowsUnchanged,
         .answer = Variant()},
        {.code = 1310,
         .call = "Array(3)",
         .script = "ipr.ExtExecSoftTrigger Array(3)",
         .layout = Layout::RowsUnchanged,
         .answer = Variant()},
        // The text 42 as the value type I4 (index 5); the camera answers with what it was given.
        {.code = 1311,
         .set = {{0, str("Gain")}, {1, choice(5)}, {2, str("42")}},
         .call = "Array(3, \"Gain\", 42)",
         .script = "ipr.ExtInvoke Array(3 ,\"Gain\" ,42)",
         .layout = Layout::DisplayText,
         .rows = 1,
         .answer = i4(42),
         .text = "42 (I4)"},
        {.code = 1312,
         .call = "Array(3)",
         .script = "ipr.ExtRefreshImage Array(3)",
         .layout = Layout::RowsUnchanged,
         .answer = Variant()},
        {.code = 1313,
         .call = "3",
         .script = "x = ipr.ExtConnect(3)",
         .layout = Layout::HelpText,
         .rows = 1,
         .answer = i4(1),
         .after =
             [this](frmImage *win) {
                 EXPECT_EQ(resultValue(win, 0), i4(1));
                 EXPECT_EQ(imageNode(3)->text(0), QStringLiteral("3 - Connected (conn=usb:0)"));
             }},
        {.code = 1314,
         .call = "Array(3)",
         .script = "ipr.ExtDisconnect Array(3)",
         .layout = Layout::RowsUnchanged,
         .answer = Variant(),
         .after = [this](frmImage *) { EXPECT_EQ(imageNode(3)->text(0), QStringLiteral("3")); }},
        {.code = 1315,
         .call = "3",
         .script = "x = ipr.ExtIsConnected(3)",
         .layout = Layout::Whole,
         .rows = 1,
         .answer = Variant(false)},
        // ExtSetConnectOption offers the option just read.
        {.code = 1316,
         .call = "3",
         .script = "x = ipr.ExtGetConnectOption(3)",
         .layout = Layout::Whole,
         .rows = 1,
         .answer = str("conn=usb:0"),
         .after = [](frmImage *win) { EXPECT_EQ(paramOf(win, 1317, 0), str("conn=usb:0")); }},
        {.code = 1317,
         .set = {{0, str("conn=eth:1")}},
         .call = "Array(3, \"conn=eth:1\")",
         .script = "ipr.ExtSetConnectOption Array(3 ,\"conn=eth:1\")",
         .layout = Layout::RowsUnchanged,
         .answer = Variant()},
    };
    for (const Case &c : cases)
        runOnController(w, c);
    expectEveryOfferedCommandRan(w, 13);
}

} // namespace
