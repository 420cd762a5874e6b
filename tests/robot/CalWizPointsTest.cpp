// Page 3 of the calibration wizard (the point pairs, the robot's position) and the calibration run: the
// list's rows as the user sees them, the boxes, the buttons' states, and the provider calls of the run on
// the journal, failures included.
#include "robot/CalWizPoints.h"
#include "core/modLocale.h"
#include "robot/frmCalWiz.h"
#include "tests/support/FrameFixture.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QtEndian>

#include <functional>
#include <limits>

namespace {

// Tests page 3 of the calibration wizard and both calibration runs by driving a real frmCalWiz on
// a fixture frame through its click handlers and Qt test events. The checks cover the point list's
// rows, the six boxes, the buttons' enabled states, the message boxes the fake records and the
// provider calls in the world's journal. The Points fixture opens the wizard with its preview
// timer stopped, walks it to the capture or point page, and fills captures whose images differ by
// one byte. Its helpers read the list as "world|robot" texts and filter the journal down to the
// calls on the wizard's image file. Table-driven tests restart the page between cases by going
// Back and Next, which empties the list. The last two tests call the static text and ID helpers of
// CalWizPoints directly.
const QString kServer = QStringLiteral("192.0.2.9");
const QString kFile = QStringLiteral("ipr/Img.");

// Packs the items into a Variant holding a VT_VARIANT array. The tests use it to build robot
// positions and GetRobPos arguments.
Variant values(const QList<Variant> &items) {
    return Variant(VariantArray::fromList(VT_VARIANT, items));
}

class Points : public FrameFixture {
public:
    // A local frame, or a remote one whose robot the wizard reads, and the wizard opened on it.
    void openWizard(bool local = true) {
        // Only the remote load gets a robot controller at kServer. Without one, page 3 keeps
        // GetCurrentPos disabled.
        frame = local ? load(true) : load(false, kServer);
        reopenWizard();
    }
    // A new opening of the wizard on the same frame; its preview timer held, so no tick mixes into the
    // journal.
    void reopenWizard() {
        // Unloads any wizard still loaded so that Instance builds a fresh one with default boxes.
        // Clearing the recorded boxes makes later checks count only this opening's message boxes.
        if (frmCalWiz *loaded = frmCalWiz::Loaded())
            Forms::Unload(loaded, vbFormCode);
        boxes.shown.clear();
        w = &frmCalWiz::Instance(frame);
        // The timer is stopped before show so that no refresh tick adds calls between a
        // clearJournal and the call a test examines.
        w->timRefresh->stop();
        w->show();
    }
    // Course 1 reaches page 3 with one Next. Course 2 first passes the capture page, which needs
    // captures before its Next is enabled, so five are filled there with the first as base.
    void toPointPage(int course = 1) {
        w->optCourse_Click(course);
        if (course == 2) {
            w->cmdNext_Click();
            w->cmdNext_Click();
            fillCaptures({QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4"),
                          QStringLiteral("5")},
                         0);
        }
        w->cmdNext_Click();
        ASSERT_EQ(w->currentPage(), 3);
    }
    // Page 2 of the camera course, entered forward.
    void toCapturePage() {
        // Course 0 is the camera course; two Nexts go from the course page through page 1 to the
        // capture page.
        w->optCourse_Click(0);
        w->cmdNext_Click();
        w->cmdNext_Click();
        ASSERT_EQ(w->currentPage(), 2);
    }
    // The camera's picture (it shows the chessboard), told apart by one pixel far from the board.
    Variant capture(int k) {
        // Switches the file to ID 1 to read that memory's image bytes, then restores the previous
        // ID so the file shows what the wizard set.
        const qint32 id = w->m_oImgFile->ID();
        w->m_oImgFile->SetID(Variant(qint32(1)));
        QByteArray bytes = w->m_oImgFile->Value().array().bytes();
        w->m_oImgFile->SetID(Variant(id));
        // Reads a little-endian 32-bit value at byte 10 and uses it as the index of the byte to
        // change. Captures 1 to 5 get 10, 20, 30, 40 and 50 there, so each image compares unequal
        // to the others.
        const auto pixels = qFromLittleEndian<qint32>(bytes.constData() + 10);
        bytes[pixels] = char(10 * k);
        return Variant::fromBytes(bytes);
    }
    // Captures listed as these running numbers, and a base image chosen among them.
    void fillCaptures(const QStringList &numbers, int base) {
        for (int k = 0; k < numbers.size(); ++k) {
            w->m_colImages.append({numbers[k], capture(k + 1)});
            w->lstCALView->addItem(numbers[k]);
            w->cmbTopID->addItem(numbers[k]);
        }
        w->cmbTopID->setCurrentIndex(base);
        // The appends bypass the wizard's own handlers, so the page's buttons are recomputed here;
        // without this, Next on page 2 keeps its old state.
        w->UpdateImagePageButtons();
    }
    QList<QLineEdit *> pointBoxes() const {
        // Order matches PageCase::boxes and every six-text list in the tests: world X, Y, Z, then
        // robot X, Y, Z.
        return {w->txtWorldX, w->txtWorldY, w->txtWorldZ, w->txtRobotX, w->txtRobotY, w->txtRobotZ};
    }
    void setBoxes(const QStringList &six) {
        const QList<QLineEdit *> b = pointBoxes();
        for (int i = 0; i < 6; ++i)
            b[i]->setText(six[i]);
    }
    QStringList boxTexts() const {
        QStringList out;
        for (const QLineEdit *b : pointBoxes())
            out.append(b->text());
        return out;
    }
    void addPair(const QStringList &six) {
        setBoxes(six);
        // A real mouse click, so Add runs through the button's signal as it does for the user.
        QTest::mouseClick(w->cmdAddRobot, Qt::LeftButton);
    }
    // Four pairs whose world points span space.
    void addSpanningPairs() {
        // Each robot point is its world point plus (10, 20, 30). The world points are the origin
        // and one point on each axis, so the later GetRobPos at world (0,0,0) must give robot (10,
        // 20, 30).
        addPair({"0", "0", "0", "10", "20", "30"});
        addPair({"100", "0", "0", "110", "20", "30"});
        addPair({"0", "100", "0", "10", "120", "30"});
        addPair({"0", "0", "100", "10", "20", "130"});
    }
    // The user's click on a row of the list, counted as the wizard counts them (1 the first pair).
    void clickRow(int row) {
        QTableWidget *list = w->flgPoints;
        // Rows are 1-based here, so row 1 is table row 0. The click lands on the centre of column
        // 1 through the viewport, so the table's own selection signals fire.
        const QRect cell = list->visualItemRect(list->item(row - 1, 1));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, cell.center());
    }
    // The rows below the header, each "world|robot".
    QStringList rows() const {
        QStringList out;
        for (int r = 0; r < w->flgPoints->rowCount(); ++r)
            out.append(w->flgPoints->item(r, 0)->text() + QLatin1Char('|') +
                       w->flgPoints->item(r, 1)->text());
        return out;
    }
    // Shifted to the wizard's 1-based count; with no current row this gives 0.
    int currentRow() const { return w->flgPoints->currentRow() + 1; }
    // kFile ends in a dot, so this keeps the journal texts of calls made on ipr/Img.
    QStringList fileCalls() const { return journal(kFile); }
    // The journal's entries for the commands run on the wizard's file.
    QList<ozarsim::JournalEntry> executed() const {
        QList<ozarsim::JournalEntry> out;
        for (const ozarsim::JournalEntry &e : world->journal()) {
            // Only Execute calls on the file are kept; ID and Value writes are left out.
            if (e.object == QLatin1String("ipr/Img") && e.member == QLatin1String("Execute"))
                out.append(e);
        }
        return out;
    }
    QStringList commandsRun() const {
        QStringList out;
        for (const ozarsim::JournalEntry &e : executed())
            out.append(e.args[0].rawString());
        return out;
    }
    QStringList boxesShown() const {
        QStringList out;
        for (const FakeMessageBox::Shown &b : boxes.shown)
            out.append(b.text);
        return out;
    }

