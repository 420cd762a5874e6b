// The triangulation tool: opening from the frame, the command objects on "ipr" with their log lines
// and script items, the four parameter sets, the custom editors, Execute once and repeated, the result
// boxes, and closing by the user and by code. Every line recorded here must pass the recorded-line
// checker.
#include "propgrid/uctlPropertyGrid.h"
#include "robot/frmTriangulation.h"
#include "tests/propgrid/GridTestSupport.h"
#include "tests/support/FrameFixture.h"
#include "tests/support/RecordedLines.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QSlider>
#include <QStyleOptionComboBox>
#include <QTimer>

namespace {

const QString kSucceeded = QStringLiteral("Succeeded.");
const QStringList kNames = {QStringLiteral("Triangulation"), QStringLiteral("TriHaarDetect"),
                            QStringLiteral("TriMatchShapes"), QStringLiteral("TriMatchTemplate")};

Variant arrayOf(const QList<Variant> &values) {
    return Variant(VariantArray::fromList(VT_VARIANT, values));
}
QString text(qint32 id) {
    return ResStr(Variant(id));
}

class Triangulation : public FrameFixture {
protected:
    void TearDown() override {
        if (frame) {
            EXPECT_EQ(CheckLogLines(logLines(frame)), QStringList());
            EXPECT_EQ(CheckScriptText(g_oScriptGen->ScriptText()), QStringList());
        }
        if (g_oLogMsg)
            g_oLogMsg->setClock({});
        FrameFixture::TearDown();
    }
    // A local frame, shown and active; the marks start after its load.
    void loadFrame(bool database = false) {
        frame = load(true, QString(), database);
        showActive(frame);
        mark();
    }
    // The tool as Tool > Triangulation opens it; nullptr when none is loaded.
    frmTriangulation *openTool() {
        frame->mnuToolItem[2]->trigger();
        return tool();
    }
    static frmTriangulation *tool() {
        return static_cast<frmTriangulation *>(Forms::Find(QStringLiteral("frmTriangulation")));
    }
    // A loaded frame with the tool open on its first command; the marks start afterwards.
    frmTriangulation *openOnFrame(bool database = false) {
        loadFrame(database);
        frmTriangulation *t = openTool();
        mark();
        return t;
    }

    void mark() {
        logMark = logLines(frame).size();
        scriptMark = g_oScriptGen->ScriptText().size() - QStringLiteral("End Sub\r\n").size();
        world->clearJournal();
    }
    QStringList newLog() const {
        QStringList out;
        for (const QString &line : logLines(frame).mid(logMark))
            out.append(body(line));
        return out;
    }
    QString newScript() const {
        const QString script = g_oScriptGen->ScriptText();
        return script.mid(scriptMark, script.size() - QStringLiteral("End Sub\r\n").size() - scriptMark);
    }
    QStringList commandCalls() const {
        QStringList out;
        for (const QString &line : world->journalTexts()) {
            if (line.contains(QStringLiteral("Command")))
                out.append(line);
        }
        return out;
    }

    static Variant value(frmTriangulation *t, qint32 row) {
        return t->upgParameter->Items()->Item(Variant(row))->Value();
    }
    static QList<QString> results(frmTriangulation *t) {
        return {t->txtRes[0]->text(), t->txtRes[1]->text(), t->txtRes[2]->text()};
    }
    static bool repeating(frmTriangulation *t) {
        return t->timRefresh->isActive() && !t->cmdExec->isEnabled() && t->cmdCancel->isEnabled();
    }
    static bool single(frmTriangulation *t) {
        return !t->timRefresh->isActive() && t->cmdExec->isEnabled() && !t->cmdCancel->isEnabled();
    }
    // Types a text into a row's editor, as the user does, and commits it with Enter.
    static void enterText(frmTriangulation *t, int r, const QString &typed) {
        showActive(t->window());
        t->upgParameter->setRow(r);
        t->upgParameter->GridControl()->setFocus();
        for (const QChar ch : typed)
            QTest::keyClick(QApplication::focusWidget(), ch.toLatin1());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    }
    // Opens a custom row's editor with Enter on the row.
    static void openRow(frmTriangulation *t, int r) {
        showActive(t->window());
        t->upgParameter->setRow(r);
        t->upgParameter->GridControl()->setFocus();
        QTest::keyClick(t->upgParameter->GridControl(), Qt::Key_Return);
        showActive(t->window());
    }
    // The four lines every run writes, for a command name.
    static QStringList runLines(const QString &name, const QString &parameters) {
        const QString call = QStringLiteral("Command(\"") + name + QStringLiteral("\")");
        return {call + QStringLiteral(".put_Parameters(") + parameters + QLatin1Char(')'),
                call + QStringLiteral(".Execute(0)"), call + QStringLiteral(".get_Result()"), kSucceeded};
    }
    static QString runScript(const QString &var, const QString &array) {
        return QLatin1Char('\t') + var + QStringLiteral(".Parameters = ") + array + QStringLiteral("\r\n\t") +
               var + QStringLiteral(".Execute 0\r\n\tx = ") + var + QStringLiteral(".Result\r\n");
    }

