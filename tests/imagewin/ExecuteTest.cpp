// Execute in an image window: the log line and script item of each kind of parameter, the provider
// calls in order, repeat and cancel, the remote mode check, failures, the Video commands on the
// controller, timing, and the buttons around execution. Every line recorded here must pass the
// recorded-line checker.
#include "imagewin/frmImage.h"
#include "platform/TickCount.h"
#include "propgrid/FlexGrid.h"
#include "tests/imagewin/ImageWindowFixture.h"
#include "tests/support/RecordedLines.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTreeWidget>

#include <deque>

namespace {

using namespace imagewin_test;

class Execution : public ImageWindow {
protected:
    void TearDown() override {
        SetTickCountSource({});
        ImageWindow::TearDown();
    }
    // A local frame with the window of an image on a command; the log, script and journal marks are
    // taken afterwards.
    frmImage *openOn(qint32 id, qint32 code, bool local = true) {
        frame = local ? loadLocal() : load(false, QStringLiteral("10.0.0.5"));
        if (!local)
            showActive(frame);
        frmImage *w = open(frame, id);
        if (w)
            w->chooseCommand(code);
        mark();
        return w;
    }
    void mark() {
        ImageWindow::mark();
        scriptMark = g_oScriptGen->ScriptText().size() - QStringLiteral("End Sub\r\n").size();
    }
    // The script items recorded since the mark, as their lines.
    QString newScript() const {
        const QString text = g_oScriptGen->ScriptText();
        return text.mid(scriptMark, text.size() - QStringLiteral("End Sub\r\n").size() - scriptMark);
    }
    QStringList calls(const QString &object) const {
        QStringList out;
        for (const QString &line : world->journalTexts()) {
            if (line.startsWith(object + QLatin1Char('.')))
                out.append(line);
        }
        return out;
    }
    // The tick counter reads these values in turn.
    void ticks(std::deque<quint32> values) {
        auto queue = std::make_shared<std::deque<quint32>>(std::move(values));
        SetTickCountSource([queue] {
            const quint32 v = queue->empty() ? 0 : queue->front();
            if (!queue->empty())
                queue->pop_front();
            return v;
        });
    }
    static Variant param(frmImage *w, qint32 row) {
        return w->upgParameter->Items()->Item(Variant(row))->Value();
    }
    static void put(frmImage *w, qint32 row, const Variant &v) {
        w->upgParameter->Items()->Item(Variant(row))->setValue(v);
    }
    static QColor labelColour(frmImage *w) { return w->lblResult->palette().color(QPalette::WindowText); }
    static bool repeating(frmImage *w) {
        return w->m_bRepeat && !w->cmdExec->isEnabled() && w->cmdCancel->isEnabled() &&
               !w->tabExecute->isEnabled() && !w->cmbExeCmd[size_t(w->selectedTab())]->isEnabled();
    }
    static bool single(frmImage *w) {
        return !w->m_bRepeat && w->cmdExec->isEnabled() && !w->cmdCancel->isEnabled() &&
               !w->chkRepeat->isChecked() && w->tabExecute->isEnabled() &&
               w->cmbExeCmd[size_t(w->selectedTab())]->isEnabled();
    }
    QString ms(quint32 n) const { return ResStrFormat(Variant(qint32(2129)), {Variant(n)}); }