    frmMDI *frame = nullptr;
    frmCalWiz *w = nullptr;
};

// --- Page 3 ----------------------------------------------------------------------------------------------

TEST_F(Points, PageOpensWithItsDesignValuesInsideThePage) {
    openWizard();
    toPointPage();
    EXPECT_EQ(w->flgPoints->columnCount(), 2);
    EXPECT_EQ(w->flgPoints->horizontalHeaderItem(0)->text(), QStringLiteral("World Point"));
    EXPECT_EQ(w->flgPoints->horizontalHeaderItem(1)->text(), QStringLiteral("Robot Point"));
    EXPECT_EQ(w->flgPoints->size(), QSize(273, 235));
    EXPECT_EQ(w->flgPoints->font().pointSizeF(), 9);
    // A fresh page has only the entry row and no pair.
    EXPECT_EQ(rows(), QStringList{QStringLiteral("|")});
    EXPECT_EQ(w->txtRobotID->text(), QStringLiteral("1"));
    EXPECT_EQ(boxTexts(), QStringList(6, QStringLiteral("0")));
    EXPECT_EQ(w->txtWorldX->parentWidget()->property("title").toString(), QStringLiteral("World Point"));
    EXPECT_EQ(w->txtRobotZ->parentWidget()->property("title").toString(), QStringLiteral("Robot Point"));
    EXPECT_EQ(w->cmdGetCurPos->text(), QStringLiteral("GetCurrentPos"));
    EXPECT_FALSE(w->cmdEditRobot->isEnabled());
    EXPECT_FALSE(w->cmdDeleteRobot->isEnabled());
    // Next needs at least three pairs, so it starts disabled.
    EXPECT_FALSE(w->cmdNext[3]->isEnabled());
    // Without a robot controller at the load the robot point is typed.
    EXPECT_FALSE(w->cmdGetCurPos->isEnabled());

    // Every control lies within the page's area between the heading and the button row, and its
    // caption fits.
    const QRect area(8, 45, 480, 350);
    // Only direct children of page 3's sheet are checked. The heading, hidden controls, the three
    // navigation buttons and controls 2 px high or less are skipped.
    for (QWidget *c : w->picSheet[3]->findChildren<QWidget *>()) {
        if (c->parentWidget() != w->picSheet[3] || c == w->lblCal[3] || !c->isVisibleTo(w))
            continue;
        if (c == w->cmdBack[3] || c == w->cmdNext[3] || c == w->cmdCancel[3] || c->height() <= 2)
            continue;
        EXPECT_TRUE(area.contains(c->geometry())) << c->objectName().toStdString();
        if (auto *b = qobject_cast<QPushButton *>(c)) {
            // Each button needs 8 px of room beyond its caption's width.
            EXPECT_LE(b->fontMetrics().horizontalAdvance(b->text()) + 8, b->width())
                << b->text().toStdString();
        }
    }
}