    frmMDI *frame = nullptr;
    qsizetype logMark = 0;
    qsizetype scriptMark = 0;
};

// --- Opening --------------------------------------------------------------------------------------------

// Each command is logged, recorded as one If/Else line, added with an empty option and answered with
// "Succeeded."; only then are the frames usable, on the first command.
TEST_F(Triangulation, OpeningAddsTheFourCommandsWithTheirLogLinesAndScript) {
    loadFrame();
    frmTriangulation *t = openTool();
    ASSERT_NE(t, nullptr);

    QStringList log, script, added;
    const QStringList vars = {QStringLiteral("tri"), QStringLiteral("haar"), QStringLiteral("shapes"),
                              QStringLiteral("templ")};
    for (qsizetype p = 0; p < 4; ++p) {
        const QString q = QLatin1Char('"') + kNames[p] + QLatin1Char('"');
        log << QStringLiteral("AddCommand(") + q + QLatin1Char(')') << kSucceeded;
        script << QStringLiteral("\tIf ipr.Commands.IsMember(") + q + QStringLiteral(") Then Set ") +
                      vars[p] + QStringLiteral(" = ipr.Commands(") + q + QStringLiteral(") Else  Set ") +
                      vars[p] + QStringLiteral(" = ipr.AddCommand(") + q + QStringLiteral(")\r\n");
        added << QStringLiteral("ipr.AddCommand(") + q + QStringLiteral(", \"\")");
    }
    EXPECT_EQ(newLog(), log);
    EXPECT_EQ(newScript(), script.join(QString()));
    EXPECT_EQ(
        script[0],
        QStringLiteral(
            "\tIf ipr.Commands.IsMember(\"Triangulation\") Then Set tri = ipr.Commands(\"Triangulation\") "
            "Else  Set tri = ipr.AddCommand(\"Triangulation\")\r\n"));
    EXPECT_EQ(commandCalls(), added);

    EXPECT_EQ(t->windowTitle(), QStringLiteral("Triangulation"));
    EXPECT_TRUE(t->fraExec->isEnabled());
    EXPECT_TRUE(t->fraRes->isEnabled());
    EXPECT_EQ(t->cmbExeCmd->currentIndex(), 0);
    EXPECT_EQ(t->upgParameter->Items()->Count(), 10);
    EXPECT_TRUE(t->cmdExec->isEnabled());
    EXPECT_FALSE(t->cmdCancel->isEnabled());
    EXPECT_FALSE(t->chkRepeat->isChecked());
    EXPECT_FALSE(t->timRefresh->isActive());
    EXPECT_EQ(t->timRefresh->interval(), 100);
    EXPECT_EQ(results(t), (QList<QString>{QString(), QString(), QString()}));
    EXPECT_TRUE(t->isVisible());

    // A second request brings the same window up: nothing is added again.
    mark();
    frame->mnuToolItem_Click(2);
    EXPECT_EQ(tool(), t);
    EXPECT_EQ(frame->mdiArea->activeSubWindow(), t->frameWidget());
    EXPECT_TRUE(newLog().isEmpty());
    EXPECT_TRUE(commandCalls().isEmpty());
}

// The window keeps its designed size, has no maximise button, and every text reads whole.
TEST_F(Triangulation, TheWindowHasItsFixedSizeAndItsTextsFit) {
    frmTriangulation *t = openOnFrame();
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->size(), QSize(338, 318));
    auto *sub = qobject_cast<QMdiSubWindow *>(t->frameWidget());
    ASSERT_NE(sub, nullptr);
    EXPECT_FALSE(sub->windowFlags() & Qt::WindowMaximizeButtonHint);
    const QSize before = sub->size();
    sub->resize(before + QSize(100, 100));
    EXPECT_EQ(sub->size(), before) << "the border is fixed";
    sub->showMinimized();
    EXPECT_LT(sub->height(), before.height());
    sub->showNormal();
    EXPECT_EQ(sub->size(), before);
    EXPECT_EQ(t->size(), QSize(338, 318));

