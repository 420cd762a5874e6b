// The training front-ends: their command lines as plain functions, and the two dialogs with a launcher,
// file dialogs and message boxes of the test's own.
#include "tests/support/FrameFixture.h"
#include "tests/support/WindowLayout.h"
#include "tools/TrainingCommandLine.h"
#include "tools/frmCreateSamples.h"
#include "tools/frmHaarTraining.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

#include <functional>

namespace {

const QString kCreateSamplesDefault = QStringLiteral(
    "CreateSamples.exe -num 1000 -maxidev 40 -bgcolor 0 -bgthresh 80 -maxxangle 1.1 -maxyangle 1.1 "
    "-maxzangle 0.5 -w 24 -h 24");
// Two blanks stand before -mode.
const QString kHaarTrainingDefault =
    QStringLiteral("HaarTraining.exe -npos 2000 -nneg 2000 -nstages 14 -nsplits 1 -mem 200 -minhitrate 0.995 "
                   "-maxfalsealarm 0.5 -weighttrimming 0.95 -w 24 -h 24 -sym  -mode BASIC");

// --- The command lines ---------------------------------------------------------------------------------

TEST(TrainingCommandLine, TheDefaultFieldsGiveTheKnownLines) {
    // Both builders are checked against the two literals above. The dialog tests reuse the same
    // literals as the expected text of a freshly loaded dialog and of its first run, so changing a
    // default means changing it in both places.
    EXPECT_EQ(BuildCreateSamplesCmdLine(CreateSamplesFields()), kCreateSamplesDefault);
    EXPECT_EQ(BuildHaarTrainingCmdLine(HaarTrainingFields()), kHaarTrainingDefault);
}

// Each case starts from default fields, applies its change and compares the whole built line.
// Together the expected strings pin the switch order: info, img, bg, vec, num, maxidev, bgcolor,
// bgthresh, the three angles, w, h, then inv and randinv.
TEST(TrainingCommandLine, SampleCreationSwitchesFollowTheFieldsInTheirFixedOrder) {
    const struct {
        // The change mutates a fresh default-constructed object; the comma operators keep each
        // lambda a single expression.
        std::function<void(CreateSamplesFields &)> change;
        const char *expected;
    } cases[] = {
        // Emptied boxes drop their switch entirely.
        {[](CreateSamplesFields &f) { f.num.clear(), f.maxIDev.clear(), f.w.clear(); },
         "CreateSamples.exe -bgcolor 0 -bgthresh 80 -maxxangle 1.1 -maxyangle 1.1 -maxzangle 0.5 -h 24"},
        // The path boxes take their places whatever order they are filled in.
        {[](CreateSamplesFields &f) {
             // The fields are assigned in the reverse of their switch order, so the order of the
             // output can only come from the builder.
             f.vec = "out.vec", f.bg = "bg.txt", f.img = "a.bmp", f.info = "i.txt";
         },
         "CreateSamples.exe -info i.txt -img a.bmp -bg bg.txt -vec out.vec -num 1000 -maxidev 40 -bgcolor 0 "
         "-bgthresh 80 -maxxangle 1.1 -maxyangle 1.1 -maxzangle 0.5 -w 24 -h 24"},
        // Each ticked box adds its switch with both blanks: two between them and one at the end.
        {[](CreateSamplesFields &f) { f.inv = true, f.randInv = true; },
         "CreateSamples.exe -num 1000 -maxidev 40 -bgcolor 0 -bgthresh 80 -maxxangle 1.1 -maxyangle 1.1 "
         "-maxzangle 0.5 -w 24 -h 24 -inv  -randinv "},
        {[](CreateSamplesFields &f) { f.randInv = true; },
         "CreateSamples.exe -num 1000 -maxidev 40 -bgcolor 0 -bgthresh 80 -maxxangle 1.1 -maxyangle 1.1 "
         "-maxzangle 0.5 -w 24 -h 24 -randinv "},
        // A box of blanks counts as filled; its value is quoted so that it stays one word.
        {[](CreateSamplesFields &f) { f = CreateSamplesFields{}, f.num = "1000", f.h = "  "; },
         "CreateSamples.exe -num 1000 -maxidev 40 -bgcolor 0 -bgthresh 80 -maxxangle 1.1 -maxyangle 1.1 "
         "-maxzangle 0.5 -w 24 -h \"  \""},
        {[](CreateSamplesFields &f) {
             // Thirteen empty strings clear every text field while the two ticks keep their
             // defaults, which are off judging by the default line; the result is the bare program
             // name with no trailing blank.
             f = CreateSamplesFields{"", "", "", "", "", "", "", "", "", "", "", "", ""};
         },
         "CreateSamples.exe"},
    };
    for (const auto &c : cases) {
        // A fresh object per case keeps one case's change from leaking into the next.
        CreateSamplesFields fields;
        c.change(fields);
        EXPECT_EQ(BuildCreateSamplesCmdLine(fields), QString::fromUtf8(c.expected));
    }
}

// The symmetry switch and -mode are appended whatever the other fields hold: with every text field
// empty the line still ends "-sym  -mode BASIC", and sym false swaps in -nonsym with the same two
// blanks after it.
TEST(TrainingCommandLine, HaarTrainingAlwaysEndsWithSymmetryAndMode) {
    const struct {
        std::function<void(HaarTrainingFields &)> change;
        const char *expected;
    } cases[] = {
        {[](HaarTrainingFields &f) { f.sym = false; },
         "HaarTraining.exe -npos 2000 -nneg 2000 -nstages 14 -nsplits 1 -mem 200 -minhitrate 0.995 "
         "-maxfalsealarm 0.5 -weighttrimming 0.95 -w 24 -h 24 -nonsym  -mode BASIC"},
        {[](HaarTrainingFields &f) { f.mode = "CORE"; },
         "HaarTraining.exe -npos 2000 -nneg 2000 -nstages 14 -nsplits 1 -mem 200 -minhitrate 0.995 "
         "-maxfalsealarm 0.5 -weighttrimming 0.95 -w 24 -h 24 -sym  -mode CORE"},
        // The folder, background and vec file take their places before the numbers, in that order.
        {[](HaarTrainingFields &f) { f.vec = "p.vec", f.dataDir = "/out", f.bg = "n.txt", f.mode = "ALL"; },
         "HaarTraining.exe -data /out -bg n.txt -vec p.vec -npos 2000 -nneg 2000 -nstages 14 -nsplits 1 -mem "
         "200 "
         "-minhitrate 0.995 -maxfalsealarm 0.5 -weighttrimming 0.95 -w 24 -h 24 -sym  -mode ALL"},
        {[](HaarTrainingFields &f) {
             // Fifteen initialisers: the thirteen text fields emptied, then sym true and mode
             // "BASIC", so only the fixed tail remains after the program name.
             f = HaarTrainingFields{"", "", "", "", "", "", "", "", "", "", "", "", "", true, "BASIC"};
         },
         "HaarTraining.exe -sym  -mode BASIC"},
        {[](HaarTrainingFields &f) { f.nPos.clear(), f.weightTrimming.clear(), f.dataDir = "/my data"; },
         "HaarTraining.exe -data \"/my data\" -nneg 2000 -nstages 14 -nsplits 1 -mem 200 -minhitrate 0.995 "
         "-maxfalsealarm 0.5 -w 24 -h 24 -sym  -mode BASIC"},
    };
    for (const auto &c : cases) {
        // As above, each case gets its own default object.
        HaarTrainingFields fields;
        c.change(fields);
        EXPECT_EQ(BuildHaarTrainingCmdLine(fields), QString::fromUtf8(c.expected));
    }
}

// Quoted values come back whole from the splitter the launcher uses, also next to other words.
TEST(TrainingCommandLine, QuotedValuesSplitBackWhole) {
    // Each value is quoted and compared with its expected form. It is then embedded between other
    // switches and split back with QProcess::splitCommand, which must give exactly five words with
    // the value intact. Values with a blank, a tab or a double quote are wrapped in quotes and
    // each inner quote becomes three, so a"b turns into "a"""b". A lone quote becomes five quotes:
    // the opening one, three for the literal and the closing one.
    const struct {
        const char *value;
        const char *quoted;
    } cases[] = {
        {"plain", "plain"},
        {"/home/me/my data/out.vec", "\"/home/me/my data/out.vec\""},
        {" ", "\" \""},
        {"\t", "\"\t\""},
        {"a\"b", "\"a\"\"\"b\""},
        {"\"", "\"\"\"\"\""},
        {"\"\"", "\"\"\"\"\"\"\"\""},
        {"\" a", "\"\"\"\" a\""},
        {"a\" ", "\"a\"\"\" \""},
        {" \"", "\" \"\"\"\""},
        // Without a shell these are plain characters and stay as they are.
        {";", ";"},
        {"$(rm)|x", "$(rm)|x"},
        {"'single'", "'single'"},
    };
    for (const auto &c : cases) {
        const QString value = QString::fromUtf8(c.value);
        EXPECT_EQ(quoteCommandValue(value), QString::fromUtf8(c.quoted)) << c.value;
        // The value sits mid-line, so the splitter must also find where it ends and where -b
        // begins.
        const QString line = QStringLiteral("P.exe -a ") + quoteCommandValue(value) + QStringLiteral(" -b x");
        EXPECT_EQ(QProcess::splitCommand(line), QStringList({"P.exe", "-a", value, "-b", "x"})) << c.value;
    }

    // End to end through the builder: a vec path holding quotes and blanks, and a num of one
    // blank, each come back as single words.
    CreateSamplesFields fields;
    fields.vec = QStringLiteral("my \"best\" samples.vec");
    fields.num = QStringLiteral(" ");
    // mid(0, 5) checks only the program, -vec with its value and -num with its value; the rest of
    // the default line is left unchecked here.
    EXPECT_EQ(QProcess::splitCommand(BuildCreateSamplesCmdLine(fields)).mid(0, 5),
              QStringList({"CreateSamples.exe", "-vec", "my \"best\" samples.vec", "-num", " "}));
}

// --- The dialogs ---------------------------------------------------------------------------------------

// What differs between the two dialogs for the tests that treat them alike.
struct DialogKind {
    // The dialog's class name, which is also the name that Forms::Find is given in the closing
    // test.
    const char *name;
    // Each call creates a new dialog of the kind.
    std::function<TrainingFrontEnd *()> make;
    QString defaultLine;
    // The caption right after load; the layout test also uses it to tell the two kinds apart.
    QString loadCaption;
    // The caption while a program is watched: the load caption plus " [Run]".
    QString runningCaption;
    // The caption after the watched program ends; with the default texts it equals the load
    // caption for both kinds.
    QString finishedCaption;
};

// The samples dialog comes first, then the Haar dialog; tests that loop over this list expect
// exactly two passes, for example the two starts counted in the unwatchable test.
QList<DialogKind> dialogKinds() {
    return {
        {"frmCreateSamples", [] { return new frmCreateSamples; }, kCreateSamplesDefault,
         QStringLiteral("Image Samples"), QStringLiteral("Image Samples [Run]"),
         QStringLiteral("Image Samples")},
        {"frmHaarTraining", [] { return new frmHaarTraining; }, kHaarTrainingDefault,
         QStringLiteral("Haar Training"), QStringLiteral("Haar Training [Run]"),
         QStringLiteral("Haar Training")},
    };
}

// A dialog's state as its state table names it, on one line so that a failing row shows it whole.
QString state(TrainingFrontEnd *d) {
    // The parts in order are caption, process handle (0 when nothing is watched), Run enabled,
    // watch timer active and visibility, as in "Image Samples | process 0 | run on | watch off |
    // shown" right after load.
    return QStringLiteral("%1 | process %2 | run %3 | watch %4 | %5")
        .arg(d->windowTitle())
        .arg(d->m_hProcess)
        .arg(d->cmdRun->isEnabled() ? "on" : "off", d->timWatch->isActive() ? "on" : "off",
             d->isVisible() ? "shown" : "hidden");
}

// Tests that use the fixture's own launcher, message boxes and file dialogs, whose records
// (started, watched, ended, released, shown, requests) the checks read back.
class TrainingFrontEndDialog : public AppFixture {
protected:
    template<typename T>
    T *open() {
        // The dialog is created and shown modally, and the caller keeps it loaded.
        auto *d = new T;
        d->ShowModal();
        return d;
    }
};

TEST_F(TrainingFrontEndDialog, LoadShowsTheDefaultsReadyAndLocalised) {
    for (const DialogKind &kind : dialogKinds()) {
        // Each kind is loaded, checked and unloaded before the next.
        TrainingFrontEnd *d = kind.make();
        d->ShowModal();
        EXPECT_EQ(d->txtCmdLine->toPlainText(), kind.defaultLine) << kind.name;
        // Load leaves no process, Run enabled, the watch timer stopped and the dialog visible.
        EXPECT_EQ(state(d), kind.loadCaption + QStringLiteral(" | process 0 | run on | watch off | shown"));
        EXPECT_EQ(d->windowModality(), Qt::ApplicationModal);
        EXPECT_TRUE(d->cmdRun->isDefault());
        // The timer ticks every 500 ms; the run test waits up to 2000 ms for one such tick.
        EXPECT_EQ(d->timWatch->interval(), 500);
        // Every label and button text in the dialog is checked, so a '#' left anywhere in a
        // visible text fails the test with that text printed.
        for (QWidget *w : d->findChildren<QWidget *>()) {
            const auto *label = qobject_cast<QLabel *>(w);
            const auto *button = qobject_cast<QAbstractButton *>(w);
            const QString text = label ? label->text() : button ? button->text() : QString();
            EXPECT_FALSE(text.contains(QLatin1Char('#'))) << qPrintable(text);
        }
        Forms::Unload(d);
    }
    // After the loop a few single controls are checked by their exact English texts.
    auto *h = open<frmHaarTraining>();
    EXPECT_EQ(h->lblMaxFalseAlarm->text(), QStringLiteral("Max false alarm rate :"));
    EXPECT_EQ(h->optSym[1]->text(), QStringLiteral("Non-symmetry"));
    // Index 0 of the mode box is the "BASIC" that ends the default line.
    EXPECT_EQ(h->cmbMode->currentIndex(), 0);
    auto *c = open<frmCreateSamples>();
    EXPECT_EQ(c->fraMaxAngle->title(), QStringLiteral("Max angle (radian)"));
    EXPECT_EQ(c->lblCmdLine->text(), QStringLiteral("Command :"));
}

// Each box is wired to its own switch: a changed value shows up behind it, and the rest follows the
// fields as the plain composition has them.
void expectEachBoxAtItsSwitch(TrainingFrontEnd *d, const QList<QPair<QLineEdit *, const char *>> &boxes,
                              const std::function<QString()> &composed) {
    // The starting line is kept so that the final check proves every box was put back.
    const QString start = d->txtCmdLine->toPlainText();
    for (const auto &[box, literal] : boxes) {
        const QString before = box->text();
        // "V7" holds no blank, so it must appear unquoted straight after the switch literal.
        box->setText(QStringLiteral("V7"));
        EXPECT_TRUE(d->txtCmdLine->toPlainText().contains(QLatin1String(literal) + QStringLiteral("V7")))
            << literal;
        // The whole line must equal what the plain builder makes from the dialog's current fields,
        // so no other switch moves when one box changes.
        EXPECT_EQ(d->txtCmdLine->toPlainText(), composed()) << literal;
        // Putting the old text back triggers another rebuild, which the next box starts from.
        box->setText(before);
    }
    EXPECT_EQ(d->txtCmdLine->toPlainText(), start);
}

TEST_F(TrainingFrontEndDialog, EveryFieldChangeRebuildsTheCommandAtItsSwitch) {
    auto *c = open<frmCreateSamples>();
    expectEachBoxAtItsSwitch(c,
                             {
                                 {c->txtInfo, " -info "},
                                 {c->txtImg, " -img "},
                                 {c->txtBG, " -bg "},
                                 {c->txtVec, " -vec "},
                                 {c->txtNum, " -num "},
                                 {c->txtMaxIDev, " -maxidev "},
                                 {c->txtBGColor, " -bgcolor "},
                                 {c->txtBGThresh, " -bgthresh "},
                                 {c->txtMaxXAngle, " -maxxangle "},
                                 {c->txtMaxYAngle, " -maxyangle "},
                                 {c->txtMaxZAngle, " -maxzangle "},
                                 {c->txtW, " -w "},
                                 {c->txtH, " -h "},
                             },
                             [c] { return BuildCreateSamplesCmdLine(c->fields()); });
    // Ticks append in a fixed order, "-inv " then " -randinv ", so both together leave two blanks
    // between them and one at the end.
    c->chkInv->setChecked(true);
    EXPECT_TRUE(c->txtCmdLine->toPlainText().endsWith(QStringLiteral("-h 24 -inv ")));
    c->chkRandInv->setChecked(true);
    EXPECT_TRUE(c->txtCmdLine->toPlainText().endsWith(QStringLiteral("-h 24 -inv  -randinv ")));
    // Unticking removes only its own switch.
    c->chkInv->setChecked(false);
    EXPECT_TRUE(c->txtCmdLine->toPlainText().endsWith(QStringLiteral("-h 24 -randinv ")));

    auto *h = open<frmHaarTraining>();
    expectEachBoxAtItsSwitch(h,
                             {
                                 {h->txtDataDir, " -data "},
                                 {h->txtBG, " -bg "},
                                 {h->txtVec, " -vec "},
                                 {h->txtNPos, " -npos "},
                                 {h->txtNNeg, " -nneg "},
                                 {h->txtNStages, " -nstages "},
                                 {h->txtNSplits, " -nsplits "},
                                 {h->txtMem, " -mem "},
                                 {h->txtMinHitRate, " -minhitrate "},
                                 {h->txtMaxFalseAlarm, " -maxfalsealarm "},
                                 {h->txtWeightTrimming, " -weighttrimming "},
                                 {h->txtW, " -w "},
                                 {h->txtH, " -h "},
                             },
                             [h] { return BuildHaarTrainingCmdLine(h->fields()); });
    // optSym[1] is the option whose text is "Non-symmetry".
    h->optSym[1]->click();
    EXPECT_TRUE(h->txtCmdLine->toPlainText().endsWith(QStringLiteral("-h 24 -nonsym  -mode BASIC")));
    // Index 2 of the mode box gives ALL, and index 1 gives CORE.
    h->cmbMode->setCurrentIndex(2);
    EXPECT_TRUE(h->txtCmdLine->toPlainText().endsWith(QStringLiteral("-h 24 -nonsym  -mode ALL")));
    h->optSym[0]->click();
    h->cmbMode->setCurrentIndex(1);
    EXPECT_TRUE(h->txtCmdLine->toPlainText().endsWith(QStringLiteral("-h 24 -sym  -mode CORE")));
}

// Run, hide, show and the end of the program move each dialog through its state table.
TEST_F(TrainingFrontEndDialog, RunWatchesTheProgramWhileShownUntilItEnds) {
    for (const DialogKind &kind : dialogKinds()) {
        SCOPED_TRACE(kind.name);
        // The launcher's records carry over from one kind to the next, so releases are counted
        // from this mark.
        const qsizetype released = launcher.released.size();
        TrainingFrontEnd *d = kind.make();
        d->ShowModal();
        // Run starts the composed line and begins watching the program.
        d->cmdRun->click();
        EXPECT_EQ(launcher.started.last(), kind.defaultLine);
        // The process id is whatever the launcher handed out; the expected states are built from
        // it.
        const qint64 pid = launcher.watched.last();
        const QString running = kind.runningCaption + QStringLiteral(" | process ") + QString::number(pid);
        EXPECT_EQ(state(d), running + QStringLiteral(" | run off | watch on | shown"));

        // Cancel hides and stops the timer, but the dialog keeps its process handle and Run stays
        // disabled.
        d->cmdCancel->click();
        EXPECT_EQ(state(d), running + QStringLiteral(" | run off | watch off | hidden"));
        // The program ends while the dialog is hidden; the first tick after the showing sees it.
        launcher.ended.insert(pid);
        // Showing again restarts the timer without an immediate check, so nothing is released yet.
        d->ShowModal();
        EXPECT_EQ(state(d), running + QStringLiteral(" | run off | watch on | shown"));
        EXPECT_EQ(launcher.released.size(), released);
        // Only a real tick of the timer, within 2000 ms, may see the end; it clears the handle,
        // enables Run, stops the timer and releases the process once.
        EXPECT_TRUE(QTest::qWaitFor([d] { return d->m_hProcess == 0; }, 2000)); // the timer's own tick
        EXPECT_EQ(state(d),
                  kind.finishedCaption + QStringLiteral(" | process 0 | run on | watch off | shown"));
        EXPECT_EQ(launcher.released.mid(released), QList<qint64>({pid}));

        // A tick without a program does nothing; a second run is watched until it ends.
        d->timWatch_Timer();
        EXPECT_EQ(launcher.released.size(), released + 1);
        // A second run gets a different id, and a tick while it still runs leaves the running
        // state untouched.
        d->cmdRun->click();
        const qint64 second = launcher.watched.last();
        EXPECT_NE(second, pid);
        d->timWatch_Timer();
        EXPECT_EQ(state(d), kind.runningCaption + QStringLiteral(" | process ") + QString::number(second) +
                                QStringLiteral(" | run off | watch on | shown"));
        // Unloading here releases the second process, so the next kind's mark starts after it.
        Forms::Unload(d);
    }
}

TEST_F(TrainingFrontEndDialog, RunningCaptionsFollowTheTablesForSamplesOnly) {
    // The sample dialog's run captions are texts of the tables; the Haar captions are fixed.
    const QString path = file(QStringLiteral("Other.txt"));
    // A locale table is written for 1033, one tab-separated text per line under its section.
    QFile out(path);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write("[1033]\n0\tOther\n9000\tMuster\n9021\tMuster [Lauf]\n9022\tMuster fertig\n10000\tHaar\n");
    out.close();
    // The locale loads this file; the expected captions below are exactly texts from it.
    InitLocale(1033, path);
    for (const DialogKind &kind : dialogKinds()) {
        TrainingFrontEnd *d = kind.make();
        d->ShowModal();
        const QString loaded = d->windowTitle();
        d->cmdRun->click();
        const QString running = d->windowTitle();
        // The running process is marked ended, and a direct tick then finishes the run without
        // waiting for the timer.
        launcher.ended.insert(d->m_hProcess);
        d->timWatch_Timer();
        // The samples dialog takes all three captions from the table. The Haar dialog takes only
        // its load caption "Haar" from it and keeps its fixed run and finished captions.
        EXPECT_EQ(QStringList({loaded, running, d->windowTitle()}).join(QStringLiteral(" / ")),
                  QString::fromUtf8(kind.name) == QLatin1String("frmCreateSamples")
                      ? QStringLiteral("Muster / Muster [Lauf] / Muster fertig")
                      : QStringLiteral("Haar / Haar Training [Run] / Haar Training"));
    }
}

TEST_F(TrainingFrontEndDialog, AProgramThatCannotBeWatchedLeavesTheDialogReady) {
    // The launcher starts the program but cannot watch it.
    launcher.unwatchable = true;
    for (const DialogKind &kind : dialogKinds()) {
        TrainingFrontEnd *d = kind.make();
        d->ShowModal();
        d->cmdRun->click();
        // The dialog goes straight back to the finished caption with no handle, Run enabled and
        // the timer off.
        EXPECT_EQ(state(d),
                  kind.finishedCaption + QStringLiteral(" | process 0 | run on | watch off | shown"));
        // value() gives an empty string instead of failing when started is empty.
        EXPECT_EQ(launcher.started.value(launcher.started.size() - 1), kind.defaultLine);
    }
    // Exactly one start per kind, and no releases, since no process was ever held.
    EXPECT_EQ(launcher.started.size(), 2);
    EXPECT_TRUE(launcher.released.isEmpty());
}

// A refused start shows its error box, and the dialog stays as it was, after its load or after a run.
TEST_F(TrainingFrontEndDialog, ARefusedRunShowsTheErrorAndChangesNothing) {
    // This title must appear on every error box.
    g_strAppTitle = QStringLiteral("Vexa Tester");
    const struct {
        const char *command;
        AutomationError error;
        const char *text;
    } cases[] = {
        {"", AutomationError(5, QStringLiteral("Invalid procedure call or argument")),
         "ERROR 0x5 : Invalid procedure call or argument"},
        {"NoSuch.exe -x", AutomationError(53, QStringLiteral("File not found: NoSuch.exe")),
         "ERROR 0x35 : File not found: NoSuch.exe"},
        {"./locked", AutomationError(70, QStringLiteral("Permission denied")),
         "ERROR 0x46 : Permission denied"},
    };
    for (const DialogKind &kind : dialogKinds()) {
        TrainingFrontEnd *d = kind.make();
        d->ShowModal();
        // The first pass follows the load; the second follows the completed run that ends the
        // first pass.
        for (int afterRun = 0; afterRun < 2; ++afterRun) {
            for (const auto &c : cases) {
                const QString before = state(d);
                // The command box is set by hand, including to empty; all three refusals must
                // leave the dialog's state unchanged.
                d->txtCmdLine->setPlainText(QString::fromUtf8(c.command));
                launcher.refuse = c.error;
                // Clearing the boxes makes the count of one belong to this click alone.
                boxes.shown.clear();
                d->cmdRun->click();
                ASSERT_EQ(boxes.shown.size(), 1);
                EXPECT_EQ(boxes.shown[0].text, QString::fromUtf8(c.text));
                EXPECT_EQ(boxes.shown[0].style, MsgBox::OKOnly | MsgBox::Exclamation);
                EXPECT_EQ(boxes.shown[0].title, QStringLiteral("Vexa Tester"));
                // Caption, handle, Run, timer and visibility must match what they were before the
                // refused click.
                EXPECT_EQ(state(d), before) << kind.name << " " << c.command;
            }
            // A run that ends and is ticked away puts the dialog in its finished state for the
            // second pass.
            d->cmdRun->click();
            launcher.ended.insert(d->m_hProcess);
            d->timWatch_Timer();
        }
    }
}

// What the user typed is started as it stands; the next field change replaces it.
TEST_F(TrainingFrontEndDialog, AHandEditIsStartedAsTypedUntilAFieldChanges) {
    // The typed line holds shell characters and an unclosed quote, and it must reach the launcher
    // unchanged.
    const QString typed =
        QStringLiteral("CreateSamples.exe -vec \"my file.vec\" ; echo $(id) | cat -num \"open end");
    auto *c = open<frmCreateSamples>();
    c->txtCmdLine->setPlainText(typed);
    c->cmdRun->click();
    // started holds exactly this one line.
    EXPECT_EQ(launcher.started, QStringList({typed}));
    // Any field change rebuilds the line from the fields and discards the typed text.
    c->txtW->setText(QStringLiteral("20"));
    EXPECT_EQ(c->txtCmdLine->toPlainText(), QString(kCreateSamplesDefault).replace("-w 24", "-w 20"));

    auto *h = open<frmHaarTraining>();
    h->txtCmdLine->setPlainText(QStringLiteral("HaarTraining.exe -data x"));
    // Clicking an option counts as a field change too.
    h->optSym[1]->click();
    EXPECT_EQ(h->txtCmdLine->toPlainText(), QString(kHaarTrainingDefault).replace("-sym", "-nonsym"));
}

// Tab and Shift+Tab pass through the command box as through every other field: no tab character is
// typed into the command line that Run starts.
TEST_F(TrainingFrontEndDialog, TabPassesThroughTheCommandBoxWithoutTypingIntoIt) {
    const struct {
        const char *name;
        std::function<TrainingFrontEnd *()> make;
        // The object name of the widget that sits before the command box in tab order.
        const char *before; // the field before the command box
    } kinds[] = {
        {"frmCreateSamples", [] { return new frmCreateSamples; }, "txtH"},
        {"frmHaarTraining", [] { return new frmHaarTraining; }, "cmbMode"},
    };
    for (const auto &kind : kinds) {
        SCOPED_TRACE(kind.name);
        TrainingFrontEnd *d = kind.make();
        d->ShowModal();
        // Key clicks move focus only in the active window, so the test waits for it.
        d->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(d));
        auto *before = d->findChild<QWidget *>(QLatin1String(kind.before));
        ASSERT_NE(before, nullptr);
        const QString line = d->txtCmdLine->toPlainText();
        before->setFocus();
        const struct {
            Qt::Key key;
            QWidget *from;
            QWidget *to;
        } steps[] = {
            {Qt::Key_Tab, before, d->txtCmdLine},
            {Qt::Key_Tab, d->txtCmdLine, d->cmdRun},
            {Qt::Key_Backtab, d->cmdRun, d->txtCmdLine},
            {Qt::Key_Backtab, d->txtCmdLine, before},
        };
        // Two steps forward and two back; each step first asserts where the focus is.
        for (const auto &step : steps) {
            ASSERT_TRUE(step.from->hasFocus()) << step.from->objectName().toStdString();
            // The key goes to the focused widget, which is where a real key press would land.
            QTest::keyClick(QApplication::focusWidget(), step.key);
            EXPECT_TRUE(step.to->hasFocus()) << step.to->objectName().toStdString();
        }
        // The unchanged text shows that no tab character was typed into the box.
        EXPECT_EQ(d->txtCmdLine->toPlainText(), line);
        Forms::Unload(d);
    }
}