// Each case starts on a freshly entered page 3 with its boxes at "0".
struct PageCase {
    const char *what;
    std::function<void(Points &)> steps;
    QStringList rows; // "world|robot" below the header; the last is the entry row
    int current;      // counted from the first pair row as 1
    // Edit and Delete are expected to share one enabled state in every case.
    bool editable;    // Edit and Delete
    bool next;
    QStringList boxes; // world X, Y, Z, robot X, Y, Z
};

TEST_F(Points, PointListFollowsAddEditDeleteAndTheUsersSelection) {
    // Three distinct pairs, so any row or box text shows which pair it came from.
    const QStringList p123 = {"1", "2", "3", "4", "5", "6"};
    const QStringList p789 = {"7", "8", "9", "10", "11", "12"};
    const QStringList pABC = {"13", "14", "15", "16", "17", "18"};
    // The entry row's selection loads this value into all six boxes.
    const QStringList zeros(6, QStringLiteral("0"));
    const PageCase cases[] = {
        {"Add writes the boxes into the entry row, a new entry row follows and the pair stays current",
         [&](Points &s) { s.addPair(p123); },
         {"(1,2,3)|(4,5,6)", "|"},
         1,
         true,
         false,
         p123},
        {"two pairs are not enough for Next",
         [&](Points &s) {
             // Two pairs stay under the three that Next needs.
             s.addPair(p123);
             s.addPair(p789);
         },
         {"(1,2,3)|(4,5,6)", "(7,8,9)|(10,11,12)", "|"},
         2,
         true,
         false,
         p789},
        {"three pairs enable Next",
         [&](Points &s) {
             s.addPair(p123);
             s.addPair(p789);
             s.addPair(pABC);
         },
         {"(1,2,3)|(4,5,6)", "(7,8,9)|(10,11,12)", "(13,14,15)|(16,17,18)", "|"},
         3,
         true,
         true,
         pABC},
        {"deleting one of three disables Next; the row that followed becomes current, the boxes stay",
         [&](Points &s) {
             s.addPair(p123);
             s.addPair(p789);
             s.addPair(pABC);
             // Clicking row 2 loads p789 into the boxes. Delete removes that row and pABC moves up
             // to row 2, but the boxes still hold p789 because the wizard's own move runs no
             // selection.
             s.clickRow(2);
             QTest::mouseClick(s.w->cmdDeleteRobot, Qt::LeftButton);
         },
         {"(1,2,3)|(4,5,6)", "(13,14,15)|(16,17,18)", "|"},
         2,
         true,
         false,
         p789},
        {"Edit overwrites the selected row only",
         [&](Points &s) {
             s.addPair(p123);
             s.addPair(p789);
             // Row 1 is selected, so Edit rewrites row 1 only; row 2 and the entry row stay as
             // they were.
             s.clickRow(1);
             s.w->txtWorldX->setText(QStringLiteral("100"));
             QTest::mouseClick(s.w->cmdEditRobot, Qt::LeftButton);
         },
         {"(100,2,3)|(4,5,6)", "(7,8,9)|(10,11,12)", "|"},
         1,
         true,
         false,
         {"100", "2", "3", "4", "5", "6"}},
        // The wizard's own moves run no selection: the boxes keep what was typed, comma and all.
        {"Add from a selected pair row takes what was typed and leaves the boxes as they are",
         [&](Points &s) {
             s.addPair(p123);
             s.clickRow(1);
             // Add appends a new row even while row 1 is selected. "7,5" goes into the text as
             // typed, giving four world parts.
             s.addPair({"7,5", "8", "9", "10", "11", "12"});
         },
         {"(1,2,3)|(4,5,6)", "(7,5,8,9)|(10,11,12)", "|"},
         2,
         true,
         false,
         {"7,5", "8", "9", "10", "11", "12"}},
        {"deleting the last pair makes the entry row current and disables Edit and Delete",
         [&](Points &s) {
             s.addPair(p123);
             // Right after Add, the new pair is current, so Delete removes it and leaves only the
             // entry row.
             QTest::mouseClick(s.w->cmdDeleteRobot, Qt::LeftButton);
         },
         {"|"},
         1,
         false,
         false,
         p123},
        {"selecting the entry row fills all six boxes with 0",
         [&](Points &s) {
             s.addPair(p123);
             // Row 2 is the entry row; selecting it disables Edit and Delete.
             s.clickRow(2);
         },
         {"(1,2,3)|(4,5,6)", "|"},
         2,
         false,
         false,
         zeros},
        {"the keys move the selection as the mouse does",
         [&](Points &s) {
             s.addPair(p123);
             s.addPair(p789);
             s.w->flgPoints->setFocus();
             // Up from the entry row selects pair 1 and loads p123, just as a click would.
             QTest::keyClick(s.w->flgPoints, Qt::Key_Up);
         },
         {"(1,2,3)|(4,5,6)", "(7,8,9)|(10,11,12)", "|"},
         1,
         true,
         false,
         p123},
        {"empty boxes give two commas in parentheses",
         [&](Points &s) {
             s.addPair(QStringList(6, QString()));
             // Going to the entry row first puts "0" in the boxes, so the empty texts seen
             // afterwards come from reading "(,,)" back.
             s.clickRow(2);
             s.clickRow(1);
         },
         {"(,,)|(,,)", "|"},
         1,
         true,
         false,
         QStringList(6, QString())},
        {"a comma in a box makes more parts; the selection shows the first three",
         [&](Points &s) {
             // "(1,5,2,3)" reads back as four parts. The world boxes take the first three, 1, 5
             // and 2, and the 3 is dropped.
             s.addPair({"1,5", "2", "3", "4", "5", "6"});
             s.clickRow(2);
             s.clickRow(1);
         },
         {"(1,5,2,3)|(4,5,6)", "|"},
         1,
         true,
         false,
         {"1", "5", "2", "4", "5", "6"}},
    };
    openWizard();
    // The course is chosen once; each case reaches page 3 again through the Back and Next below.
    w->optCourse_Click(1);
    for (const PageCase &c : cases) {
        SCOPED_TRACE(c.what);
        // Back to page 0 and forward again: the list starts over.
        w->cmdBack_Click();
        w->cmdNext_Click();
        // ASSERT stops the test if the page or the list did not restart, because every later case
        // relies on both.
        ASSERT_EQ(w->currentPage(), 3);
        ASSERT_EQ(rows(), QStringList{QStringLiteral("|")});
        c.steps(*this);
        EXPECT_EQ(rows(), c.rows);
        EXPECT_EQ(currentRow(), c.current);
        EXPECT_EQ(w->cmdEditRobot->isEnabled(), c.editable);
        EXPECT_EQ(w->cmdDeleteRobot->isEnabled(), c.editable);
        EXPECT_EQ(w->cmdNext[3]->isEnabled(), c.next);
        EXPECT_EQ(boxTexts(), c.boxes);
    }
    // None of the page 3 actions above may raise a message box.
    EXPECT_TRUE(boxes.shown.isEmpty());
}