    for (QLabel *label : {t->lblExec[0], t->lblExec[1], t->lblRes[0], t->lblRes[1], t->lblRes[2]})
        EXPECT_GE(label->contentsRect().width(), label->fontMetrics().horizontalAdvance(label->text()))
            << label->text().toStdString();
    for (QAbstractButton *button :
         std::initializer_list<QAbstractButton *>{t->chkRepeat, t->cmdExec, t->cmdCancel})
        EXPECT_LE(button->sizeHint().width(), button->width()) << button->text().toStdString();
    EXPECT_LE(t->fraRes->fontMetrics().horizontalAdvance(t->fraRes->title()), t->fraRes->width());
    for (QLineEdit *box : t->txtRes) {
        EXPECT_TRUE(box->isReadOnly());
        EXPECT_TRUE(box->alignment() & Qt::AlignRight);
    }
    // A caption that grew pushes its neighbour aside instead of running under it.
    EXPECT_LT(t->lblExec[0]->geometry().right(), t->cmbExeCmd->x());
    EXPECT_EQ(t->cmbExeCmd->geometry().right(), t->upgParameter->geometry().right());
    EXPECT_LT(t->chkRepeat->geometry().right(), t->cmdExec->x());

    // Every caption and list entry of the sets reads whole in its grid column (3 pixels of margin on
    // each side of a cell's text).
    const FlexGrid *grid = t->upgParameter->GridControl();
    const QFontMetrics metrics(grid->font());
    for (int p = 0; p < 4; ++p) {
        t->cmbExeCmd->setCurrentIndex(p);
        EXPECT_GE(t->cmbExeCmd->width(), t->cmbExeCmd->sizeHint().width()) << p;
        const int nameRoom = grid->colWidth(0) - 6;
        const int valueRoom = grid->viewport()->width() - grid->colWidth(0) - 6;
        for (const auto &item : t->upgParameter->Items()->NewEnum()) {
            EXPECT_LE(metrics.horizontalAdvance(item->Caption()), nameRoom) << item->Caption().toStdString();
            if (item->TypeID() != pgtList)
                continue;
            // The open list editor shows the entries beside its drop button.
            t->upgParameter->setRow(item->Index());
            t->upgParameter->EditControlShow(0);
            auto *list = qobject_cast<QComboBox *>(t->upgParameter->CurrentEditControl());
            ASSERT_NE(list, nullptr) << item->Caption().toStdString();
            QStyleOptionComboBox option;
            option.initFrom(list);
            const int listRoom =
                list->style()
                    ->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, list)
                    .width();
            for (const Variant &entry : item->Contents().array().toList()) {
                EXPECT_LE(metrics.horizontalAdvance(entry.toBstr()), valueRoom)
                    << entry.toBstr().toStdString();
                EXPECT_LE(list->fontMetrics().horizontalAdvance(entry.toBstr()), listRoom)
                    << entry.toBstr().toStdString();
            }
            t->upgParameter->EditControlHide(false, false);
        }
    }
}