// The user's close, Cancel and Esc only hide; the watch stops with the hiding.
TEST_F(TrainingFrontEndDialog, TheUsersWaysOfClosingOnlyHide) {
    const struct {
        const char *way;
        std::function<void(TrainingFrontEnd *)> close;
    } ways[] = {
        {"Cancel", [](TrainingFrontEnd *d) { d->cmdCancel->click(); }},
        {"Esc",
         [](TrainingFrontEnd *d) {
             // Esc is sent as a key press directly to the dialog.
             QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
             QCoreApplication::sendEvent(d, &esc);
         }},
        {"close box", [](TrainingFrontEnd *d) { d->close(); }},
    };
    for (const DialogKind &kind : dialogKinds()) {
        TrainingFrontEnd *d = kind.make();
        d->ShowModal();
        // Running first gives the dialog a process that the closing must not release.
        d->cmdRun->click();
        const qint64 pid = d->m_hProcess;
        for (const auto &way : ways) {
            d->txtCmdLine->setPlainText(QStringLiteral("kept"));
            // Each way starts from a shown dialog, since the previous way hid it.
            d->ShowModal();
            way.close(d);
            // Each way keeps the running caption and the handle, with Run off, the timer off and
            // the dialog hidden.
            EXPECT_EQ(state(d), QStringLiteral("%1 | process %2 | run off | watch off | hidden")
                                    .arg(kind.runningCaption)
                                    .arg(pid))
                << kind.name << " " << way.way;
            // The dialog stays loaded, and its hand-set command text survives.
            EXPECT_EQ(Forms::Find(QString::fromUtf8(kind.name)), d);
            EXPECT_EQ(d->txtCmdLine->toPlainText(), QStringLiteral("kept"));
        }
        Forms::Unload(d);
        // The pid is released once, and only by the unload.
        EXPECT_EQ(launcher.released.last(), pid); // only the unload releases it
        EXPECT_EQ(launcher.released.count(pid), 1);
    }
}