TEST_F(Points, GetCurrentPosReadsTheRobotsPositionIntoTheRobotBoxes) {
    // A mix of real and integer elements; each becomes box text, so -3.0 shows as "-3" and the
    // integer 400 shows as "400".
    world->remote(kServer).robot.position = values({Variant(12.5), Variant(-3.0), Variant(qint32(400))});
    openWizard(false);
    toPointPage();
    ASSERT_TRUE(w->cmdGetCurPos->isEnabled());
    // The world boxes hold 1, 2, 3 so the test can show that only the robot boxes change.
    setBoxes({"1", "2", "3", "a", "b", "c"});
    // Cleared so that the journal holds only what the click causes.
    world->clearJournal();
    QTest::mouseClick(w->cmdGetCurPos, Qt::LeftButton);
    EXPECT_EQ(boxTexts(), (QStringList{"1", "2", "3", "12.5", "-3", "400"}));
    // Exactly one read of the controller's current position, and no other provider call.
    EXPECT_EQ(world->journalTexts(), QStringList{QStringLiteral("rc/RCRobot/@CURRENT_POSITION.Value()")});
    EXPECT_TRUE(boxes.shown.isEmpty());
}

// The value is checked whole: no box changes when any part of it fails.
TEST_F(Points, GetCurrentPosFailuresShowTheBoxAndLeaveTheRobotBoxes) {
    // A two-dimensional array, so it fails as a whole even though it has enough elements.
    VariantArray flat(VT_VARIANT, {ArrayBound{0, 3}, ArrayBound{0, 1}});
    const struct {
        const char *what;
        Variant position;
        const char *box;
    } cases[] = {
        {"no array", Variant(5.0), "ERROR 0xD : Type mismatch"},
        {"two elements", values({Variant(1.0), Variant(2.0)}), "ERROR 0x9 : Subscript out of range"},
        {"two dimensions", Variant(flat), "ERROR 0x9 : Subscript out of range"},
        {"counted from 1",
         Variant(VariantArray::fromList(VT_R8, {Variant(1.0), Variant(2.0), Variant(3.0)}, 1)),
         "ERROR 0x9 : Subscript out of range"},
        {"Null in the last element", values({Variant(1.0), Variant(2.0), Variant::null()}),
         "ERROR 0x5E : Invalid use of Null"},
        {"an array as an element", values({Variant(1.0), values({}), Variant(3.0)}),
         "ERROR 0xD : Type mismatch"},
    };
    openWizard(false);
    toPointPage();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // Each case reloads the boxes and clears the recorded boxes, so the checks see only this
        // click.
        world->remote(kServer).robot.position = c.position;
        setBoxes({"1", "2", "3", "a", "b", "c"});
        boxes.shown.clear();
        QTest::mouseClick(w->cmdGetCurPos, Qt::LeftButton);
        EXPECT_EQ(boxTexts(), (QStringList{"1", "2", "3", "a", "b", "c"}));
        ASSERT_EQ(boxes.shown.size(), 1);
        EXPECT_EQ(boxes.shown[0].text, QString::fromLatin1(c.box));
        // Every failure gives one OK-only box titled with the application's title.
        EXPECT_EQ(boxes.shown[0].style, MsgBox::OKOnly);
        EXPECT_EQ(boxes.shown[0].title, g_strAppTitle);
    }
    // The controller's own refusal reaches the box the same way.
    world->injectFault({QStringLiteral("Value"), QStringLiteral("@CURRENT_POSITION"), 0x1234,
                        QStringLiteral("the robot does not answer"), false});
    boxes.shown.clear();
    QTest::mouseClick(w->cmdGetCurPos, Qt::LeftButton);
    EXPECT_EQ(boxesShown(), QStringList{QStringLiteral("ERROR 0x1234 : the robot does not answer")});
    EXPECT_EQ(boxTexts(), (QStringList{"1", "2", "3", "a", "b", "c"}));
}