// The sets in the list's order: captions, editor kinds, defaults with their value types, list entries and
// custom editors. Template-ID rows start at the first image after the database images.
TEST_F(Triangulation, TheFourSetsHoldTheirRowsWithTypedDefaults) {
    struct Row {
        qint32 captionId;
        qint32 typeId;
        Variant value;
        Variant contents; // Empty: none
    };
    auto entries = [](qint32 first, qint32 last) {
        QList<Variant> texts;
        for (qint32 id = first; id <= last; ++id)
            texts.append(Variant(text(id)));
        return arrayOf(texts);
    };
    const Variant i4_1(qint32(1)), i4_2(qint32(2)), i4_0(qint32(0)), r8_0(0.0), i2_0(qint16(0));
    const Variant no(false);
    for (const auto &c : {std::pair{true, qint32(100)}, std::pair{false, qint32(40)}}) {
        SCOPED_TRACE(c.second);
        world->localVexa().setImgDbMax(c.second);
        frmTriangulation *t = openOnFrame(c.first);
        ASSERT_NE(t, nullptr);
        const Variant tmpl(qint32(c.second + 1));
        const QList<QList<Row>> sets = {
            {{17010, 4, i4_1, {}},
             {17011, 4, i4_2, {}},
             {17012, 6, r8_0, {}},
             {17013, 6, r8_0, {}},
             {17014, 6, r8_0, {}},
             {17015, 6, r8_0, {}},
             {17016, 6, r8_0, {}},
             {17017, 6, r8_0, {}},
             {17018, 6, r8_0, {}},
             {17019, 7, i2_0, entries(17020, 17021)}},
            {{17022, 4, i4_1, {}},
             {17023, 4, i4_2, {}},
             {17024, 4, i4_0, {}},
             {17025, 9, Variant(text(17026)), arrayOf({Variant(qint32(1))})},
             {17027, 6, Variant(1.1), {}},
             {17028, 4, Variant(qint32(3)), {}},
             {17029, 3, no, {}},
             {17030, 7, i2_0, entries(17031, 17032)}},
            {{17033, 4, i4_1, {}},
             {17034, 4, i4_2, {}},
             {17035, 4, i4_0, {}},
             {17036, 4, tmpl, {}},
             {17037, 9, Variant(qint32(125)),
              arrayOf({Variant(qint32(2)), Variant(qint16(0)), Variant(qint16(255))})},
             {17038, 7, i2_0, entries(17039, 17040)},
             {17041, 7, Variant(qint16(2)), entries(17042, 17044)},
             {17045, 6, Variant(0.5), {}},
             {17046, 6, Variant(0.2), {}},
             {17047, 3, no, {}},
             {17048, 7, i2_0, entries(17049, 17050)}},
            {{17051, 4, i4_1, {}},
             {17052, 4, i4_2, {}},
             {17053, 4, i4_0, {}},
             {17054, 4, tmpl, {}},
             {17055, 7, Variant(qint16(3)), entries(17056, 17061)},
             {17062, 6, Variant(0.8), {}},
             {17063, 4, i4_0, {}},
             {17064, 4, Variant(qint32(360)), {}},
             {17065, 4, i4_1, {}},
             {17066, 4, Variant(qint32(3)), {}},
             {17067, 3, no, {}},
             {17068, 7, i2_0, entries(17069, 17070)}},
        };
        for (int p = 0; p < 4; ++p) {
            t->cmbExeCmd->setCurrentIndex(p);
            ASSERT_EQ(t->cmbExeCmd->currentText(), kNames[p]);
            const auto items = t->upgParameter->Items();
            ASSERT_EQ(items->Count(), sets[p].size()) << p;
            for (qint32 k = 0; k < items->Count(); ++k) {
                const auto item = items->Item(Variant(k));
                const Row &want = sets[p][k];
                SCOPED_TRACE(QStringLiteral("set %1 row %2").arg(p).arg(k).toStdString());
                EXPECT_EQ(item->Caption(), text(want.captionId));
                EXPECT_FALSE(item->Caption().isEmpty());
                EXPECT_EQ(item->TypeID(), want.typeId);
                EXPECT_EQ(item->Value().vt(), want.value.vt());
                EXPECT_TRUE(item->Value() == want.value);
                EXPECT_TRUE(item->Description().isEmpty());
                EXPECT_TRUE(item->Tag().isEmpty());
                if (want.contents.isEmpty())
                    EXPECT_TRUE(item->Contents().isEmpty());
                else
                    EXPECT_TRUE(item->Contents() == want.contents);
            }
        }
        // The next opening reads the frame's counts again.
        g_bScriptModified = false;
        frame->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        frame = nullptr;
    }
}

// A refused AddCommand ends the load with its error line: the window shows with both frames disabled,
// and the command added before it stays until the window closes.
TEST_F(Triangulation, ARefusedAddCommandStopsTheLoadAndLeavesTheToolUnusable) {
    loadFrame();
    world->injectFault({QStringLiteral("AddCommand"), QStringLiteral("TriHaarDetect"), qint32(0x80004005),
                        QStringLiteral("no licence")});
    frmTriangulation *t = openTool();
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(newLog(), (QStringList{QStringLiteral("AddCommand(\"Triangulation\")"), kSucceeded,
                                     QStringLiteral("AddCommand(\"TriHaarDetect\")"),
                                     QStringLiteral("Failed. (0x80004005: no licence)")}));
    EXPECT_TRUE(t->isVisible());
    EXPECT_FALSE(t->fraExec->isEnabled());
    EXPECT_FALSE(t->fraRes->isEnabled());
    EXPECT_EQ(t->upgParameter->Items()->Count(), 0);
    EXPECT_EQ(g_oIpr->Commands()->Count(), 1);

    // Execute cannot start a run: no tick and no click runs anything.
    mark();
    t->timRefresh_Timer();
    t->cmdExec->click();
    EXPECT_TRUE(newLog().isEmpty());

    t->frameWidget()->close();
    EXPECT_EQ(newLog(), (QStringList{QStringLiteral(".Commands.Clear()"), kSucceeded}));
    EXPECT_EQ(g_oIpr->Commands()->Count(), 0);
    EXPECT_EQ(tool(), nullptr);
}

// --- Command choice and custom editors ----------------------------------------------------------------