// The frame's unload forgets the program, which runs on; a dialog without one releases nothing.
TEST_F(TrainingFrontEndDialog, AnUnloadReleasesTheProgramWithoutStoppingIt) {
    auto *c = open<frmCreateSamples>();
    c->cmdRun->click();
    // The samples dialog is cancelled while its program runs, so it is hidden but still holds the
    // handle.
    const qint64 pid = c->m_hProcess;
    c->cmdCancel->click();
    auto *h = open<frmHaarTraining>();
    // Unloading the Haar dialog, which never ran, succeeds and releases nothing.
    EXPECT_TRUE(Forms::Unload(h, vbFormCode));
    EXPECT_TRUE(launcher.released.isEmpty());
    // Unloading the samples dialog releases its pid, and afterwards the dialog can no longer be
    // found.
    EXPECT_TRUE(Forms::Unload(c, vbFormCode));
    EXPECT_EQ(launcher.released, QList<qint64>({pid}));
    EXPECT_EQ(Forms::Find(QStringLiteral("frmCreateSamples")), nullptr);
}

class TrainingFrontEndOnFrame : public FrameFixture {};

TEST_F(TrainingFrontEndOnFrame, ExitingTheFrameForgetsRunningPrograms) {
    frmMDI *f = load(true);
    // After the two menu triggers both dialogs are loaded and reached through their Instance()
    // accessors.
    f->mnuToolItem[6]->trigger();
    f->mnuToolItem[7]->trigger();
    frmCreateSamples &c = frmCreateSamples::Instance();
    frmHaarTraining &h = frmHaarTraining::Instance();
    // The samples dialog is parented to the frame.
    EXPECT_EQ(c.parentWidget(), f);
    c.cmdRun->click();
    h.cmdRun->click();
    const QList<qint64> pids = {c.m_hProcess, h.m_hProcess};
    g_bScriptModified = false;
    EXPECT_TRUE(Forms::Unload(f, vbFormControlMenu));
    // Unloading the frame releases both running programs, samples first and then Haar.
    EXPECT_EQ(launcher.released, pids);
    // No form stays loaded after the frame is gone.
    EXPECT_TRUE(Forms::Loaded().isEmpty());
}