// --- The run -----------------------------------------------------------------------------------------------

TEST_F(Points, CameraRunPlacesTheBaseInTheInputIdAndTheOthersAfterIt) {
    const struct {
        const char *what;
        QStringList numbers;
        int base;
        // The memory ID each capture goes to, listed in capture order. The base goes to 101 and
        // the others take 102 upward in list order, skipping the base.
        QStringList ids; // where each list entry's image goes, in list order
    } cases[] = {
        {"the base in the middle", {"1", "3", "4", "5", "6"}, 2, {"102", "103", "101", "104", "105"}},
        {"the base first", {"1", "2", "3", "4", "5"}, 0, {"101", "102", "103", "104", "105"}},
        {"the base last", {"2", "3", "4", "5", "7"}, 4, {"102", "103", "104", "105", "101"}},
    };
    openWizard();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from a fresh wizard, so its captures do not add to the previous case's.
        reopenWizard();
        toCapturePage();
        fillCaptures(c.numbers, c.base);
        ASSERT_TRUE(w->cmdNext[2]->isEnabled());
        // Log lines are saved here so the check at the end can show the run adds none.
        const QStringList log = logLines(frame);
        world->clearJournal();
        QTest::mouseClick(w->cmdNext[2], Qt::LeftButton);
        EXPECT_EQ(w->currentPage(), 4);
        EXPECT_TRUE(boxes.shown.isEmpty());

        QStringList expected;
        // For each capture in list order the file's ID is set and then its image bytes are
        // written, before any Execute.
        for (int b = 0; b < c.ids.size(); ++b) {
            expected.append(kFile + QStringLiteral("ID = ") + c.ids[b]);
            expected.append(kFile +
                            QStringLiteral("Value = Bytes(%1)").arg(w->m_colImages[b].second.array().size()));
        }
        // After the writes, the file's ID goes back to the Image ID box's value as a string, and
        // only then does the command run.
        expected.append(kFile + QStringLiteral("ID = \"1\""));
        expected.append(kFile +
                        QStringLiteral("Execute(\"CalibrateCamera\", Array(\"101\", 5, \"14\", \"11\", "
                                       "\"10\", \"1\", \"1\"))"));
        EXPECT_EQ(fileCalls(), expected);
        // Each memory got its own entry's image.
        QList<Variant> written;
        for (const ozarsim::JournalEntry &e : world->journal()) {
            // Only property writes of Value count; reads of the file's image are ignored.
            if (e.object == QLatin1String("ipr/Img") && e.member == QLatin1String("Value") && e.put)
                written.append(e.args.value(0));
        }
        ASSERT_EQ(written.size(), 5);
        for (int b = 0; b < 5; ++b)
            EXPECT_EQ(written[b], w->m_colImages[b].second) << b;
        const QList<ozarsim::JournalEntry> run = executed();
        ASSERT_EQ(run.size(), 1);
        QList<int> types;
        for (const Variant &v : run[0].args[1].array().toList())
            types.append(v.vt());
        // Only the second element is an integer; every other element is sent as a string.
        EXPECT_EQ(types, (QList<int>{VT_BSTR, VT_I4, VT_BSTR, VT_BSTR, VT_BSTR, VT_BSTR, VT_BSTR}));
        // The run writes no log line.
        EXPECT_EQ(logLines(frame), log);
    }
}