// The grid shows each set itself: an edit stays when the user comes back to the command, and is the
// value of the next run; a new opening builds the defaults again.
TEST_F(Triangulation, AnEditSurvivesASwitchAndReopeningRestoresTheDefaults) {
    frmTriangulation *t = openOnFrame();
    ASSERT_NE(t, nullptr);
    enterText(t, 0, QStringLiteral("7"));
    EXPECT_EQ(value(t, 0).toI4(), 7);
    EXPECT_EQ(value(t, 0).vt(), VT_I4);
    t->cmbExeCmd->setCurrentIndex(1);
    EXPECT_EQ(t->upgParameter->Items()->Count(), 8);
    t->cmbExeCmd->setCurrentIndex(0);
    EXPECT_EQ(value(t, 0).toI4(), 7);
    EXPECT_EQ(t->upgParameter->GridControl()->textMatrix(0, 1), QStringLiteral("7"));
    mark();
    t->cmdExec->click();
    EXPECT_EQ(newScript(),
              runScript(QStringLiteral("tri"), QStringLiteral("Array(7 ,2 ,0 ,0 ,0 ,0 ,0 ,0 ,0 ,0)")));
    EXPECT_EQ(results(t),
              (QList<QString>{QStringLiteral("107"), QStringLiteral("52"), QStringLiteral("25.5")}));

    t->frameWidget()->close();
    ASSERT_EQ(tool(), nullptr);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    t = openTool();
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(value(t, 0).toI4(), 1);
    EXPECT_EQ(results(t), (QList<QString>{QString(), QString(), QString()}));
}

// The cascade file row runs the XML file dialog: a chosen path becomes the value, a cancel keeps the
// value and says nothing.
TEST_F(Triangulation, TheXmlRowTakesAChosenFileAndACancelKeepsItSilently) {
    frmTriangulation *t = openOnFrame();
    ASSERT_NE(t, nullptr);
    t->cmbExeCmd->setCurrentIndex(1);
    dialogs.answers = {QStringLiteral("/data/faces.xml"), QString()};
    openRow(t, 3);
    ASSERT_EQ(dialogs.requests.size(), 1);
    EXPECT_EQ(dialogs.requests[0].filter, QStringLiteral("XML file(*.xml) (*.xml)"));
    EXPECT_FALSE(dialogs.requests[0].save);
    EXPECT_EQ(value(t, 3), Variant(QStringLiteral("/data/faces.xml")));
    EXPECT_EQ(t->upgParameter->GridControl()->textMatrix(3, 1), QStringLiteral("/data/faces.xml"));

    openRow(t, 3);
    EXPECT_EQ(dialogs.requests.size(), 2);
    EXPECT_EQ(value(t, 3), Variant(QStringLiteral("/data/faces.xml")));
    EXPECT_EQ(t->upgParameter->GridControl()->textMatrix(3, 1), QStringLiteral("/data/faces.xml"));
    EXPECT_TRUE(newLog().isEmpty()) << "a cancel is silent";

    t->cmdExec->click();
    EXPECT_EQ(newScript(),
              runScript(QStringLiteral("haar"),
                        QStringLiteral("Array(1 ,2 ,0 ,\"/data/faces.xml\" ,1.1 ,3 ,False ,0)")));
}

// The threshold row opens the slider pop-up over 0 to 255 at the row's value; Esc keeps the value.
TEST_F(Triangulation, TheSliderRowOpensOverItsRangeAtTheRowsValue) {
    frmTriangulation *t = openOnFrame();
    ASSERT_NE(t, nullptr);
    t->cmbExeCmd->setCurrentIndex(2);
    for (const qint32 start : {125, 80}) {
        t->upgParameter->Items()->Item(Variant(qint32(4)))->setValue(Variant(start));
        int minimum = -1, maximum = -1, position = -1;
        whenModal([&](QWidget *popup) {
            auto *slider = popup->findChild<QSlider *>();
            ASSERT_NE(slider, nullptr);
            minimum = slider->minimum();
            maximum = slider->maximum();
            position = slider->value();
            QTest::keyClick(slider, Qt::Key_Escape);
        });
        openRow(t, 4);
        EXPECT_EQ((QList<int>{minimum, maximum, position}), (QList<int>{0, 255, start}));
        EXPECT_EQ(value(t, 4), Variant(start));
    }
    // A move writes the row's value.
    whenModal([&](QWidget *popup) {
        auto *slider = popup->findChild<QSlider *>();
        ASSERT_NE(slider, nullptr);
        slider->setValue(200);
        QTest::keyClick(slider, Qt::Key_Return);
    });
    openRow(t, 4);
    EXPECT_EQ(value(t, 4).toI4(), 200);
    EXPECT_TRUE(newLog().isEmpty());
}

// --- Execute ---------------------------------------------------------------------------------------------