// --- File and folder choices ---------------------------------------------------------------------------

TEST_F(TrainingFrontEndDialog, FileButtonsOfferTheirFilterAndFillTheirBox) {
    auto *c = open<frmCreateSamples>();
    auto *h = open<frmHaarTraining>();
    const struct {
        const char *button;
        TrainingFrontEnd *dialog;
        QPushButton *click;
        QLineEdit *box;
        bool save;
        const char *filter;
        const char *switchLiteral;
    } cases[] = {
        {"cmdVecSave", c, c->cmdVecSave, c->txtVec, true, "Vec file(*.vec) (*.vec);;All Files (*.*) (*)",
         " -vec "},
        {"cmdInfoOpen", c, c->cmdInfoOpen, c->txtInfo, false, "Text file(*.txt) (*.txt);;All Files (*.*) (*)",
         " -info "},
        {"cmdImgOpen", c, c->cmdImgOpen, c->txtImg, false, "Bitmap file(*.bmp) (*.bmp);;All Files (*.*) (*)",
         " -img "},
        {"cmdBGOpen", c, c->cmdBGOpen, c->txtBG, false, "Text file(*.txt) (*.txt);;All Files (*.*) (*)",
         " -bg "},
        {"cmdVecOpen", h, h->cmdVecOpen, h->txtVec, false, "Vec file(*.vec) (*.vec);;All Files (*.*) (*)",
         " -vec "},
        {"cmdBGOpen", h, h->cmdBGOpen, h->txtBG, false, "Text file(*.txt) (*.txt);;All Files (*.*) (*)",
         " -bg "},
    };
    for (const auto &k : cases) {
        SCOPED_TRACE(k.button);
        // The box's current text becomes the file name the request proposes.
        k.box->setText(QStringLiteral("old name"));
        dialogs.requests.clear();
        // The answers queue holds one reply for one click.
        dialogs.answers = {QStringLiteral("/data/my set/chosen")};
        k.click->click();
        ASSERT_EQ(dialogs.requests.size(), 1);
        const FileDialogService::Request &r = dialogs.requests[0];
        EXPECT_EQ(r.save, k.save);
        EXPECT_EQ(r.filter, QString::fromUtf8(k.filter));
        // The index, title, directory and suffix are left at 0 or empty for every button.
        EXPECT_EQ(r.filterIndex, 0);
        EXPECT_EQ(r.fileName, QStringLiteral("old name"));
        EXPECT_EQ(r.title, QString());
        EXPECT_EQ(r.directory, QString());
        EXPECT_EQ(r.defaultSuffix, QString());
        EXPECT_EQ(k.box->text(), QStringLiteral("/data/my set/chosen"));
        // The chosen path holds a blank, so it shows quoted behind its switch.
        EXPECT_TRUE(k.dialog->txtCmdLine->toPlainText().contains(QLatin1String(k.switchLiteral) +
                                                                 QStringLiteral("\"/data/my set/chosen\"")));

        // A cancel leaves the box and a hand edit of the command alone.
        k.dialog->txtCmdLine->setPlainText(QStringLiteral("hand edit"));
        // An empty answer is a cancel: the request still proposes the box text, and neither the
        // box nor the hand edit changes.
        dialogs.answers = {QString()};
        k.click->click();
        EXPECT_EQ(dialogs.requests.size(), 2);
        EXPECT_EQ(dialogs.requests[1].fileName, QStringLiteral("/data/my set/chosen"));
        EXPECT_EQ(k.box->text(), QStringLiteral("/data/my set/chosen"));
        EXPECT_EQ(k.dialog->txtCmdLine->toPlainText(), QStringLiteral("hand edit"));
    }
}