// "101.5" rounds to 102 for the base; read apart as a real plus 1 it would round to 102 for the next
// image too and overwrite the base. One conversion gives every image a memory of its own.
TEST_F(Points, AnInputIdThatIsNotWholeGivesEveryImageAMemoryOfItsOwn) {
    openWizard();
    w->optCourse_Click(0);
    w->cmdNext_Click();
    // FirstFollowingId("101.5") is 103, so the others take 103 to 106. The base is written at 102,
    // the value that rounding 101.5 half to even gives.
    w->txtSaveID->setText(QStringLiteral("101.5"));
    w->cmdNext_Click();
    ASSERT_EQ(w->currentPage(), 2);
    fillCaptures({"1", "3", "4", "5", "6"}, 2);
    world->clearJournal();
    QTest::mouseClick(w->cmdNext[2], Qt::LeftButton);
    EXPECT_EQ(w->currentPage(), 4);
    EXPECT_TRUE(boxes.shown.isEmpty());
    QStringList ids;
    for (const QString &call : fileCalls()) {
        if (call.startsWith(kFile + QStringLiteral("ID = ")))
            ids.append(call.mid(kFile.size() + 5));
    }
    // Capture "4", the base at index 2, goes to 102. The other captures get 103, 104, 105 and 106
    // in list order, and the file then returns to ID "1".
    EXPECT_EQ(ids, (QStringList{"103", "104", "102", "105", "106", "\"1\""}));
    for (qint32 id = 102; id <= 106; ++id)
        EXPECT_FALSE(world->localVexa().memory(id).image.isNull()) << id;
    EXPECT_EQ(fileCalls().last(),
              kFile + QStringLiteral("Execute(\"CalibrateCamera\", Array(\"101.5\", 5, \"14\", "
                                     "\"11\", \"10\", \"1\", \"1\"))"));
}

TEST_F(Points, RobotRunSendsThePairsAsTextsAndLeavesTheFileAlone) {
    openWizard();
    toPointPage(1);
    addSpanningPairs();
    world->clearJournal();
    QTest::mouseClick(w->cmdNext[3], Qt::LeftButton);
    EXPECT_TRUE(boxes.shown.isEmpty());
    EXPECT_EQ(w->currentPage(), 4);
    // Only the robot's command: no image memory is written and the file's ID does not change.
    EXPECT_EQ(
        fileCalls(),
        QStringList{kFile + QStringLiteral(
                                "Execute(\"CalibrateRobot\", Array(\"1\", Array("
                                "Array(Array(\"0\", \"0\", \"0\"), Array(\"10\", \"20\", \"30\")), "
                                "Array(Array(\"100\", \"0\", \"0\"), Array(\"110\", \"20\", \"30\")), "
                                "Array(Array(\"0\", \"100\", \"0\"), Array(\"10\", \"120\", \"30\")), "
                                "Array(Array(\"0\", \"0\", \"100\"), Array(\"10\", \"20\", \"130\")))))")});
    const QList<ozarsim::JournalEntry> run = executed();
    ASSERT_EQ(run.size(), 1);
    const Variant &param = run[0].args[1];
    // Checked through the Variant types as well, because the journal text cannot tell a string
    // from a number.
    EXPECT_EQ(param.vt(), VT_ARRAY | VT_VARIANT);
    EXPECT_EQ(param.array().at(0).vt(), VT_BSTR);
    const Variant pairs = param.array().at(1);
    EXPECT_EQ(pairs.vt(), VT_ARRAY | VT_VARIANT);
    ASSERT_EQ(pairs.array().size(), 4);
    for (const Variant &pair : pairs.array().toList()) {
        EXPECT_EQ(pair.vt(), VT_ARRAY | VT_VARIANT);
        ASSERT_EQ(pair.array().size(), 2);
        for (const Variant &point : pair.array().toList()) {
            EXPECT_EQ(point.vt(), 8200);
            EXPECT_EQ(point.array().size(), 3);
        }
    }
    // The provider took the mapping: the world's origin is at the robot's (10, 20, 30).
    const Variant at = w->m_oImgFile->Execute(
        QStringLiteral("GetRobPos"), values({Variant(qint32(1)), Variant(0.0), Variant(0.0), Variant(0.0)}));
    EXPECT_NEAR(at.array().at(0).toR8(), 10, 1e-9);
    EXPECT_NEAR(at.array().at(2).toR8(), 30, 1e-9);
}