// One run of each command with its defaults: four log lines, three script lines, the provider calls in
// order with the values typed as the rows hold them, and X, Y, Z from the result.
TEST_F(Triangulation, ExecuteRunsTheChosenCommandOnceWithItsTypedDefaults) {
    frmTriangulation *t = openOnFrame(true);
    ASSERT_NE(t, nullptr);
    const struct {
        QString var;
        QString log;
        QString array;
        QList<int> types;
    } cases[] = {
        {QStringLiteral("tri"),
         QStringLiteral("8204,{3,1},{3,2},{5,0},{5,0},{5,0},{5,0},{5,0},{5,0},{5,0},{2,0}"),
         QStringLiteral("Array(1 ,2 ,0 ,0 ,0 ,0 ,0 ,0 ,0 ,0)"),
         {VT_I4, VT_I4, VT_R8, VT_R8, VT_R8, VT_R8, VT_R8, VT_R8, VT_R8, VT_I2}},
        {QStringLiteral("haar"),
         QStringLiteral("8204,{3,1},{3,2},{3,0},{8,(no file chosen)},{5,1.1},{3,3},{11,False},{2,0}"),
         QStringLiteral("Array(1 ,2 ,0 ,\"(no file chosen)\" ,1.1 ,3 ,False ,0)"),
         {VT_I4, VT_I4, VT_I4, VT_BSTR, VT_R8, VT_I4, VT_BOOL, VT_I2}},
        {QStringLiteral("shapes"),
         QStringLiteral(
             "8204,{3,1},{3,2},{3,0},{3,101},{3,125},{2,0},{2,2},{5,0.5},{5,0.2},{11,False},{2,0}"),
         QStringLiteral("Array(1 ,2 ,0 ,101 ,125 ,0 ,2 ,0.5 ,0.2 ,False ,0)"),
         {VT_I4, VT_I4, VT_I4, VT_I4, VT_I4, VT_I2, VT_I2, VT_R8, VT_R8, VT_BOOL, VT_I2}},
        {QStringLiteral("templ"),
         QStringLiteral(
             "8204,{3,1},{3,2},{3,0},{3,101},{2,3},{5,0.8},{3,0},{3,360},{3,1},{3,3},{11,False},{2,0}"),
         QStringLiteral("Array(1 ,2 ,0 ,101 ,3 ,0.8 ,0 ,360 ,1 ,3 ,False ,0)"),
         {VT_I4, VT_I4, VT_I4, VT_I4, VT_I2, VT_R8, VT_I4, VT_I4, VT_I4, VT_I4, VT_BOOL, VT_I2}},
    };
    for (int p = 0; p < 4; ++p) {
        SCOPED_TRACE(p);
        t->cmbExeCmd->setCurrentIndex(p);
        mark();
        t->cmdExec->click();
        EXPECT_EQ(newLog(), runLines(kNames[p], cases[p].log));
        EXPECT_EQ(newScript(), runScript(cases[p].var, cases[p].array));
        const QString object = QStringLiteral("ipr/") + kNames[p];
        const QList<ozarsim::JournalEntry> &calls = world->journal();
        ASSERT_EQ(calls.size(), 3);
        EXPECT_EQ(calls[0].object + QLatin1Char('.') + calls[0].member,
                  object + QStringLiteral(".Parameters"));
        EXPECT_TRUE(calls[0].put);
        EXPECT_EQ(calls[1].text(), object + QStringLiteral(".Execute(0)"));
        EXPECT_EQ(calls[2].text(), object + QStringLiteral(".Result()"));
        QList<int> types;
        ASSERT_EQ(calls[0].args.size(), 1);
        ASSERT_EQ(calls[0].args[0].vt(), VT_ARRAY | VT_VARIANT);
        for (const Variant &v : calls[0].args[0].array().toList())
            types.append(v.vt());
        EXPECT_EQ(types, cases[p].types);
        EXPECT_EQ(results(t),
                  (QList<QString>{QStringLiteral("101"), QStringLiteral("52"), QStringLiteral("25.5")}));
        EXPECT_TRUE(single(t));
    }
    EXPECT_EQ(runScript(QStringLiteral("tri"), QStringLiteral("Array(1 ,2 ,0 ,0 ,0 ,0 ,0 ,0 ,0 ,0)")),
              QStringLiteral("\ttri.Parameters = Array(1 ,2 ,0 ,0 ,0 ,0 ,0 ,0 ,0 ,0)\r\n\ttri.Execute 0\r\n"
                             "\tx = tri.Result\r\n"));
}

// A value still open in the grid's editor is committed by the click and used by that run.
TEST_F(Triangulation, ExecuteCommitsTheValueStillOpenInTheEditor) {
    frmTriangulation *t = openOnFrame();
    ASSERT_NE(t, nullptr);
    showActive(t->window());
    t->upgParameter->setRow(1);
    t->upgParameter->GridControl()->setFocus();
    QTest::keyClick(QApplication::focusWidget(), '9');
    ASSERT_NE(t->upgParameter->CurrentEditControl(), nullptr);
    t->cmdExec->click();
    EXPECT_EQ(newScript(),
              runScript(QStringLiteral("tri"), QStringLiteral("Array(1 ,9 ,0 ,0 ,0 ,0 ,0 ,0 ,0 ,0)")));
    EXPECT_EQ(results(t)[1], QStringLiteral("59"));
}