// A file dialog that fails otherwise than by a cancel: one error line, and the box keeps its text.
TEST_F(TrainingFrontEndDialog, AFailingFileDialogWritesOneErrorLine) {
    // The refusing service registers itself on construction and unregisters on destruction; its
    // file choice always throws.
    struct RefusingDialog : FileDialogService {
        RefusingDialog() { Services::setFileDialog(this); }
        ~RefusingDialog() override { Services::setFileDialog(nullptr); }
        QString choose(const Request &) override {
            throw AutomationError(20476, QStringLiteral("Invalid file name"));
        }
        std::optional<QString> chooseFolder(QWidget *) override { return std::nullopt; }
    } refusing;
    startServices();
    QPlainTextEdit log;
    // Log output goes to a text box so that its lines can be counted.
    g_oLogMsg->OutputTextBox(&log);
    auto *c = open<frmCreateSamples>();
    c->txtImg->setText(QStringLiteral("a:b"));
    c->cmdImgOpen->click();
    // SkipEmptyParts drops the empty part after a trailing newline.
    const QStringList lines = log.toPlainText().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 1);
    // endsWith allows for whatever the log puts before the error message.
    EXPECT_TRUE(lines[0].endsWith(clsLogMsg::ErrorLineMessage(20476, QStringLiteral("Invalid file name"))))
        << qPrintable(lines[0]);
    EXPECT_EQ(c->txtImg->text(), QStringLiteral("a:b"));
    // The error goes to the log only; no message box is shown.
    EXPECT_TRUE(boxes.shown.isEmpty());
}