// Next allows three pairs; the provider needs a fourth and says so, and the page keeps its pairs.
TEST_F(Points, ARobotRunTheProviderRefusesShowsItsReasonAndKeepsThePairs) {
    const struct {
        const char *what;
        QList<QStringList> pairs;
        const char *says;
    } cases[] = {
        {"three pairs",
         {{"0", "0", "0", "1", "2", "3"}, {"10", "0", "0", "11", "2", "3"}, {"0", "10", "0", "1", "12", "3"}},
         "CalibrateRobot: the robot's mapping needs at least 4 point pairs whose world points span space, 3 "
         "given"},
        {"pairs in one plane",
         {{"0", "0", "5", "1", "2", "3"},
          {"10", "0", "5", "11", "2", "3"},
          {"0", "10", "5", "1", "12", "3"},
          {"10", "10", "5", "11", "12", "3"}},
         "CalibrateRobot: the world points of the 4 point pairs lie in one plane"},
        {"a word in a box",
         {{"0", "0", "0", "1", "2", "3"},
          {"10", "0", "0", "11", "2", "3"},
          {"0", "ten", "0", "1", "12", "3"},
          {"0", "0", "10", "1", "2", "13"}},
         "CalibrateRobot (element 1) (element 2) (element 0)"},
        {"a comma in a box",
         {{"0", "0", "0", "1", "2", "3"},
          {"10", "0", "0", "11", "2", "3"},
          {"0", "10", "0", "1", "12", "3"},
          {"0", "0", "10", "1,5", "2", "13"}},
         "too many elements: 4 given"},
    };
    openWizard();
    toPointPage(1);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // Back and Next empty the list, so each case starts with only its own pairs.
        w->cmdBack_Click();
        w->cmdNext_Click();
        for (const QStringList &pair : c.pairs)
            addPair(pair);
        ASSERT_TRUE(w->cmdNext[3]->isEnabled());
        const QStringList before = rows();
        // A value different from the default shows that after the failure the file's ID comes from
        // this box.
        w->txtCurImgID->setText(QStringLiteral("7"));
        boxes.shown.clear();
        world->clearJournal();
        QTest::mouseClick(w->cmdNext[3], Qt::LeftButton);
        // The page stays on 3 and the pairs are untouched, so the user can correct them and run
        // again.
        EXPECT_EQ(w->currentPage(), 3);
        EXPECT_EQ(rows(), before);
        ASSERT_EQ(boxes.shown.size(), 1);
        EXPECT_TRUE(boxes.shown[0].text.startsWith(QStringLiteral("ERROR 0x80004005 : CalibrateRobot")))
            << boxes.shown[0].text.toStdString();
        EXPECT_TRUE(boxes.shown[0].text.contains(QString::fromLatin1(c.says)))
            << boxes.shown[0].text.toStdString();
        EXPECT_EQ(boxes.shown[0].style, MsgBox::OKOnly);
        // Only the robot's command ran, with every pair, and no image was written; after the failure the
        // file shows the Image ID box's image.
        const QList<ozarsim::JournalEntry> run = executed();
        ASSERT_EQ(run.size(), 1);
        EXPECT_EQ(run[0].args[0], Variant(QStringLiteral("CalibrateRobot")));
        EXPECT_EQ(run[0].args[1].array().at(1).array().size(), c.pairs.size());
        // Only two file calls happen: the Execute and the ID reset. No image was written.
        EXPECT_EQ(fileCalls().size(), 2);
        EXPECT_EQ(fileCalls().last(), kFile + QStringLiteral("ID = \"7\""));
    }
}

TEST_F(Points, BothCoursesRunTheCameraFirstAndStopAtItsFailure) {
    openWizard();
    // Course 2 needs captures, which toPointPage fills in, as well as pairs.
    toPointPage(2);
    addSpanningPairs();
    world->clearJournal();
    QTest::mouseClick(w->cmdNext[3], Qt::LeftButton);
    EXPECT_TRUE(boxes.shown.isEmpty());
    EXPECT_EQ(w->currentPage(), 4);
    QStringList commands;
    for (const ozarsim::JournalEntry &e : executed())
        commands.append(e.args[0].rawString());
    // The camera is calibrated before the robot in the same Next.
    EXPECT_EQ(commands, (QStringList{"CalibrateCamera", "CalibrateRobot"}));

    // A square size of 0 is degenerate: the provider refuses the camera, and the robot is never asked.
    reopenWizard();
    w->optCourse_Click(2);
    w->cmdNext_Click();
    // The square size is set on page 1; toPointPage then clicks course 2 and walks forward from
    // there.
    w->txtCALCamSize->setText(QStringLiteral("0"));
    toPointPage(2);
    addSpanningPairs();
    world->clearJournal();
    boxes.shown.clear();
    QTest::mouseClick(w->cmdNext[3], Qt::LeftButton);
    EXPECT_EQ(w->currentPage(), 3);
    EXPECT_EQ(boxesShown(), QStringList{QStringLiteral(
                                "ERROR 0x80004005 : CalibrateCamera: the square size (0) must be above 0")});
    commands.clear();
    for (const ozarsim::JournalEntry &e : executed())
        commands.append(e.args[0].rawString());
    EXPECT_EQ(commands, QStringList{QStringLiteral("CalibrateCamera")});
    EXPECT_EQ(fileCalls().last(), kFile + QStringLiteral("ID = \"1\""));
    // Four pairs and the entry row are still there after the failure.
    EXPECT_EQ(rows().size(), 5);
}