// A result of two elements fills X and Y, keeps Z, and fails after "Succeeded."; one that is no array
// fills nothing.
TEST_F(Triangulation, AShortResultFillsWhatItHasAndWritesTheErrorLine) {
    frmTriangulation *t = openOnFrame();
    ASSERT_NE(t, nullptr);
    t->cmdExec->click();
    ASSERT_EQ(results(t),
              (QList<QString>{QStringLiteral("101"), QStringLiteral("52"), QStringLiteral("25.5")}));

    world->localVexa().setCannedResult(QStringLiteral("Triangulation"),
                                       arrayOf({Variant(1.5), Variant(qint32(-2))}));
    mark();
    t->cmdExec->click();
    EXPECT_EQ(newLog().mid(1),
              (QStringList{QStringLiteral("Command(\"Triangulation\").Execute(0)"),
                           QStringLiteral("Command(\"Triangulation\").get_Result()"), kSucceeded,
                           QStringLiteral("Failed. (0x00000009: Subscript out of range)")}));
    EXPECT_EQ(results(t),
              (QList<QString>{QStringLiteral("1.5"), QStringLiteral("-2"), QStringLiteral("25.5")}));

    world->localVexa().setCannedResult(QStringLiteral("Triangulation"), Variant(qint32(4)));
    mark();
    t->cmdExec->click();
    EXPECT_EQ(newLog().mid(3),
              (QStringList{kSucceeded, QStringLiteral("Failed. (0x0000000D: Type mismatch)")}));
    EXPECT_EQ(results(t),
              (QList<QString>{QStringLiteral("1.5"), QStringLiteral("-2"), QStringLiteral("25.5")}));
    EXPECT_TRUE(boxes.shown.isEmpty());
}

// --- Repeat ------------------------------------------------------------------------------------------------

// Execute with Repeat ticked runs at once and on every tick, each run logged and recorded; clearing the box
// does not stop it, Cancel does and clears the box.
TEST_F(Triangulation, RepeatRunsOnEveryTickUntilCancel) {
    frmTriangulation *t = openOnFrame();
    ASSERT_NE(t, nullptr);
    t->chkRepeat->click();
    t->cmdExec->click();
    EXPECT_TRUE(repeating(t));
    EXPECT_EQ(newLog().size(), 4);
    const QString oneRun =
        runScript(QStringLiteral("tri"), QStringLiteral("Array(1 ,2 ,0 ,0 ,0 ,0 ,0 ,0 ,0 ,0)"));
    EXPECT_EQ(newScript(), oneRun);

    t->timRefresh_Timer();
    t->timRefresh_Timer();
    EXPECT_EQ(newLog().size(), 12);
    EXPECT_EQ(newScript(), oneRun + oneRun + oneRun);

    t->chkRepeat->click();
    EXPECT_FALSE(t->chkRepeat->isChecked());
    t->timRefresh_Timer();
    EXPECT_EQ(newLog().size(), 16);
    EXPECT_TRUE(repeating(t)) << "clearing the box does not stop the repeat";

    t->cmdCancel->click();
    EXPECT_TRUE(single(t));
    EXPECT_FALSE(t->chkRepeat->isChecked());
    t->timRefresh_Timer();
    EXPECT_EQ(newLog().size(), 16);

    // A plain Execute afterwards runs once and leaves the buttons as they were.
    t->cmdExec->click();
    EXPECT_EQ(newLog().size(), 20);
    EXPECT_TRUE(single(t));
}

// Choosing another command while repeating: the next runs execute it with its own set, and an edit is used
// from the next run on.
TEST_F(Triangulation, ASwitchWhileRepeatingRunsTheNewCommandWithItsOwnSet) {
    frmTriangulation *t = openOnFrame(true);
    ASSERT_NE(t, nullptr);
    t->chkRepeat->click();
    t->cmdExec->click();
    ASSERT_TRUE(repeating(t));
    t->cmbExeCmd->setCurrentIndex(2);
    mark();
    t->timRefresh_Timer();
    EXPECT_EQ(newScript(), runScript(QStringLiteral("shapes"),
                                     QStringLiteral("Array(1 ,2 ,0 ,101 ,125 ,0 ,2 ,0.5 ,0.2 ,False ,0)")));
    EXPECT_EQ(newLog().value(1), QStringLiteral("Command(\"TriMatchShapes\").Execute(0)"));

    enterText(t, 0, QStringLiteral("4"));
    mark();
    t->timRefresh_Timer();
    EXPECT_EQ(newScript(), runScript(QStringLiteral("shapes"),
                                     QStringLiteral("Array(4 ,2 ,0 ,101 ,125 ,0 ,2 ,0.5 ,0.2 ,False ,0)")));
    EXPECT_EQ(results(t)[0], QStringLiteral("104"));
    EXPECT_TRUE(repeating(t));
}