TEST_F(TrainingFrontEndDialog, TheFolderChoiceFillsOrEmptiesTheOutputFolder) {
    auto *h = open<frmHaarTraining>();
    h->txtDataDir->setText(QStringLiteral("/before"));
    // The hand edit shows that a cancelled choice leaves the command alone.
    h->txtCmdLine->setPlainText(QStringLiteral("hand edit"));
    const struct {
        // nullopt is a cancel; an empty string is an item without a local path.
        std::optional<QString> answer;
        const char *box;
        const char *commandStart; // "" where a cancel leaves the hand edit
    } cases[] = {
        {std::nullopt, "/before", ""},
        {QStringLiteral("/data/out dir"), "/data/out dir",
         "HaarTraining.exe -data \"/data/out dir\" -npos 2000"},
        {QStringLiteral("/data/plain"), "/data/plain", "HaarTraining.exe -data /data/plain -npos 2000"},
        // An item without a local path empties the box, and its switch goes.
        {QString(), "", "HaarTraining.exe -npos 2000"},
    };
    for (const auto &k : cases) {
        // One folder answer is queued for each click.
        dialogs.folderAnswers = {k.answer};
        h->cmdDataDir->click();
        EXPECT_EQ(h->txtDataDir->text(), QString::fromUtf8(k.box));
        // An empty commandStart means the hand edit must still be there.
        if (*k.commandStart) {
            EXPECT_TRUE(h->txtCmdLine->toPlainText().startsWith(QString::fromUtf8(k.commandStart)))
                << qPrintable(h->txtCmdLine->toPlainText());
        } else {
            EXPECT_EQ(h->txtCmdLine->toPlainText(), QStringLiteral("hand edit"));
        }
    }
    // Four folder requests, one per case, and no file requests.
    EXPECT_EQ(dialogs.folderRequests, 4);
    EXPECT_TRUE(dialogs.requests.isEmpty());
}