    qsizetype scriptMark = 0;
};

// --- One execution ---------------------------------------------------------------------------------------

// The log line and the script item of each kind of parameter: an array, a single value, a text, none.
TEST_F(Execution, EachKindOfParameterIsLoggedAndRecordedAsWritten) {
    frmImage *w = openOn(5, 100);
    ASSERT_NE(w, nullptr);
    const struct {
        qint32 code;
        QList<std::pair<qint32, Variant>> rows;
        QString logArgument; // after the quoted name; an array's is its value-log text
        QString journalArgument;
        QString script;
    } cases[] = {
        {100,
         {{0, Variant(qint32(10))},
          {1, Variant(qint32(20))},
          {2, Variant(qint32(100))},
          {3, Variant(qint32(50))}},
         QStringLiteral(", ") + g_oLogMsg->Variant2Log(longs({10, 20, 100, 50})),
         QStringLiteral("Array(10, 20, 100, 50)"),
         QStringLiteral("\tx = Dat.ToVar(img_5.SetROI(Array(10 ,20 ,100 ,50)))\r\n")},
        {200,
         {{0, Variant(qint32(12))}},
         QStringLiteral(", 12"),
         QStringLiteral("12"),
         QStringLiteral("\tx = Dat.ToVar(img_5.Copy(12))\r\n")},
        {115,
         {{0, Variant(QStringLiteral("abc"))}},
         QStringLiteral(", abc"),
         QStringLiteral("\"abc\""),
         QStringLiteral("\tx = Dat.ToVar(img_5.PutHelp(\"abc\"))\r\n")},
        // A quote in the text is doubled in the script, so the script still replays.
        {115,
         {{0, Variant(QStringLiteral("say \"hi\""))}},
         QStringLiteral(", say \"hi\""),
         QStringLiteral("\"say \"\"hi\"\"\""),
         QStringLiteral("\tx = Dat.ToVar(img_5.PutHelp(\"say \"\"hi\"\"\"))\r\n")},
        {101, {}, QString(), QStringLiteral("Empty"), QStringLiteral("\tx = Dat.ToVar(img_5.GetROI)\r\n")},
    };
    for (const auto &c : cases) {
        w->chooseCommand(c.code);
        for (const auto &[row, value] : c.rows)
            put(w, row, value);
        mark();
        ticks({1000, 1250});
        w->cmdExec->click();
        const QString name = w->cmbExeCmd[size_t(w->selectedTab())]->currentText();
        EXPECT_EQ(newLog(),
                  (QStringList{QStringLiteral("File(\"img_5\").Execute(\"%1\"%2)").arg(name, c.logArgument),
                               QStringLiteral("Succeeded.")}))
            << c.code;
        EXPECT_EQ(newScript(), c.script) << c.code;
        QStringList expected{QStringLiteral("ipr/img_5.Execute(\"%1\", %2)").arg(name, c.journalArgument),
                             QStringLiteral("ipr/img_5.Execute(\"GetROI\", Empty)")};
        if (c.code == 115)
            expected.append(QStringLiteral("ipr/img_5.Help()"));
        expected.append(QStringLiteral("ipr/img_5.Execute(\"GetLastResult\", Empty)"));
        EXPECT_EQ(calls(QStringLiteral("ipr/img_5")), expected) << c.code;
        EXPECT_EQ(w->lblResult->text(), ms(250)) << c.code;
        EXPECT_EQ(labelColour(w), w->palette().color(QPalette::ButtonText)) << c.code;
    }
    // PutHelp's text became the image node's text; the last result's stamp was taken over.
    QTreeWidgetItem *five = frame->node(ResStrFormat(Variant(qint32(1086)), {Variant(qint32(5))}));
    ASSERT_NE(five, nullptr);
    EXPECT_EQ(five->text(0), QStringLiteral("5 - say \"hi\""));
    const Variant last = w->m_ImageFile->Execute(QStringLiteral("GetLastResult"));
    EXPECT_EQ(w->m_dateLastResults, last.array().get({1}).toDate());
    EXPECT_NE(w->m_dateLastResults, 0.0);
}

// The label shows the milliseconds between the two readings, also when the counter wraps between them.
TEST_F(Execution, TheElapsedTimeSurvivesAWrapOfTheTickCounter) {
    const struct {
        quint32 start, end, elapsed;
    } cases[] = {
        {1000, 1250, 250},
        {0xFFFFFED8u, 200, 496},         // 2^32 - 296, then past the wrap
        {0x7FFFFFD0u, 0x80000034u, 100}, // across 2^31, negative as a signed number
    };
    frmImage *w = openOn(5, 114);
    ASSERT_NE(w, nullptr);
    for (const auto &c : cases) {
        ticks({c.start, c.end});
        w->cmdExec->click();
        EXPECT_EQ(w->lblResult->text(), ms(c.elapsed)) << c.start;
    }
}

TEST_F(Execution, AResultIsKeptWithItsRegionAndDrawnFromTheFirstEntry) {
    frmImage *w = openOn(5, 107); // Trim: its result can be drawn
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(w->chkDrawResult->isChecked());
    w->m_ImageFile->Execute(QStringLiteral("SetROI"), longs({4, 6, 300, 200}));
    world->localVexa().setCannedResult(QStringLiteral("Trim"), longs({1, 2, 30, 40}));
    w->m_dateLastModify = 5;
    w->upgResult->setRow(0);
    w->m_dateLastModify = 5;
    w->cmdExec->click();
    const auto record = w->commands().Item(107);
    EXPECT_EQ(record->Result, longs({1, 2, 30, 40}));
    EXPECT_EQ(ints(record->ExecROI), (QList<qint32>{4, 6, 300, 200}));
    EXPECT_EQ(texts(w->upgResult), (QStringList{"1", "2", "30", "40"}));
    EXPECT_EQ(w->m_dateLastModify, 0.0);
    EXPECT_EQ(w->upgResult->row(), 1) << "row 0 gives way to the first entry";

    // Without result drawing the picture stamp and the current row stay.
    w->chkDrawResult->setChecked(false);
    w->m_dateLastModify = 5;
    w->upgResult->setRow(2);
    w->m_dateLastModify = 5;
    w->m_ImageFile->Execute(QStringLiteral("ResetROI"));
    w->cmdExec->click();
    EXPECT_EQ(w->m_dateLastModify, 5.0);
    EXPECT_EQ(w->upgResult->row(), 2);
    EXPECT_EQ(ints(record->ExecROI), (QList<qint32>{0, 0, 0, 0})) << "no region counts as 0, 0, 0, 0";
}

// GetROI with no region answers Empty: the rows and SetROI's rows stay, and it succeeds.
TEST_F(Execution, GetRoiWithoutARegionLeavesTheRowsAndSucceeds) {
    frmImage *w = openOn(5, 100);
    ASSERT_NE(w, nullptr);
    for (qint32 r = 0; r < 4; ++r)
        put(w, r, Variant(qint32(7 + r)));
    w->chooseCommand(101);
    w->cmdExec->click();
    EXPECT_EQ(newLog().last(), QStringLiteral("Succeeded."));
    EXPECT_EQ(texts(w->upgResult), (QStringList{"", "", "", ""}));
    w->chooseCommand(100);
    EXPECT_EQ(texts(w->upgParameter), (QStringList{"7", "8", "9", "10"}));

    // With a region, GetROI fills its rows and SetROI's.
    w->m_ImageFile->Execute(QStringLiteral("SetROI"), longs({3, 4, 50, 60}));
    w->chooseCommand(101);
    w->cmdExec->click();
    EXPECT_EQ(texts(w->upgResult), (QStringList{"3", "4", "50", "60"}));
    w->chooseCommand(100);
    EXPECT_EQ(texts(w->upgParameter), (QStringList{"3", "4", "50", "60"}));
}

// A result that reads another command's result before that command ran passes an Empty element on.
TEST_F(Execution, AResultReadBeforeItsSourceRanIsPassedOnEmpty) {
    frmImage *w = openOn(5, 801);
    ASSERT_NE(w, nullptr);
    w->cmdExec->click();
    const Variant sent = arrayOf({Variant(), Variant(qint32(255))});
    const QStringList log = newLog();
    ASSERT_FALSE(log.isEmpty());
    EXPECT_EQ(
        log[0],
        QStringLiteral("File(\"img_5\").Execute(\"NormalizeHistEx\", %1)").arg(g_oLogMsg->Variant2Log(sent)));
    EXPECT_EQ(newScript(), QStringLiteral("\tx = Dat.ToVar(img_5.NormalizeHistEx(Array(Empty ,255)))\r\n"));
    EXPECT_EQ(calls(QStringLiteral("ipr/img_5")).value(0),
              QStringLiteral("ipr/img_5.Execute(\"NormalizeHistEx\", Array(Empty, 255))"));

    // After CalcHistEx the histogram goes along.
    w->chooseCommand(800);
    w->cmdExec->click();
    w->chooseCommand(801);
    mark();
    w->cmdExec->click();
    EXPECT_EQ(newLog().last(), QStringLiteral("Succeeded."));
    EXPECT_TRUE(calls(QStringLiteral("ipr/img_5"))
                    .value(0)
                    .startsWith(QStringLiteral("ipr/img_5.Execute(\"NormalizeHistEx\", Array(Array(")));
}

// A parameter longer than a log line is cut in the log and kept whole in the script.
TEST_F(Execution, ALongParameterIsCutInTheLogButWholeInTheScript) {
    frmImage *w = openOn(5, 115);
    ASSERT_NE(w, nullptr);
    const QString help(300, QLatin1Char('h'));
    put(w, 0, Variant(help));
    w->cmdExec->click();
    const QString full = QStringLiteral("File(\"img_5\").Execute(\"PutHelp\", ") + help + QLatin1Char(')');
    EXPECT_EQ(newLog().value(0), full.left(256) + QStringLiteral("..."));
    EXPECT_EQ(newScript(), QStringLiteral("\tx = Dat.ToVar(img_5.PutHelp(\"%1\"))\r\n").arg(help));
}

// The value still open in the parameter grid's editor is what a click runs with; a repeat tick leaves
// the editor alone.
TEST_F(Execution, AClickCommitsTheOpenEditorAndATickDoesNot) {
    frmImage *w = openOn(5, 200);
    ASSERT_NE(w, nullptr);
    openRow(w, 0);
    auto *editor = qobject_cast<QLineEdit *>(w->upgParameter->CurrentEditControl());
    ASSERT_NE(editor, nullptr);
    editor->setText(QStringLiteral("42"));
    w->cmdExec->click();
    EXPECT_EQ(calls(QStringLiteral("ipr/img_5")).value(0), QStringLiteral("ipr/img_5.Execute(\"Copy\", 42)"));
    EXPECT_EQ(w->upgParameter->CurrentEditControl(), nullptr);

    w->chkRepeat->click();
    w->cmdExec->click();
    openRow(w, 0);
    editor = qobject_cast<QLineEdit *>(w->upgParameter->CurrentEditControl());
    ASSERT_NE(editor, nullptr);
    editor->setText(QStringLiteral("77"));
    world->clearJournal();
    w->timRefresh_Timer();
    EXPECT_EQ(calls(QStringLiteral("ipr/img_5")).value(0), QStringLiteral("ipr/img_5.Execute(\"Copy\", 42)"));
    EXPECT_EQ(w->upgParameter->CurrentEditControl(), editor);
    w->cmdCancel->click();
}

// --- Repeat -------------------------------------------------------------------------------------------

TEST_F(Execution, RepeatRunsOnEveryTickUnrecordedUntilCancelOrUntick) {
    frmImage *w = openOn(5, 107);
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(single(w));
    w->timRefresh_Timer();
    // The tick's own refresh reads the picture; it executes no command.
    EXPECT_EQ(calls(QStringLiteral("ipr/img_5")).filter(QStringLiteral(".Execute(\"Trim\"")), QStringList())
        << "a tick runs nothing while not repeating";

    for (const bool byUntick : {false, true}) {
        SCOPED_TRACE(byUntick ? "untick" : "cancel");
        mark();
        w->chkRepeat->click();
        // Ticking Repeat alone changes nothing.
        EXPECT_FALSE(w->m_bRepeat);
        EXPECT_TRUE(w->cmdExec->isEnabled());
        EXPECT_FALSE(w->cmdCancel->isEnabled());
        w->cmdExec->click();
        EXPECT_TRUE(repeating(w));
        w->timRefresh_Timer();
        w->timRefresh_Timer();
        QStringList trims;
        for (const QString &c : calls(QStringLiteral("ipr/img_5")))
            if (c.startsWith(QStringLiteral("ipr/img_5.Execute(\"Trim\"")))
                trims.append(c);
        EXPECT_EQ(trims.size(), 3);
        EXPECT_EQ(newScript(), QString()) << "not even the first run of a repetition is recorded";
        EXPECT_EQ(newLog().size(), 6);
        if (byUntick)
            w->chkRepeat->click();
        else
            w->cmdCancel->click();
        EXPECT_TRUE(single(w));
        world->clearJournal();
        w->timRefresh_Timer();
        EXPECT_EQ(calls(QStringLiteral("ipr/img_5")).filter(QStringLiteral(".Execute(\"Trim\"")),
                  QStringList());
    }
    // A single run afterwards is recorded again.
    mark();
    w->cmdExec->click();
    EXPECT_EQ(newScript(), QStringLiteral("\tx = Dat.ToVar(img_5.Trim(Array(128 ,0)))\r\n"));
}

// --- Remote mode ---------------------------------------------------------------------------------------

TEST_F(Execution, RemoteModeOtherThanOneShowsItsBoxAndChangesNothing) {
    frmImage *w = openOn(5, 107, false);
    ASSERT_NE(w, nullptr);
    world->remote(QStringLiteral("10.0.0.5")).mode = 0;
    w->chkRepeat->click();
    const QString label = w->lblResult->text();
    w->cmdExec->click();
    ASSERT_EQ(boxes.shown.size(), 1);
    EXPECT_EQ(boxes.shown[0].text, text(21003));
    EXPECT_EQ(boxes.shown[0].style, MsgBox::OKOnly | MsgBox::Exclamation);
    EXPECT_EQ(boxes.shown[0].title, QString());
    EXPECT_TRUE(newLog().isEmpty());
    EXPECT_EQ(newScript(), QString());
    EXPECT_EQ(w->lblResult->text(), label);
    EXPECT_FALSE(w->m_bRepeat);
    EXPECT_TRUE(w->cmdExec->isEnabled());
    EXPECT_TRUE(calls(QStringLiteral("ipr/img_5")).isEmpty());
    EXPECT_EQ(calls(QStringLiteral("ZT8/@MODE")), QStringList{QStringLiteral("ZT8/@MODE.Value()")});

    // Mode 1 lets it run; a failed read of the mode is an error line, not a box.
    world->remote(QStringLiteral("10.0.0.5")).mode = 1;
    w->chkRepeat->click();
    mark();
    w->cmdExec->click();
    EXPECT_EQ(newLog().last(), QStringLiteral("Succeeded."));
    mark();
    world->injectFault({QStringLiteral("Value"), QStringLiteral("@MODE"), 5, QStringLiteral("gone")});
    w->cmdExec->click();
    EXPECT_EQ(newLog(), QStringList{QStringLiteral("Failed. (0x00000005: gone)")});
    EXPECT_EQ(w->lblResult->text(), text(2128));
    EXPECT_EQ(boxes.shown.size(), 1);
}

TEST_F(Execution, LocalModeNeverReadsTheModeVariable) {
    frmImage *w = openOn(5, 114);
    ASSERT_NE(w, nullptr);
    w->cmdExec->click();
    for (const QString &line : world->journalTexts())
        EXPECT_FALSE(line.contains(QStringLiteral("@MODE"), Qt::CaseInsensitive)) << line.toStdString();
}

// A refusal while repeating shows its box once and ends the repetition; a tick that arrives while the
// box is open does not run a second execution or show a second box.
TEST_F(Execution, ARefusalWhileRepeatingShowsOneBoxAndEndsTheRepetition) {
    frmImage *w = openOn(5, 107, false);
    ASSERT_NE(w, nullptr);
    w->chkRepeat->click();
    w->cmdExec->click();
    ASSERT_TRUE(repeating(w));
    world->remote(QStringLiteral("10.0.0.5")).mode = 0;
    int nested = 0;
    boxes.whileShown = [&] {
        ++nested;
        w->timRefresh_Timer();
    };
    mark();
    w->timRefresh_Timer();
    EXPECT_EQ(boxes.shown.size(), 1);
    EXPECT_EQ(nested, 1);
    EXPECT_TRUE(single(w));
    EXPECT_TRUE(newLog().isEmpty());
    w->timRefresh_Timer();
    EXPECT_EQ(boxes.shown.size(), 1);
    boxes.whileShown = nullptr;
}

// --- Failures ------------------------------------------------------------------------------------------

TEST_F(Execution, AFailureWritesOneErrorLineAndKeepsWhatWasWritten) {
    const struct {
        const char *what;
        ozarsim::FaultRule fault;
        QString line;
        bool resultShown; // the rows hold the result: the failure came after the layout
    } cases[] = {
        {"the provider refuses",
         {QStringLiteral("Execute"), QStringLiteral("Trim"), qint32(0x80004005), QStringLiteral("no image")},
         QStringLiteral("Failed. (0x80004005: no image)"),
         false},
        {"GetLastResult fails after the call",
         {QStringLiteral("Execute"), QStringLiteral("GetLastResult"), 7, QStringLiteral("lost")},
         QStringLiteral("Failed. (0x00000007: lost)"),
         true},
        {"GetROI fails before the layout",
         {QStringLiteral("Execute"), QStringLiteral("GetROI"), 8, QStringLiteral("no roi")},
         QStringLiteral("Failed. (0x00000008: no roi)"),
         false},
    };
    frmImage *w = openOn(5, 107);
    ASSERT_NE(w, nullptr);
    world->localVexa().setCannedResult(QStringLiteral("Trim"), longs({1, 2, 3, 4}));
    for (const auto &c : cases) {
        w->cmdClear->click();
        const double lastResults = w->m_dateLastResults;
        mark();
        world->injectFault(c.fault);
        w->cmdExec->click();
        const QStringList log = newLog();
        ASSERT_EQ(log.size(), 2) << c.what;
        EXPECT_EQ(log[0],
                  QStringLiteral("File(\"img_5\").Execute(\"Trim\", %1)")
                      .arg(g_oLogMsg->Variant2Log(arrayOf({Variant(qint32(128)), Variant(qint16(0))}))))
            << c.what;
        EXPECT_EQ(log[1], c.line) << c.what;
        EXPECT_EQ(newScript(), QStringLiteral("\tx = Dat.ToVar(img_5.Trim(Array(128 ,0)))\r\n")) << c.what;
        EXPECT_EQ(w->lblResult->text(), text(2128)) << c.what;
        EXPECT_EQ(labelColour(w), QColor(Qt::red)) << c.what;
        EXPECT_EQ(w->m_dateLastResults, lastResults) << c.what;
        EXPECT_EQ(w->upgResult->Items()->Item(Variant(qint32(0)))->Value() == Variant(qint32(1)),
                  c.resultShown)
            << c.what;
    }
    // The next execution shows the button-text colour again.
    mark();
    w->cmdExec->click();
    EXPECT_EQ(newLog().last(), QStringLiteral("Succeeded."));
    EXPECT_EQ(labelColour(w), w->palette().color(QPalette::ButtonText));
}

// Results of the wrong shape fail the execution after the call; the rows written before stay.
TEST_F(Execution, AResultOfTheWrongShapeFailsTheExecution) {
    const struct {
        qint32 code;
        const char *command;
        Variant answer;
        const char *errorStart;
    } cases[] = {
        {107, "Trim", longs({1, 2, 3, 4, 5}), "Failed. (0x00000009: "},   // one element more than rows
        {800, "CalcHistEx", Variant(qint32(5)), "Failed. (0x0000000D: "}, // a histogram must be an array
        // A HaarDetect entry of three where its text reads four: the text cannot be formed.
        {904, "HaarDetect",
         arrayOf({Variant(
             VariantArray::fromList(VT_I4, {Variant(qint32(1)), Variant(qint32(2)), Variant(qint32(3))}))}),
         "Failed. (0x00000009: "},
    };
    frmImage *w = openOn(5, 107);
    ASSERT_NE(w, nullptr);
    for (const auto &c : cases) {
        w->chooseCommand(c.code);
        world->localVexa().setCannedResult(QString::fromLatin1(c.command), c.answer);
        mark();
        w->cmdExec->click();
        const QStringList log = newLog();
        ASSERT_EQ(log.size(), 2) << c.command;
        EXPECT_TRUE(log[1].startsWith(QString::fromLatin1(c.errorStart))) << log[1].toStdString();
        EXPECT_EQ(w->lblResult->text(), text(2128)) << c.command;
        EXPECT_EQ(w->commands().Item(c.code)->Result, c.answer) << "the result is kept before it is laid out";
    }
    // Drawn outside Execute, the entry whose text cannot be formed keeps its default text.
    EXPECT_NO_THROW(w->upgResult->Refresh());
    EXPECT_EQ(texts(w->upgResult), (QStringList{QString(), QString()}));
}

// A parameter that cannot be formed fails before the provider is called and before the call is logged.
TEST_F(Execution, AParameterThatCannotBeFormedFailsBeforeTheCall) {
    const struct {
        qint32 code;
        const char *errorStart;
    } cases[] = {
        {500, "Failed. (0x0000000D: "},  // a colour row without its three components
        {1112, "Failed. (0x00000009: "}, // a growable list with no entry
    };
    frmImage *w = openOn(5, 500);
    ASSERT_NE(w, nullptr);
    for (const auto &c : cases) {
        w->chooseCommand(c.code);
        if (c.code == 500)
            w->upgParameter->Items()->Item(Variant(qint32(5)))->setTag(Variant());
        mark();
        w->cmdExec->click();
        const QStringList log = newLog();
        ASSERT_EQ(log.size(), 1) << c.code;
        EXPECT_TRUE(log[0].startsWith(QString::fromLatin1(c.errorStart))) << log[0].toStdString();
        EXPECT_EQ(newScript(), QString()) << c.code;
        EXPECT_TRUE(calls(QStringLiteral("ipr/img_5")).isEmpty()) << c.code;
    }
}

// While repeating, a failing command writes one error line per tick and the repetition goes on.
TEST_F(Execution, AFailureWhileRepeatingKeepsTheRepetition) {
    frmImage *w = openOn(5, 107);
    ASSERT_NE(w, nullptr);
    world->injectFault({QStringLiteral("Execute"), QStringLiteral("Trim"), 5, QStringLiteral("bad"), true});
    w->chkRepeat->click();
    w->cmdExec->click();
    w->timRefresh_Timer();
    EXPECT_TRUE(repeating(w));
    EXPECT_EQ(newLog().filter(QStringLiteral("Failed.")).size(), 2);
    world->clearFaults();
    w->cmdCancel->click();
}

// --- Video commands --------------------------------------------------------------------------------------

TEST_F(Execution, AVideoCommandRunsOnTheControllerWithTheImageId) {
    frmImage *w = openOn(3, 1300);
    ASSERT_NE(w, nullptr);
    world->localVexa().camera(3).ctrlMode = 2;
    const double lastResults = w->m_dateLastResults;
    w->cmdExec->click();
    EXPECT_EQ(newLog(), (QStringList{QStringLiteral("Controller.Execute(\"GetCtrlMode\")"),
                                     QStringLiteral("Succeeded.")}));
    EXPECT_EQ(newScript(), QStringLiteral("\tx = ipr.GetCtrlMode(3)\r\n"));
    EXPECT_EQ(calls(QStringLiteral("ipr")), QStringList{QStringLiteral("ipr.Execute(\"GetCtrlMode\", 3)")});
    EXPECT_TRUE(calls(QStringLiteral("ipr/img_3")).filter(QStringLiteral("GetLastResult")).isEmpty());
    EXPECT_EQ(w->m_dateLastResults, lastResults);
    EXPECT_EQ(texts(w->upgResult), QStringList{QStringLiteral("2")});
    EXPECT_EQ(w->commands().Item(1300)->Result, Variant(qint32(2)));
    EXPECT_EQ(w->lblResult->text().right(2), QStringLiteral("ms"));
    // SetCtrlMode offers the value just read.
    w->chooseCommand(1301);
    EXPECT_EQ(param(w, 0), Variant(qint32(2)));
    mark();
    w->cmdExec->click();
    EXPECT_EQ(
        newLog().value(0),
        QStringLiteral("Controller.Execute(\"SetCtrlMode\", %1)").arg(g_oLogMsg->Variant2Log(longs({3, 2}))));
    EXPECT_EQ(newScript(), QStringLiteral("\tipr.SetCtrlMode Array(3 ,2)\r\n"));
}

TEST_F(Execution, EachVideoFormIsSentAndAnsweredAsItsTableSays) {
    const struct {
        qint32 code;
        QList<std::pair<qint32, Variant>> rows;
        QString call; // the journal's call on the controller
        QString script;
        QStringList results;
    } cases[] = {
        {1304,
         {{0, Variant(qint16(2))}, {1, Variant(qint32(150))}, {2, Variant(qint32(1))}},
         QStringLiteral("ipr.Execute(\"SetCameraCtrl\", Array(3, 2, 150, 1))"),
         QStringLiteral("\tipr.SetCameraCtrl Array(3 ,2 ,150 ,1)\r\n"),
         {}},
        {1310,
         {},
         QStringLiteral("ipr.Execute(\"ExtExecSoftTrigger\", Array(3))"),
         QStringLiteral("\tipr.ExtExecSoftTrigger Array(3)\r\n"),
         {}},
        {1311,
         {{0, Variant(QStringLiteral("Gain"))}, {1, Variant(qint16(5))}, {2, Variant(QStringLiteral("42"))}},
         QStringLiteral("ipr.Execute(\"ExtInvoke\", Array(3, \"Gain\", 42))"),
         QStringLiteral("\tipr.ExtInvoke Array(3 ,\"Gain\" ,42)\r\n"),
         {QStringLiteral("42 (I4)")}},
        {1315,
         {},
         QStringLiteral("ipr.Execute(\"ExtIsConnected\", 3)"),
         QStringLiteral("\tx = ipr.ExtIsConnected(3)\r\n"),
         {QStringLiteral("False")}},
    };
    frmImage *w = openOn(3, 1300);
    ASSERT_NE(w, nullptr);
    for (const auto &c : cases) {
        w->chooseCommand(c.code);
        for (const auto &[row, value] : c.rows)
            put(w, row, value);
        mark();
        w->cmdExec->click();
        EXPECT_EQ(newLog().last(), QStringLiteral("Succeeded.")) << c.code;
        EXPECT_EQ(calls(QStringLiteral("ipr")), QStringList{c.call}) << c.code;
        EXPECT_EQ(newScript(), c.script) << c.code;
        EXPECT_EQ(texts(w->upgResult), c.results) << c.code;
    }
}

TEST_F(Execution, AVideoCommandIsRecordedOnEveryRepetition) {
    frmImage *w = openOn(3, 1300);
    ASSERT_NE(w, nullptr);
    w->chkRepeat->click();
    w->cmdExec->click();
    w->timRefresh_Timer();
    EXPECT_EQ(newScript(), QStringLiteral("\tx = ipr.GetCtrlMode(3)\r\n\tx = ipr.GetCtrlMode(3)\r\n"));
    w->cmdCancel->click();
}

// An answer with more elements than the command has result rows fails after the rows it has are filled.
TEST_F(Execution, AVideoAnswerLongerThanTheRowsFailsAfterFillingThem) {
    frmImage *w = openOn(3, 1306);
    ASSERT_NE(w, nullptr);
    world->localVexa().setCannedResult(QStringLiteral("GetVideoProcAmp"), longs({11, 12, 13}));
    w->cmdExec->click();
    const QStringList log = newLog();
    ASSERT_EQ(log.size(), 2);
    EXPECT_TRUE(log[1].startsWith(QStringLiteral("Failed. (0x00000009: "))) << log[1].toStdString();
    const auto rows = w->upgResult->Items();
    EXPECT_EQ(rows->Item(Variant(qint32(0)))->Value(), Variant(qint32(11)));
    EXPECT_EQ(rows->Item(Variant(qint32(1)))->Value(), Variant(qint32(12)));
    EXPECT_EQ(newScript(), QStringLiteral("\tx = ipr.GetVideoProcAmp(Array(3 ,0))\r\n"));
}

TEST_F(Execution, ExtConnectAndExtDisconnectSetTheImageNodeText) {
    frmImage *w = openOn(3, 1313);
    ASSERT_NE(w, nullptr);
    QTreeWidgetItem *three = frame->node(ResStrFormat(Variant(qint32(1086)), {Variant(qint32(3))}));
    ASSERT_NE(three, nullptr);
    w->cmdExec->click();
    EXPECT_EQ(three->text(0), QStringLiteral("3 - ") + w->m_ImageFile->Help().trimmed());
    EXPECT_EQ(w->commands().Item(1313)->Result, Variant(qint32(1))) << "the answer is kept like any other";
    w->chooseCommand(1314);
    w->cmdExec->click();
    EXPECT_EQ(three->text(0), QStringLiteral("3"));
}

// --- Buttons ---------------------------------------------------------------------------------------------

TEST_F(Execution, CopyPutsTheCallTextOnTheClipboardAndTouchesNothingElse) {
    frmImage *w = openOn(5, 100);
    ASSERT_NE(w, nullptr);
    const QList<qint32> v{10, 20, 100, 50};
    for (qint32 r = 0; r < 4; ++r)
        put(w, r, Variant(v[r]));
    clipboard.content = QStringLiteral("before");
    w->cmdCopyParam->click();
    EXPECT_EQ(clipboard.content, QStringLiteral("SetROI(10, 20, 100, 50)"));
    EXPECT_TRUE(newLog().isEmpty());
    EXPECT_TRUE(world->journalTexts().isEmpty());

    // The value still open in the grid's editor is copied.
    openRow(w, 0);
    auto *editor = qobject_cast<QLineEdit *>(w->upgParameter->CurrentEditControl());
    ASSERT_NE(editor, nullptr);
    editor->setText(QStringLiteral("99"));
    w->cmdCopyParam->click();
    EXPECT_EQ(clipboard.content, QStringLiteral("SetROI(99, 20, 100, 50)"));

    // A colour row without its three components: the clipboard keeps its text, one error line.
    w->chooseCommand(500);
    w->upgParameter->Items()->Item(Variant(qint32(5)))->setTag(Variant());
    mark();
    w->cmdCopyParam->click();
    EXPECT_EQ(clipboard.content, QStringLiteral("SetROI(99, 20, 100, 50)"));
    ASSERT_EQ(newLog().size(), 1);
    EXPECT_TRUE(newLog()[0].startsWith(QStringLiteral("Failed. (0x0000000D: ")));
}

TEST_F(Execution, CopyOfTheResultsAndClearWorkOnWhatTheGridShows) {
    frmImage *w = openOn(5, 107);
    ASSERT_NE(w, nullptr);
    world->localVexa().setCannedResult(QStringLiteral("Trim"), longs({1, 2, 30, 40}));
    w->cmdExec->click();
    w->cmdCopy->click();
    QString expected;
    for (int r = 0; r < 4; ++r)
        expected += w->upgResult->Items()->Item(Variant(qint32(r)))->Caption() + QStringLiteral(", ") +
                    QStringList{"1", "2", "30", "40"}[r] + QStringLiteral("\r\n");
    EXPECT_EQ(clipboard.content, expected);

    w->cmdClear->click();
    EXPECT_EQ(texts(w->upgResult), (QStringList{"", "", "", ""}));
    for (const auto &row : w->upgResult->Items()->NewEnum()) {
        EXPECT_EQ(row->Value(), Variant(QString()));
        EXPECT_TRUE(row->Tag().isEmpty());
    }
    EXPECT_EQ(w->commands().Item(107)->Result, longs({1, 2, 30, 40})) << "Clear keeps the stored result";

    // An empty result grid copies an empty text.
    w->chooseCommand(114);
    clipboard.content = QStringLiteral("before");
    w->cmdCopy->click();
    EXPECT_EQ(clipboard.content, QString());
}

// Picked-up parameters land on the rows of their form; a shape that does not fit writes nothing.
TEST_F(Execution, PickedUpParametersLandOnTheRowsOfTheirForm) {
    frmImage *w = openOn(5, 100);
    ASSERT_NE(w, nullptr);
    w->SetParameterValues(100, longs({1, 2, 3, 4}));
    EXPECT_EQ(texts(w->upgParameter), (QStringList{"1", "2", "3", "4"}));
    EXPECT_NO_THROW(w->SetParameterValues(100, longs({9, 9})));
    EXPECT_NO_THROW(w->SetParameterValues(100, Variant(qint32(9))));
    EXPECT_EQ(texts(w->upgParameter), (QStringList{"1", "2", "3", "4"}));

    w->chooseCommand(103);
    w->SetParameterValues(103, longs({102, 5, 6, 255, 128, 0}));
    EXPECT_EQ(param(w, 3), Variant(qint32(255 + 256 * 128)));
    EXPECT_EQ(texts(w->upgParameter).value(3), QStringLiteral("RGB(FF,80,0)"));
}

TEST_F(Execution, TheMouseOverAnEmptyResultGridClearsItsToolTip) {
    frmImage *w = openOn(5, 114);
    ASSERT_NE(w, nullptr);
    FlexGrid *grid = w->upgResult->GridControl();
    grid->setToolTip(QStringLiteral("old"));
    QMouseEvent move(QEvent::MouseMove, QPointF(5, 5), grid->viewport()->mapToGlobal(QPointF(5, 5)),
                     Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(grid->viewport(), &move);
    EXPECT_EQ(grid->toolTip(), QString());

    // Over a row the tip is the text of the cell under the pointer.
    world->localVexa().setCannedResult(QStringLiteral("Trim"), longs({1, 2, 30, 40}));
    w->chooseCommand(107);
    w->cmdExec->click();
    const QRect cell = grid->cellRect(2, 1);
    const QPointF at = grid->viewport()->mapFrom(grid, cell.center());
    QMouseEvent over(QEvent::MouseMove, at, grid->viewport()->mapToGlobal(at), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QCoreApplication::sendEvent(grid->viewport(), &over);
    EXPECT_EQ(grid->toolTip(), QStringLiteral("30"));
}

} // namespace