// A failing command writes one error line per run and the repeat goes on; the boxes keep their texts.
TEST_F(Triangulation, AFailureWhileRepeatingKeepsRepeating) {
    frmTriangulation *t = openOnFrame();
    ASSERT_NE(t, nullptr);
    t->chkRepeat->click();
    t->cmdExec->click();
    ASSERT_TRUE(repeating(t));
    world->injectFault({QStringLiteral("Execute"), QStringLiteral("Triangulation"), qint32(0x80040200),
                        QStringLiteral("no point found"), true});
    mark();
    t->timRefresh_Timer();
    t->timRefresh_Timer();
    const QString put = newLog().value(0);
    const QStringList failed = {put, QStringLiteral("Command(\"Triangulation\").Execute(0)"),
                                QStringLiteral("Failed. (0x80040200: no point found)")};
    EXPECT_EQ(newLog(), failed + failed);
    EXPECT_TRUE(repeating(t));
    EXPECT_EQ(results(t),
              (QList<QString>{QStringLiteral("101"), QStringLiteral("52"), QStringLiteral("25.5")}));
    EXPECT_TRUE(boxes.shown.isEmpty());

    world->clearFaults();
    mark();
    t->timRefresh_Timer();
    EXPECT_EQ(newLog().value(3), kSucceeded);
}

// A tick that arrives while a run is in hand (from a nested event loop) does not start a second run.
TEST_F(Triangulation, ATickDuringARunDoesNotStartAnother) {
    frmTriangulation *t = openOnFrame();
    ASSERT_NE(t, nullptr);
    t->chkRepeat->click();
    t->cmdExec->click();
    ASSERT_TRUE(repeating(t));
    int nested = 0;
    g_oLogMsg->setClock([&] {
        if (nested++ == 0)
            t->timRefresh_Timer();
        return QTime(10, 0, 0);
    });
    mark();
    t->timRefresh_Timer();
    g_oLogMsg->setClock({});
    EXPECT_EQ(newLog().size(), 4);
    int executes = 0;
    for (const QString &call : world->journalTexts())
        executes += call.contains(QStringLiteral(".Execute(")) ? 1 : 0;
    EXPECT_EQ(executes, 1);
}

// --- Closing ---------------------------------------------------------------------------------------------

// The close box logs and records the clear; the frame's exit clears without a line; a refusal at the
// user's close is one error line in place of "Succeeded.", and at the exit passes silently.
TEST_F(Triangulation, ClosingClearsTheCommandsLoggedOnlyForTheUser) {
    const ozarsim::FaultRule refused{QStringLiteral("Clear"), QString(), qint32(0x80004005),
                                     QStringLiteral("busy")};
    const struct {
        const char *what;
        bool byUser;
        bool refuse;
        QStringList log;
        QString script;
    } cases[] = {
        {"close box",
         true,
         false,
         {QStringLiteral(".Commands.Clear()"), kSucceeded},
         QStringLiteral("\tipr.Commands.Clear \r\n")},
        {"close box, refused",
         true,
         true,
         {QStringLiteral(".Commands.Clear()"), QStringLiteral("Failed. (0x80004005: busy)")},
         QStringLiteral("\tipr.Commands.Clear \r\n")},
        {"frame exit", false, false, {}, QString()},
        {"frame exit, refused", false, true, {}, QString()},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        frmTriangulation *t = openOnFrame();
        ASSERT_NE(t, nullptr);
        t->chkRepeat->click();
        t->cmdExec->click();
        mark();
        if (c.refuse)
            world->injectFault(refused);
        if (c.byUser) {
            t->frameWidget()->close();
            EXPECT_EQ(tool(), nullptr) << "the window closes";
        } else {
            g_bScriptModified = false;
            frame->close();
            EXPECT_TRUE(boxes.shown.isEmpty());
        }
        EXPECT_EQ(newLog(), c.log);
        EXPECT_EQ(newScript(), c.script);
        EXPECT_TRUE(world->journalTexts().contains(QStringLiteral("ipr.Commands.Clear()")));
        EXPECT_EQ(g_oIpr->Commands()->Count(), c.refuse ? 4 : 0);
        world->clearFaults();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        if (!c.byUser) {
            frame = nullptr;
            continue;
        }
        // The timer went with the window; the frame opens the tool again.
        for (QMdiSubWindow *sub : frame->mdiArea->subWindowList())
            EXPECT_EQ(qobject_cast<frmTriangulation *>(sub->widget()), nullptr);
        g_bScriptModified = false;
        frame->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        frame = nullptr;
    }
}

} // namespace