// --- Layout --------------------------------------------------------------------------------------------

// With texts that fit, each dialog keeps its designed layout to the pixel.
TEST_F(TrainingFrontEndDialog, ShortTextsKeepTheDesignedLayout) {
    const QString path = file(QStringLiteral("Short.txt"));
    QFile out(path);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    // These short texts fit the design, so nothing needs widening.
    out.write("[1033]\n0\tShort\n9000\tS\n10000\tH\n");
    out.close();
    InitLocale(1033, path);
    auto *c = open<frmCreateSamples>();
    // The designed sizes and positions, in pixels.
    EXPECT_EQ(c->size(), QSize(415, 407));
    EXPECT_EQ(c->txtVec->geometry(), QRect(104, 8, 277, 18));
    EXPECT_EQ(c->txtMaxZAngle->geometry(), QRect(232, 18, 67, 18));
    EXPECT_EQ(c->cmdCancel->geometry(), QRect(324, 374, 81, 23));
    auto *h = open<frmHaarTraining>();
    EXPECT_EQ(h->size(), QSize(459, 426));
    EXPECT_EQ(h->txtMaxFalseAlarm->geometry(), QRect(392, 140, 59, 18));
    // The option buttons are a label's height on the design's middle line, so descenders show.
    EXPECT_EQ(h->optSym[1]->geometry(), QRect(128, 17, 99, 17));
    EXPECT_EQ(h->txtCmdLine->geometry(), QRect(8, 306, 445, 81));
}

