// The look-up-table editor: the rule for typed levels, the reading of the provider's tables and their
// conversion back to bytes as plain functions; then the window on a loaded local frame, checked on the
// provider's call journal, its tables, the boxes shown and the log pane.
#include "core/Forms.h"
#include "platform/ozar/sim/SimWorld.h"
#include "tests/support/FrameFixture.h"
#include "tests/support/WindowLayout.h"
#include "tools/LutChart.h"
#include "tools/LutTableModel.h"
#include "tools/frmLUTEditor.h"

#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTimer>

#include <cmath>

namespace {

// --- Typed levels ------------------------------------------------------------------------------------

// The text is a number under the regional settings that rounds, halves to even, into 0..255; the
// number comes back unrounded.
TEST(LutLevelRule, AcceptsWhatRoundsIntoAByte) {
    const struct {
        const char *text;
        std::optional<double> level;
    } cases[] = {
        {"0", 0.0},       {"255", 255.0}, {"12.6", 12.6},
        {"254.5", 254.5}, {" 7 ", 7.0}, // blanks around a number are allowed
        {"&HFF", 255.0},                // a hexadecimal whole number
        {"-0.5", -0.5},                 // rounds to 0
        {"255.5", {}},                  // rounds to 256
        {"-0.6", {}},                   // rounds to -1
        {"256", {}},      {"-1", {}},     {"abc", {}},
        {"", {}},         {"12abc", {}},  {"True", {}}, // a Boolean text is no number here
        {"1e20", {}},                                   // beyond a whole 32-bit number
        {"1e400", {}},                                  // beyond a double
        {"12,6", {}},                                   // not with "." as the decimal point
    };
    for (const auto &c : cases)
        EXPECT_EQ(acceptedLutLevel(QString::fromLatin1(c.text)), c.level) << c.text;
}

TEST(LutLevelRule, FollowsTheRegionalDecimalPoint) {
    RegionalSettings::setDecimalPoint(QLatin1Char(','));
    const std::optional<double> comma = acceptedLutLevel(QStringLiteral("12,6"));
    const std::optional<double> point = acceptedLutLevel(QStringLiteral("12.6"));
    RegionalSettings::setDecimalPoint(QLatin1Char('.'));
    EXPECT_EQ(comma, 12.6);
    EXPECT_EQ(point, std::nullopt);
}

// --- The provider's answer ----------------------------------------------------------------------------

Variant channelOf(const QList<Variant> &values, int elemType = VT_VARIANT, qint32 lower = 0) {
    return Variant(VariantArray::fromList(elemType, values, lower));
}

QList<Variant> levels(int count, const Variant &value = Variant(quint8(7))) {
    return QList<Variant>(count, value);
}

Variant tableOf(const QList<Variant> &channels, qint32 lower = 0) {
    return Variant(VariantArray::fromList(VT_VARIANT, channels, lower));
}

TEST(LutAnswer, ReadsByteArraysAndArraysOfNumbers) {
    QByteArray red(256, 0);
    for (int i = 0; i < 256; ++i)
        red[i] = char(255 - i);
    QList<Variant> green;
    for (int i = 0; i < 256; ++i)
        green.append(Variant(double(i) + 0.5));
    // A channel that reaches beyond 255 is read up to 255.
    const LutTable t = readLutAnswer(tableOf(
        {Variant::fromBytes(red), channelOf(green), channelOf(levels(300, Variant(qint16(300))), VT_I2)}));
    EXPECT_EQ(t.levels[0][0], 255);
    EXPECT_EQ(t.texts[0][0], QStringLiteral("255"));
    EXPECT_EQ(t.levels[0][255], 0);
    EXPECT_EQ(t.levels[1][12], 12.5);
    EXPECT_EQ(t.texts[1][12], QStringLiteral("12.5"));
    // A number beyond a level is still a number: Set refuses it later.
    EXPECT_EQ(t.texts[2][255], QStringLiteral("300"));
}

// Nothing is read unless all three channels hold numbers for every level; the fault is named.
TEST(LutAnswer, RefusesEveryOtherShape) {
    const Variant good = channelOf(levels(256));
    QList<Variant> withText = levels(256);
    withText[40] = Variant(QStringLiteral("12"));
    QList<Variant> withBool = levels(256);
    withBool[3] = Variant(true);
    QList<Variant> withNaN = levels(256);
    withNaN[9] = Variant(std::nan(""));
    const struct {
        const char *what;
        Variant answer;
        qint32 number;
        const char *says;
    } cases[] = {
        {"Empty", Variant(), 13, "the look-up table is no list of channels"},
        {"a number", Variant(qint32(5)), 13, "the look-up table is no list of channels"},
        {"two channels", tableOf({good, good}), 9, "the look-up table holds channels 0 to 1, not 0 to 2"},
        {"channels from 1", tableOf({good, good, good}, 1), 9, "holds channels 1 to 3, not 0 to 2"},
        {"255 levels", tableOf({good, channelOf(levels(255)), good}), 9,
         "the G channel holds levels 0 to 254, not 0 to 255"},
        {"levels from 1", tableOf({good, good, channelOf(levels(256), VT_VARIANT, 1)}), 9,
         "the B channel holds levels 1 to 256, not 0 to 255"},
        {"a channel that is a number", tableOf({good, Variant(qint32(1)), good}), 13,
         "the G channel is no list of levels"},
        {"a text element", tableOf({channelOf(withText), good, good}), 13,
         "level 40 of the R channel (BSTR) is no number"},
        {"a Boolean element", tableOf({good, good, channelOf(withBool)}), 13,
         "level 3 of the B channel (BOOL) is no number"},
        {"a NaN element", tableOf({good, channelOf(withNaN), good}), 13, "level 9 of the G channel (R8)"},
    };
    for (const auto &c : cases) {
        try {
            readLutAnswer(c.answer);
            ADD_FAILURE() << c.what << " was read";
        } catch (const AutomationError &e) {
            EXPECT_EQ(e.number(), c.number) << c.what;
            EXPECT_TRUE(e.description().contains(QString::fromLatin1(c.says)))
                << c.what << ": " << e.description().toStdString();
        }
    }
}

// --- Back to bytes ------------------------------------------------------------------------------------

LutTable uniformTable(const QString &text) {
    LutTable t;
    for (auto &channel : t.texts)
        channel.fill(text);
    return t;
}

TEST(LutBytes, RoundsEveryCellHalvesToEven) {
    LutTableModel model;
    model.setTable(uniformTable(QStringLiteral("1")));
    const struct {
        int level, channel;
        const char *text;
        char byte;
    } cells[] = {
        {0, 0, "12.6", 13}, {1, 0, "254.5", char(254)}, {2, 1, "0.5", 0},
        {3, 1, "1.5", 2},   {4, 2, " 255 ", char(255)}, {5, 2, "-0.5", 0},
    };
    for (const auto &c : cells)
        model.setCellText(c.level, c.channel, QString::fromLatin1(c.text));
    const std::array<QByteArray, 3> bytes = model.toBytes();
    for (const auto &c : cells)
        EXPECT_EQ(bytes[size_t(c.channel)][c.level], c.byte) << c.text;
    EXPECT_EQ(bytes[2][255], 1);
}

// One cell that is no byte fails the whole conversion, naming the first such cell.
TEST(LutBytes, TheFirstCellThatIsNoByteFailsTheWhole) {
    const struct {
        const char *text;
        qint32 number;
        const char *says;
    } cases[] = {
        {"", 13, "Type mismatch: the G level of input 200 (\"\") is no number"},
        {"abc", 13, "Type mismatch: the G level of input 200 (\"abc\") is no number"},
        {"256", 6, "Overflow: the G level of input 200 (\"256\") is no level 0 to 255"},
        {"1e400", 6, "Overflow: the G level of input 200 (\"1e400\") is no level 0 to 255"},
    };
    for (const auto &c : cases) {
        LutTableModel model;
        model.setTable(uniformTable(QStringLiteral("9")));
        model.setCellText(200, 1, QString::fromLatin1(c.text));
        model.setCellText(201, 2, QStringLiteral("-5")); // later: not the one named
        try {
            model.toBytes();
            ADD_FAILURE() << c.text << " was converted";
        } catch (const AutomationError &e) {
            EXPECT_EQ(e.number(), c.number) << c.text;
            EXPECT_EQ(e.description(), QString::fromLatin1(c.says));
        }
    }
}

// --- The window -----------------------------------------------------------------------------------------

// Table n: R rises from n, G falls from 255, B stays at 20 n. The curves lie apart away from their crossings.
ozarsim::ImageProvider::Lut sampleTable(int n) {
    ozarsim::ImageProvider::Lut lut{};
    for (int i = 0; i < 256; ++i) {
        lut[0][size_t(i)] = quint8(qMin(255, i + n));
        lut[1][size_t(i)] = quint8(255 - i);
        lut[2][size_t(i)] = quint8(20 * n);
    }
    return lut;
}

class LUTEditorTest : public FrameFixture {
protected:
    void SetUp() override {
        FrameFixture::SetUp();
        frame = load(true);
        for (int n = 1; n <= 10; ++n)
            vexa().lut(n) = sampleTable(n);
        world->clearJournal();
        logBefore = logLines(frame).size();
        scriptBefore = g_oScriptGen->Body();
    }