TEST_F(Points, ACameraRunThatFailsShowsTheBoxAndReturnsToTheImageIdBox) {
    const struct {
        const char *what;
        std::function<void(frmCalWiz *)> set;
        const char *box;
        bool writes; // images were written before the failure
    } cases[] = {
        {"a word as Input ID", [](frmCalWiz *z) { z->txtSaveID->setText(QStringLiteral("first")); },
         "ERROR 0xD : Type mismatch", false},
        {"an Input ID past 32 bits",
         [](frmCalWiz *z) { z->txtSaveID->setText(QStringLiteral("2147483647")); }, "ERROR 0x6 : Overflow",
         false},
        {"a board of width 1", [](frmCalWiz *z) { z->txtCALCamW->setText(QStringLiteral("1")); },
         "ERROR 0x80004005 : CalibrateCamera: the board width (1) must lie in 2..100", true},
        {"a square size of 0", [](frmCalWiz *z) { z->txtCALCamSize->setText(QStringLiteral("0")); },
         "ERROR 0x80004005 : CalibrateCamera: the square size (0) must be above 0", true},
    };
    openWizard();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        reopenWizard();
        w->optCourse_Click(0);
        w->cmdNext_Click();
        c.set(w);
        w->cmdNext_Click();
        ASSERT_EQ(w->currentPage(), 2);
        fillCaptures({"1", "2", "3", "4", "5"}, 0);
        // A value different from "1" shows that the file ends on the Image ID box's value.
        w->txtCurImgID->setText(QStringLiteral("3"));
        world->clearJournal();
        boxes.shown.clear();
        QTest::mouseClick(w->cmdNext[2], Qt::LeftButton);
        // The run stays on page 2, the capture page, where it started.
        EXPECT_EQ(w->currentPage(), 2);
        EXPECT_EQ(boxesShown(), QStringList{QString::fromLatin1(c.box)});
        EXPECT_EQ(boxes.shown.value(0).style, MsgBox::OKOnly);
        // Nothing is written before a bad Input ID is found; after any failure the file shows the Image
        // ID box's image.
        const QStringList calls = fileCalls();
        ASSERT_FALSE(calls.isEmpty());
        EXPECT_EQ(calls.last(), kFile + QStringLiteral("ID = \"3\""));
        // One call (the ID reset) means the Input ID failed before any write; more calls mean
        // images were written first.
        EXPECT_EQ(calls.size() > 1, c.writes) << calls.join(QLatin1Char('\n')).toStdString();
        // The wizard keeps its captures.
        EXPECT_EQ(w->lstCALView->count(), 5);
        EXPECT_EQ(w->m_colImages.size(), 5);
    }
}

// --- The plain parts -------------------------------------------------------------------------------------

TEST(CalWizPointTexts, PartsAndBoxTexts) {
    // PointText writes three texts joined by commas inside parentheses, with no trimming.
    EXPECT_EQ(CalWizPoints::PointText("1", "2", "3"), QStringLiteral("(1,2,3)"));
    EXPECT_EQ(CalWizPoints::PointText("", "", ""), QStringLiteral("(,,)"));
    // PointParts drops the outer parentheses and splits on commas, keeping spaces. "()" gives one
    // empty part, not zero parts.
    EXPECT_EQ(CalWizPoints::PointParts("(1.5,-2, 3 )"), (QStringList{"1.5", "-2", " 3 "}));
    EXPECT_EQ(CalWizPoints::PointParts("(,,)"), (QStringList{"", "", ""}));
    EXPECT_EQ(CalWizPoints::PointParts("()"), QStringList{QString()});
    // An empty text, the entry row, gives three "0"s. Beyond three parts only the first three are
    // used.
    EXPECT_EQ(CalWizPoints::BoxTexts(""), (QStringList{"0", "0", "0"}));
    EXPECT_EQ(CalWizPoints::BoxTexts("(1,5,2,3)"), (QStringList{"1", "5", "2"}));
    try {
        // A text that is not enclosed in parentheses throws InvalidProcedureCall instead of giving
        // parts.
        CalWizPoints::PointParts("(");
        ADD_FAILURE() << "a text without both parentheses has no parts";
    } catch (const AutomationError &e) {
        EXPECT_EQ(e.number(), ErrNo::InvalidProcedureCall);
    }
}

// The first memory after the Input ID: the text as a 32-bit integer, halves to even, plus 1.
TEST(CalWizPointTexts, FirstFollowingIdUsesTheAutomationConversions) {
    // Either id or number applies: a call that returns must expect number 0, and one that throws
    // must match the error number.
    const struct {
        const char *text;
        qint32 id;     // when no error
        qint32 number; // the error, or 0
    } cases[] = {
        {"101", 102, 0},
        {" 7 ", 8, 0},
        {"101.5", 103, 0}, // the base rounds to the even 102
        {"102.5", 103, 0}, // and so does this one
        {"-1", 0, 0},
        {"2147483646", std::numeric_limits<qint32>::max(), 0},
        {"-2147483648", std::numeric_limits<qint32>::min() + 1, 0},
        {"-2147483649", 0, ErrNo::Overflow},
        {"2147483647", 0, ErrNo::Overflow}, // no memory after it
        {"1e300", 0, ErrNo::Overflow},
        {"first", 0, ErrNo::TypeMismatch},
        {"", 0, ErrNo::TypeMismatch},
    };
    for (const auto &c : cases) {
        try {
            // If the call throws, this check and the next are skipped; the catch below then
            // compares the error number.
            EXPECT_EQ(CalWizPoints::FirstFollowingId(QString::fromLatin1(c.text)), c.id) << c.text;
            EXPECT_EQ(c.number, 0) << c.text;
        } catch (const AutomationError &e) {
            EXPECT_EQ(e.number(), c.number) << c.text;
        }
    }
}

} // namespace