// The shipped texts are wider than the design allows for this font: the dialogs widen evenly, their
// heights stay, and every text reads whole.
TEST_F(TrainingFrontEndDialog, TheLayoutsFitAndEveryTextReadsWhole) {
    for (const DialogKind &kind : dialogKinds()) {
        TrainingFrontEnd *d = kind.make();
        d->ShowModal();
        // An empty list means no layout fault was found.
        EXPECT_EQ(window_layout::layoutFaults(d), QStringList()) << kind.name;
        const bool samples = kind.loadCaption == QLatin1String("Image Samples");
        // Only the width may grow; the heights stay at the designed 407 and 426.
        EXPECT_EQ(d->height(), samples ? 407 : 426);
        // The etched separator: a shadow line over a light one, across the dialog.
        const QImage picture = d->grab().toImage();
        const int separator = samples ? 262 : 282;
        for (int x : {10, d->width() / 2, d->width() - 10}) {
            EXPECT_EQ(picture.pixel(x, separator), d->palette().color(QPalette::Dark).rgb()) << x;
            EXPECT_EQ(picture.pixel(x, separator + 1), d->palette().color(QPalette::Base).rgb()) << x;
        }
        // Run and Cancel share a bottom edge.
        EXPECT_EQ(d->cmdRun->y() + d->cmdRun->height(), d->cmdCancel->y() + d->cmdCancel->height());
        for (QWidget *w : window_layout::placedControls(d)) {
            int needed = 0;
            // The width each control needs depends on its kind: labels, check boxes, options and
            // combos use their size hint, buttons their text advance plus 4, and group boxes their
            // title plus 8; other controls need 0.
            if (qobject_cast<QLabel *>(w) || qobject_cast<QCheckBox *>(w) ||
                qobject_cast<QRadioButton *>(w) || qobject_cast<QComboBox *>(w))
                needed = w->sizeHint().width();
            else if (auto *button = qobject_cast<QPushButton *>(w))
                needed = button->fontMetrics().horizontalAdvance(button->text()) + 4;
            else if (auto *frame = qobject_cast<QGroupBox *>(w))
                needed = frame->fontMetrics().horizontalAdvance(frame->title()) + 8;
            EXPECT_LE(needed, w->width()) << kind.name << " " << qPrintable(w->objectName());
        }
        // A non-empty result is the path of the saved screenshot.
        EXPECT_FALSE(window_layout::saveScreenshot(d, QString::fromUtf8(kind.name)).isEmpty());
    }
}

} // namespace