    ozarsim::ImageProvider &vexa() { return world->localVexa(); }

    frmLUTEditor *open() {
        auto *editor = new frmLUTEditor(frame);
        editor->Load();
        editor->show();
        return editor;
    }
    static frmLUTEditor *loadedEditor() {
        return static_cast<frmLUTEditor *>(Forms::Find(QStringLiteral("frmLUTEditor")));
    }
    static QString cell(frmLUTEditor *e, int level, int col) {
        return e->lutModel()->index(level, col).data().toString();
    }
    // Edits a value cell in place as a user does: the editor opens, takes the text, and Enter ends it.
    static void type(frmLUTEditor *e, int level, int col, const QString &text) {
        const QModelIndex index = e->lutModel()->index(level, col);
        e->itgLUT->setCurrentIndex(index);
        e->itgLUT->edit(index);
        QLineEdit *editor = nullptr;
        for (QLineEdit *line : e->itgLUT->viewport()->findChildren<QLineEdit *>()) {
            if (line->isVisible())
                editor = line;
        }
        ASSERT_NE(editor, nullptr);
        editor->setText(text);
        QTest::keyClick(editor, Qt::Key_Return);
        // The commit is queued by the view; the editor goes after it.
        QCoreApplication::sendPostedEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    QStringList lutCalls() const {
        QStringList out;
        for (const QString &line : world->journalTexts()) {
            if (line.contains(QLatin1String("LUT\"")))
                out.append(line);
        }
        return out;
    }
    QStringList newLogLines() const { return logLines(frame).mid(logBefore); }
    // The cells and points of a table as the provider holds it.
    static void expectShows(frmLUTEditor *e, const ozarsim::ImageProvider::Lut &lut, const char *what) {
        for (int c = 0; c < 3; ++c) {
            for (int i = 0; i < 256; ++i) {
                const quint8 level = lut[size_t(c)][size_t(i)];
                ASSERT_EQ(cell(e, i, c + 1), QString::number(level))
                    << what << " channel " << c << " level " << i;
                ASSERT_EQ(e->chtLUT->point(c, i), QPointF(i, level))
                    << what << " channel " << c << " level " << i;
            }
        }
    }

    frmMDI *frame = nullptr;
    qsizetype logBefore = 0;
    QString scriptBefore;
};

// Opening adds "LUTEdit", reads table 1 once, and shows it in the grid and the chart.
TEST_F(LUTEditorTest, OpeningShowsTable1FromOneRead) {
    frmLUTEditor *e = open();
    EXPECT_EQ(world->journalTexts(), (QStringList{QStringLiteral("ipr.AddFile(\"LUTEdit\", \"ID=1\")"),
                                                  QStringLiteral("ipr/LUTEdit.Execute(\"GetLUT\", \"1\")")}));
    EXPECT_TRUE(g_oIpr->Files()->IsMember(QStringLiteral("LUTEdit")));
    EXPECT_EQ(e->windowTitle(), QStringLiteral("Look-up table editor"));
    ASSERT_EQ(e->cmbLUTID->count(), 10);
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(e->cmbLUTID->itemText(i), QString::number(i + 1));
    EXPECT_EQ(e->cmbLUTID->currentText(), QStringLiteral("1"));

    const LutTableModel *m = e->lutModel();
    ASSERT_EQ(m->rowCount(), 256);
    ASSERT_EQ(m->columnCount(), 4);
    const QStringList headers{QString(), QStringLiteral("R"), QStringLiteral("G"), QStringLiteral("B")};
    for (int c = 0; c < 4; ++c) {
        EXPECT_EQ(m->headerData(c, Qt::Horizontal).toString(), headers[c]);
        EXPECT_EQ(e->itgLUT->columnWidth(c), 40);
        EXPECT_EQ(m->index(0, c).data(Qt::TextAlignmentRole).value<Qt::Alignment>() &
                      Qt::AlignHorizontal_Mask,
                  Qt::AlignRight);
    }
    for (int i = 0; i < 256; ++i) {
        EXPECT_EQ(cell(e, i, 0), QString::number(i));
        for (int s = 0; s < 3; ++s)
            EXPECT_EQ(e->chtLUT->point(s, i).x(), i);
    }
    // The index column is never edited; the value columns are.
    EXPECT_FALSE(m->flags(m->index(5, 0)) & Qt::ItemIsEditable);
    EXPECT_TRUE(m->flags(m->index(5, 3)) & Qt::ItemIsEditable);
    expectShows(e, sampleTable(1), "table 1");
    EXPECT_TRUE(boxes.shown.isEmpty());
    EXPECT_TRUE(newLogLines().isEmpty());
}

// A rejected text gives the cell its previous text back and leaves the chart; an accepted one stays as
// typed and moves its point to the number.
TEST_F(LUTEditorTest, EditsAreCheckedAsTheyEnd) {
    frmLUTEditor *e = open();
    const struct {
        const char *text;
        bool accepted;
        double level;
    } cases[] = {
        {"256", false, 0},  {"-1", false, 0},     {"abc", false, 0},
        {"1e20", false, 0}, {"True", false, 0},   {"0", true, 0},
        {"255", true, 255}, {"12.6", true, 12.6}, {"254.5", true, 254.5},
    };
    for (const auto &c : cases) {
        type(e, 10, 1, QStringLiteral("99"));
        ASSERT_EQ(cell(e, 10, 1), QStringLiteral("99"));
        type(e, 10, 1, QString::fromLatin1(c.text));
        EXPECT_EQ(e->m_strPrevText, QStringLiteral("99")) << c.text;
        EXPECT_EQ(cell(e, 10, 1), c.accepted ? QString::fromLatin1(c.text) : QStringLiteral("99")) << c.text;
        EXPECT_EQ(e->chtLUT->point(0, 10), QPointF(10, c.accepted ? c.level : 99)) << c.text;
    }
    // Only the edited point moved.
    EXPECT_EQ(e->chtLUT->point(0, 9), QPointF(9, 10));
    EXPECT_EQ(e->chtLUT->point(1, 10), QPointF(10, 245));
    EXPECT_TRUE(boxes.shown.isEmpty());

    // An edit left with Esc changes nothing.
    const QModelIndex index = e->lutModel()->index(20, 2);
    e->itgLUT->setCurrentIndex(index);
    e->itgLUT->edit(index);
    for (QLineEdit *line : e->itgLUT->viewport()->findChildren<QLineEdit *>()) {
        if (line->isVisible()) {
            line->setText(QStringLiteral("3"));
            QTest::keyClick(line, Qt::Key_Escape);
        }
    }
    EXPECT_EQ(cell(e, 20, 2), QStringLiteral("235"));
    EXPECT_TRUE(loadedEditor()) << "Esc in the grid closes nothing";
}

// Set sends the cells rounded with halves to even under the list's ID; nothing else is read or written.
TEST_F(LUTEditorTest, SetSendsTheCellsAsBytes) {
    frmLUTEditor *e = open();
    type(e, 10, 1, QStringLiteral("12.6"));
    type(e, 20, 2, QStringLiteral("254.5"));
    type(e, 30, 3, QStringLiteral("0.5"));
    world->clearJournal();
    e->cmdSet->click();
    ASSERT_EQ(lutCalls().size(), 1);
    EXPECT_TRUE(lutCalls()[0].startsWith(QLatin1String("ipr/LUTEdit.Execute(\"SetLUT\", ")));
    ozarsim::ImageProvider::Lut expected = sampleTable(1);
    expected[0][10] = 13;
    expected[1][20] = 254;
    expected[2][30] = 0;
    EXPECT_EQ(vexa().lut(1), expected);
    EXPECT_EQ(vexa().lut(2), sampleTable(2));
    // The grid is not read back: the cells stay as typed.
    EXPECT_EQ(cell(e, 10, 1), QStringLiteral("12.6"));
    EXPECT_TRUE(boxes.shown.isEmpty());
    // The editor's provider calls are neither logged nor recorded.
    EXPECT_TRUE(newLogLines().isEmpty());
    EXPECT_EQ(g_oScriptGen->Body(), scriptBefore);

    // Enter on the grid presses no button: the window has no default button.
    world->clearJournal();
    QTest::keyClick(e->itgLUT, Qt::Key_Return);
    EXPECT_TRUE(lutCalls().isEmpty());
}

// Choosing another table drops unsent edits without a question; Set writes to the table chosen then.
TEST_F(LUTEditorTest, SwitchingTablesOverwritesEditsAndSetFollowsTheList) {
    frmLUTEditor *e = open();
    type(e, 5, 1, QStringLiteral("99"));
    e->cmbLUTID->setCurrentIndex(1);
    EXPECT_EQ(lutCalls().last(), QStringLiteral("ipr/LUTEdit.Execute(\"GetLUT\", \"2\")"));
    expectShows(e, sampleTable(2), "table 2");

    type(e, 5, 1, QStringLiteral("77"));
    e->cmdSet_Click();
    ozarsim::ImageProvider::Lut expected = sampleTable(2);
    expected[0][5] = 77;
    EXPECT_EQ(vexa().lut(2), expected);
    EXPECT_EQ(vexa().lut(1), sampleTable(1));
    EXPECT_TRUE(boxes.shown.isEmpty());
}

// Close, the close box and ShowModal's own run all remove "LUTEdit", with no table ever sent.
TEST_F(LUTEditorTest, ClosingRemovesTheProviderFile) {
    const struct {
        const char *how;
        std::function<void(frmLUTEditor *)> close;
    } ways[] = {
        {"Close", [](frmLUTEditor *e) { e->cmdClose->click(); }},
        {"the close box", [](frmLUTEditor *e) { e->close(); }},
    };
    for (const auto &w : ways) {
        world->clearJournal();
        frmLUTEditor *e = open();
        // Esc has no Cancel button to press.
        QTest::keyClick(e, Qt::Key_Escape);
        ASSERT_TRUE(loadedEditor()) << w.how;
        w.close(e);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(loadedEditor(), nullptr) << w.how;
        EXPECT_EQ(world->journalTexts().mid(2),
                  (QStringList{QStringLiteral("ipr.Files()"), QStringLiteral("ipr/LUTEdit.Index()"),
                               QStringLiteral("ipr.Files.Remove(0)")}))
            << w.how;
        EXPECT_FALSE(g_oIpr->Files()->IsMember(QStringLiteral("LUTEdit"))) << w.how;
        EXPECT_TRUE(lutCalls().filter(QStringLiteral("SetLUT")).isEmpty()) << w.how;
    }

    world->clearJournal();
    bool sawEditor = false;
    QTimer::singleShot(0, [&] {
        if (frmLUTEditor *e = loadedEditor()) {
            sawEditor = e->isVisible() && e->isModal();
            e->cmdClose_Click();
        }
    });
    frmLUTEditor::ShowModal(frame);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(sawEditor);
    EXPECT_EQ(loadedEditor(), nullptr);
    EXPECT_EQ(lutCalls(), QStringList{QStringLiteral("ipr/LUTEdit.Execute(\"GetLUT\", \"1\")")});
    EXPECT_FALSE(g_oIpr->Files()->IsMember(QStringLiteral("LUTEdit")));
    EXPECT_TRUE(boxes.shown.isEmpty());
    EXPECT_TRUE(newLogLines().isEmpty());
}

// An answer of the wrong shape changes no cell and no point, and the list goes back without a read, so
// Set still writes the table shown to its own ID.
TEST_F(LUTEditorTest, AMisshapenAnswerChangesNothing) {
    const Variant good = channelOf(levels(256));
    QList<Variant> withText = levels(256);
    withText[17] = Variant(QStringLiteral("abc"));
    const struct {
        const char *what;
        Variant answer;
    } cases[] = {
        {"two arrays", tableOf({good, good})},
        {"255 values", tableOf({good, good, channelOf(levels(255))})},
        {"a text element", tableOf({good, channelOf(withText), good})},
    };
    frmLUTEditor *e = open();
    type(e, 3, 1, QStringLiteral("50"));
    for (const auto &c : cases) {
        boxes.shown.clear();
        world->clearJournal();
        vexa().setCannedResult(QStringLiteral("GetLUT"), c.answer);
        e->cmbLUTID->setCurrentIndex(4);
        ASSERT_EQ(boxes.shown.size(), 1) << c.what;
        EXPECT_TRUE(boxes.shown[0].text.startsWith(QLatin1String("ERROR 0x"))) << c.what;
        EXPECT_EQ(boxes.shown[0].style, MsgBox::OKOnly) << c.what;
        EXPECT_EQ(boxes.shown[0].title, g_strAppTitle) << c.what;
        EXPECT_EQ(lutCalls(), QStringList{QStringLiteral("ipr/LUTEdit.Execute(\"GetLUT\", \"5\")")})
            << c.what;
        EXPECT_EQ(e->cmbLUTID->currentText(), QStringLiteral("1")) << c.what;
        EXPECT_EQ(cell(e, 3, 1), QStringLiteral("50")) << c.what;
        EXPECT_EQ(e->chtLUT->point(0, 3), QPointF(3, 50)) << c.what;
        EXPECT_EQ(cell(e, 4, 1), QStringLiteral("5")) << c.what;
    }
    e->cmdSet_Click();
    ozarsim::ImageProvider::Lut expected = sampleTable(1);
    expected[0][3] = 50;
    EXPECT_EQ(vexa().lut(1), expected);
    EXPECT_EQ(vexa().lut(5), sampleTable(5));
}

// When no table could be read at all, the list shows none and Set sends nothing: the empty cells are no
// bytes. Choosing a table afterwards reads it.
TEST_F(LUTEditorTest, WithoutATableSetSendsNothing) {
    vexa().setCannedResult(QStringLiteral("GetLUT"), tableOf({channelOf(levels(256))}));
    frmLUTEditor *e = open();
    ASSERT_EQ(boxes.shown.size(), 1);
    EXPECT_EQ(lutCalls().size(), 1);
    EXPECT_EQ(e->cmbLUTID->currentIndex(), -1);
    EXPECT_EQ(e->cmbLUTID->count(), 10);
    EXPECT_EQ(cell(e, 0, 1), QString());

    e->cmdSet_Click();
    ASSERT_EQ(boxes.shown.size(), 2);
    EXPECT_EQ(boxes.shown[1].text,
              QStringLiteral("ERROR 0xD : Type mismatch: the R level of input 0 (\"\") is no number"));
    EXPECT_TRUE(lutCalls().filter(QStringLiteral("SetLUT")).isEmpty());

    // A level beyond a byte that was read is shown, and refused at Set.
    QList<Variant> high = levels(256);
    high[255] = Variant(qint32(300));
    vexa().setCannedResult(QStringLiteral("GetLUT"),
                           tableOf({channelOf(levels(256)), channelOf(levels(256)), channelOf(high)}));
    e->cmbLUTID->setCurrentIndex(6);
    EXPECT_EQ(cell(e, 255, 3), QStringLiteral("300"));
    e->cmdSet_Click();
    ASSERT_EQ(boxes.shown.size(), 3);
    EXPECT_EQ(
        boxes.shown[2].text,
        QStringLiteral("ERROR 0x6 : Overflow: the B level of input 255 (\"300\") is no level 0 to 255"));
    EXPECT_TRUE(lutCalls().filter(QStringLiteral("SetLUT")).isEmpty());
}

// Failures of the provider: the box (no icon, the application's title) where one is shown; a refused
// AddFile opens nothing; a refused removal still closes, with one error line.
TEST_F(LUTEditorTest, ProviderFailures) {
    // AddFile: the box and no editor. A timer closes any editor, so a wrong open cannot hang the test.
    world->injectFault({QStringLiteral("AddFile"), QStringLiteral("LUTEdit"), 5, QStringLiteral("no file")});
    QTimer::singleShot(0, [] {
        if (frmLUTEditor *e = loadedEditor())
            e->cmdClose_Click();
    });
    frmLUTEditor::ShowModal(frame);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_EQ(boxes.shown.size(), 1);
    EXPECT_EQ(boxes.shown[0].text, QStringLiteral("ERROR 0x5 : no file"));
    EXPECT_EQ(boxes.shown[0].style, MsgBox::OKOnly);
    EXPECT_EQ(boxes.shown[0].title, g_strAppTitle);
    EXPECT_EQ(loadedEditor(), nullptr);
    EXPECT_TRUE(lutCalls().isEmpty());
    QTest::qWait(0); // the timer, harmless now

    // GetLUT: the box, and the list back on the table shown.
    frmLUTEditor *e = open();
    world->injectFault({QStringLiteral("Execute"), QStringLiteral("GetLUT"), qint32(0x80040200),
                        QStringLiteral("table busy")});
    e->cmbLUTID->setCurrentIndex(3);
    ASSERT_EQ(boxes.shown.size(), 2);
    EXPECT_EQ(boxes.shown[1].text, QStringLiteral("ERROR 0x80040200 : table busy"));
    EXPECT_EQ(e->cmbLUTID->currentText(), QStringLiteral("1"));
    expectShows(e, sampleTable(1), "after the refused read");

    // SetLUT: the box, the table unchanged.
    type(e, 0, 1, QStringLiteral("200"));
    world->injectFault({QStringLiteral("Execute"), QStringLiteral("SetLUT"), 13, QStringLiteral("locked")});
    e->cmdSet->click();
    ASSERT_EQ(boxes.shown.size(), 3);
    EXPECT_EQ(boxes.shown[2].text, QStringLiteral("ERROR 0xD : locked"));
    EXPECT_EQ(boxes.shown[2].style, MsgBox::OKOnly);
    EXPECT_EQ(vexa().lut(1), sampleTable(1));
    EXPECT_TRUE(newLogLines().isEmpty());

    // Files.Remove: the editor goes all the same, with one error line and no box.
    world->injectFault({QStringLiteral("Remove"), QString(), 5, QStringLiteral("cannot remove")});
    e->cmdClose_Click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(loadedEditor(), nullptr);
    EXPECT_EQ(boxes.shown.size(), 3);
    const QStringList lines = newLogLines();
    ASSERT_EQ(lines.size(), 1);
    EXPECT_EQ(body(lines[0]), QStringLiteral("Failed. (0x00000005: cannot remove)"));
}

// The window as a person sees it: the design places, nothing outside or overlapping, and a moved point
// painted in its curve's colour. The picture is kept beside the test program.
TEST_F(LUTEditorTest, LayoutAndPicture) {
    frmLUTEditor *e = open();
    EXPECT_EQ(e->size(), QSize(495, 340));
    EXPECT_EQ(e->windowFlags() & Qt::WindowMaximizeButtonHint, Qt::WindowFlags());
    EXPECT_EQ(e->windowFlags() & Qt::WindowMinimizeButtonHint, Qt::WindowFlags());
    const struct {
        QWidget *control;
        QRect place;
    } places[] = {
        {e->Label1, QRect(20, 24, 33, 13)},    {e->cmbLUTID, QRect(58, 20, 45, 20)},
        {e->cmdSet, QRect(114, 20, 81, 23)},   {e->itgLUT, QRect(16, 50, 181, 255)},
        {e->chtLUT, QRect(204, 20, 277, 285)}, {e->cmdClose, QRect(396, 308, 81, 23)},
    };
    for (const auto &p : places)
        EXPECT_EQ(p.control->geometry(), p.place) << p.control->objectName().toStdString();
    EXPECT_EQ(e->Label1->text(), QStringLiteral("ID:"));
    EXPECT_EQ(e->cmdSet->text(), QStringLiteral("Set"));
    EXPECT_EQ(e->cmdClose->text(), QStringLiteral("Close"));
    EXPECT_EQ(window_layout::layoutFaults(e), QStringList());
    // The four columns and the scroll bar fit the grid: no sideways scrolling.
    EXPECT_LE(e->itgLUT->horizontalHeader()->length(), e->itgLUT->viewport()->width());

    // The plot ends 10 px before the right and bottom edges; the level square lies inside it.
    const QRectF data = LutChart::dataRect(e->chtLUT->size());
    EXPECT_LE(data.right(), e->chtLUT->width() - 10);
    EXPECT_LE(data.bottom(), e->chtLUT->height() - 10);

    type(e, 40, 1, QStringLiteral("200"));
    type(e, 200, 3, QStringLiteral("90"));
    const QImage shot = e->chtLUT->grab().toImage();
    const struct { int series, level; } moved[] = {{0, 40}, {2, 200}};
    for (const auto &m : moved) {
        const QPointF at = e->chtLUT->pixelOf(e->chtLUT->point(m.series, m.level));
        EXPECT_EQ(shot.pixelColor(LutChart::markerPixel(at)), LutChart::seriesColor(m.series))
            << "series " << m.series;
    }
    // Painting into a picture gives what the screen shows.
    QImage painted(e->chtLUT->size(), QImage::Format_ARGB32_Premultiplied);
    e->chtLUT->paintInto(painted);
    EXPECT_EQ(painted.convertToFormat(QImage::Format_RGB32), shot.convertToFormat(QImage::Format_RGB32));
    EXPECT_FALSE(window_layout::saveScreenshot(e, QStringLiteral("frmLUTEditor")).isEmpty());
}

} // namespace
