// The property grid driven as a user drives it: rows and drawing, clicks and keys, the in-place
// editors, the refusal box, and hosts that call back into the grid from its events.
#include "platform/AutomationError.h"
#include "propgrid/FlexGrid.h"
#include "propgrid/PropertyEditRules.h"
#include "propgrid/uctlPropertyGrid.h"
#include "tests/propgrid/GridTestSupport.h"
#include "tests/support/ErrorOf.h"
#include "tests/support/FakeServices.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QToolButton>

#include <gtest/gtest.h>

#include <memory>

namespace {

using ItemPtr = std::shared_ptr<clsPropertyGridItem>;

// Wraps the values in a VT_VARIANT array Variant, the shape list contents and custom arrays take
// in these tests.
Variant arrayOf(const QList<Variant> &values) {
    return Variant(VariantArray::fromList(VT_VARIANT, values));
}

// The rows of the fixture's collection.
enum Row { rReadOnly, rText, rLong, rHex, rDouble, rList, rFlag, rChoice, rCustom, rBlank, kRows };

// A window 480 by 420 holds the grid at 320 by 400 and a second line edit, "other", that takes the
// focus away from the grid. One item of each kind is added in the order of the Row enumerators, so
// those enumerators are row numbers. The recorder is created after the window is shown, so it
// holds only what the test does.
class Grid : public ::testing::Test {
protected:
    void SetUp() override {
        window = std::make_unique<QWidget>();
        window->resize(480, 420);
        grid = new uctlPropertyGrid(window.get());
        grid->setGeometry(0, 0, 320, 400);
        other = new QLineEdit(window.get());
        other->setObjectName(QStringLiteral("other"));
        other->setGeometry(330, 10, 140, 24);
        items = std::make_shared<clsPropertyGridItems>();
        // The order of these Add calls must match the Row enumeration, since the tests address
        // rows by those values.
        items->Add(QStringLiteral("ReadOnly"), pgtReadOnly, Variant("fixed"), QStringLiteral("no editor"));
        items->Add(QStringLiteral("Text"), pgtString, Variant("hello"), QStringLiteral("any text"));
        items->Add(QStringLiteral("Long"), pgtLong, Variant(qint32(42)), QStringLiteral("an integer"));
        items->Add(QStringLiteral("Hex"), pgtHex, Variant(qint32(255)));
        items->Add(QStringLiteral("Double"), pgtDouble, Variant(2.5));
        items->Add(QStringLiteral("List"), pgtList, Variant(qint32(1)), QString(),
                   arrayOf({Variant("A"), Variant("B"), Variant("C")}));
        items->Add(QStringLiteral("Flag"), pgtBoolean, Variant(false));
        items->Add(QStringLiteral("Choice"), pgtEditList, Variant("Apple"), QString(),
                   arrayOf({Variant("Apple"), Variant("Banana"), Variant("Cherry")}));
        items->Add(QStringLiteral("Custom"), pgtCustom, Variant(qint32(5)), QString(),
                   arrayOf({Variant(qint32(7))}));
        // Blank gets no value, so its row shows an empty text, and typed text meets a value that
        // is Empty.
        items->Add(QStringLiteral("Blank"), pgtLong);
        grid->setItems(items);
        showActive(window.get());
        events = std::make_unique<EventRecorder>(grid);
    }
    void TearDown() override {
        // The recorder goes first because it watches the grid, which is a child of the window and
        // is deleted with it.
        events.reset();
        window.reset();
    }

    // Makes a row current and gives the grid the focus, as a click on the row would.
    void selectRow(int r) {
        // Clearing the recorder here means each test's expected event lists start after the
        // selection.
        grid->setRow(r);
        grid->GridControl()->setFocus();
        events->clear();
    }
    // Types each character into whatever has the focus at that moment, as a keyboard does.
    static void typeAtFocus(const QString &keys) {
        // The focus widget is looked up again for every character because the first typed
        // character can open an editor and move the focus into it.
        for (const QChar ch : keys)
            QTest::keyClick(QApplication::focusWidget(), ch.toLatin1());
    }
    static void keyAtFocus(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QTest::keyClick(QApplication::focusWidget(), key, modifiers);
    }
    void clickCell(int r, int c, Qt::MouseButton button = Qt::LeftButton) {
        QTest::mouseClick(grid->GridControl()->viewport(), button, {}, cellCenter(grid, r, c));
    }
    // A double click as the window system delivers it: press, release, double-click press, release.
    void doubleClickCell(int r, int c) {
        // mouseClick followed by mouseDClick gives the press, release, double-click press and
        // release the comment above lists.
        QTest::mouseClick(grid->GridControl()->viewport(), Qt::LeftButton, {}, cellCenter(grid, r, c));
        QTest::mouseDClick(grid->GridControl()->viewport(), Qt::LeftButton, {}, cellCenter(grid, r, c));
    }
    // Opens the row's editor with a typed text and closes it with Enter.
    void enterText(int r, const QString &text) {
        selectRow(r);
        typeAtFocus(text);
        keyAtFocus(Qt::Key_Return);
    }
    // Editors are found by object name among the grid's children, and these helpers give nullptr
    // when no such child exists.
    QLineEdit *txtEdit() const { return grid->findChild<QLineEdit *>(QStringLiteral("txtEdit")); }
    QComboBox *cmbList() const { return grid->findChild<QComboBox *>(QStringLiteral("cmbList")); }
    QComboBox *cmbEdit() const { return grid->findChild<QComboBox *>(QStringLiteral("cmbEdit")); }
    QToolButton *picEdit() const { return grid->findChild<QToolButton *>(QStringLiteral("picEdit")); }
    QString cell(int r) const { return grid->GridControl()->textMatrix(r, 1); }
    ItemPtr item(const char *caption) const { return items->Item(Variant(caption)); }
    // Every row shows an item of the collection, and every item has its row.
    void expectInStep() const {
        // The grid must hold exactly one row per item, and each row's caption in column 0 must
        // find an item in the grid's current collection.
        FlexGrid *g = grid->GridControl();
        ASSERT_EQ(g->rows(), grid->Items()->Count());
        for (int r = 0; r < g->rows(); ++r)
            EXPECT_NE(grid->Items()->Item(Variant(g->textMatrix(r, 0))), nullptr) << r;
    }
    // Picks an entry of an open list editor with the mouse, through its drop-down.
    static void pickWithMouse(QComboBox *combo, int index) {
        // The drop-down is opened, and the click is made only once qWaitFor sees its view visible,
        // so the click lands on a shown entry.
        combo->showPopup();
        QAbstractItemView *view = combo->view();
        ASSERT_TRUE(QTest::qWaitFor([&] { return view->isVisible(); }));
        const QRect target = view->visualRect(view->model()->index(index, 0));
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, target.center());
    }

    FakeMessageBox boxes;
    std::unique_ptr<QWidget> window;
    uctlPropertyGrid *grid = nullptr;
    QLineEdit *other = nullptr;
    std::shared_ptr<clsPropertyGridItems> items;
    std::unique_ptr<EventRecorder> events;
};

// --- Rows and drawing ------------------------------------------------------------------------------

TEST_F(Grid, SettingItemsShowsOneRowPerItemInOrderAndRestartsTheIndex) {
    // rowData of each row and the item's Index both equal its position, which is how rows and
    // items stay linked.
    FlexGrid *g = grid->GridControl();
    ASSERT_EQ(g->rows(), kRows);
    for (int r = 0; r < kRows; ++r) {
        EXPECT_EQ(g->textMatrix(r, 0), items->Item(Variant(qint32(r)))->Caption());
        EXPECT_EQ(g->rowData(r), r);
        EXPECT_EQ(items->Item(Variant(qint32(r)))->Index(), r);
    }
    // Modified is set first so the check after setItems shows that a new collection clears it.
    grid->setModified(true);
    auto three = std::make_shared<clsPropertyGridItems>();
    for (const char *caption : {"a", "b", "c"})
        three->Add(QString::fromLatin1(caption), pgtLong, Variant(1));
    grid->setItems(three);
    EXPECT_EQ(g->rows(), 3);
    EXPECT_EQ(three->Item(Variant(qint32(2)))->Index(), 2);
    EXPECT_FALSE(grid->Modified());
    EXPECT_EQ(grid->Items(), three);
}

TEST_F(Grid, RowsShowTheirValuesByKind) {
    const struct {
        int row;
        const char *text;
    } cases[] = {{rReadOnly, "fixed"}, {rText, "hello"}, {rLong, "42"},      {rHex, "FF"},   {rDouble, "2.5"},
                 {rList, "B"},         {rFlag, "False"}, {rChoice, "Apple"}, {rCustom, "5"}, {rBlank, ""}};
    for (const auto &c : cases)
        EXPECT_EQ(cell(c.row), QString::fromLatin1(c.text)) << c.row;
    item("Hex")->setValue(Variant(qint32(-1)));
    item("List")->setValue(Variant("C"));
    grid->Refresh();
    EXPECT_EQ(cell(rHex), QStringLiteral("FFFFFFFF"));
    EXPECT_EQ(cell(rList), QStringLiteral("C"));
}

TEST_F(Grid, FormatTextDecidesWhatTheCellAndTheItemShow) {
    // Custom gets an array value and a text of "x", so its shown text starts from that text rather
    // than from the value.
    const auto arrayRow = item("Custom");
    arrayRow->setValue(arrayOf({Variant(1.0)}));
    arrayRow->setText(QStringLiteral("x"));
    QObject::connect(grid, &uctlPropertyGrid::FormatText, grid, [](ItemPtr &PropertyItem, QString &Text) {
        if (PropertyItem->Caption() == QLatin1String("Long") ||
            PropertyItem->Caption() == QLatin1String("Custom"))
            Text += QLatin1Char('!');
    });
    grid->Refresh();
    EXPECT_EQ(cell(rLong), QStringLiteral("42!"));
    EXPECT_EQ(item("Long")->Text(), QStringLiteral("42!"));
    EXPECT_EQ(cell(rCustom), QStringLiteral("x!"));
    // A single value starts again from the value; an array row from the text it was given.
    grid->Refresh();
    EXPECT_EQ(cell(rLong), QStringLiteral("42!"));
    EXPECT_EQ(cell(rCustom), QStringLiteral("x!!"));
}

// Clear commits the typed 7 before BeforeClear. The grid then gets a new, empty collection, while
// the old one still holds all ten items with the committed value.
TEST_F(Grid, ClearCommitsTheOpenEditorThenRaisesBeforeClear) {
    selectRow(rLong);
    typeAtFocus(QStringLiteral("7"));
    grid->Clear();
    EXPECT_EQ(events->editing(), (QStringList{"BeforeEdit", "AfterEdit 7", "Commit Long", "BeforeClear"}));
    EXPECT_EQ(grid->GridControl()->rows(), 0);
    EXPECT_EQ(items->Count(), kRows);
    EXPECT_EQ(item("Long")->Value().toI4(), 7);
    EXPECT_NE(grid->Items(), items);
    EXPECT_EQ(grid->Items()->Count(), 0);
    EXPECT_EQ(grid->SelectedItem(), nullptr);
}

TEST_F(Grid, HelpFrameTakesItsHeightUnderTheGrid) {
    // 203 × 286 pixels are the design size of 3045 × 4290 twips.
    grid->resize(203, 286);
    auto *help = grid->findChild<QFrame *>(QStringLiteral("HelpFrame"));
    FlexGrid *g = grid->GridControl();
    // Worked conversion at 15 twips per pixel: the grid's 3490 twips give 232.67, rounded to 233;
    // the frame's top at 3550 gives 237; its 740 height gives 49.
    EXPECT_EQ(g->geometry(), QRect(0, 0, 203, 233));
    EXPECT_TRUE(help->isVisible());
    EXPECT_EQ(help->geometry(), QRect(0, 237, 203, 49));
    // A negative help frame size is replaced by 800, and 0 hides the frame and gives the grid the
    // whole height.
    grid->setHelpFrameSize(-5);
    EXPECT_EQ(grid->HelpFrameSize(), 800);
    grid->setHelpFrameSize(0);
    EXPECT_FALSE(help->isVisible());
    EXPECT_EQ(g->geometry(), QRect(0, 0, 203, 286));
    grid->setHelpFrameSize(800);
    // At 40 pixels, 600 twips, the control is lower than the 800 frame, so the frame is hidden as
    // in the layout rules.
    grid->resize(203, 40);
    EXPECT_FALSE(help->isVisible());
}

TEST_F(Grid, TheHelpFrameShowsTheCurrentRowsCaptionAndDescription) {
    grid->setRow(rText);
    auto *caption = grid->findChild<QLabel *>(QStringLiteral("Caption"));
    auto *description = grid->findChild<QPlainTextEdit *>(QStringLiteral("Description"));
    EXPECT_EQ(caption->text(), QStringLiteral("Text"));
    EXPECT_EQ(description->toPlainText(), QStringLiteral("any text"));
    EXPECT_TRUE(caption->font().bold());
}

TEST_F(Grid, WithoutAutoRedrawAResizeMovesNothingButStillClosesTheEditor) {
    // With AutoRedraw off, a resize moves no child widget, yet it still closes the open editor
    // with the typed value committed.
    grid->setAutoRedraw(false);
    const QRect before = grid->GridControl()->geometry();
    selectRow(rLong);
    typeAtFocus(QStringLiteral("7"));
    grid->resize(250, 300);
    EXPECT_EQ(grid->GridControl()->geometry(), before);
    EXPECT_EQ(grid->CurrentEditControl(), nullptr);
    EXPECT_EQ(item("Long")->Value().toI4(), 7);
}

TEST_F(Grid, PersistedPropertiesAreReadWithTheirCurrentValuesAsDefaults) {
    // Only the two given keys change. AutoRedraw, absent here, keeps its current true, and 1700
    // twips set the name column to 113 pixels, since 1700 / 15 = 113.33. The key is spelled
    // "NameColumSize" as the grid reads and writes it.
    grid->ReadProperties({{QStringLiteral("HelpFrameSize"), 0}, {QStringLiteral("NameColumSize"), 1700}});
    EXPECT_EQ(grid->HelpFrameSize(), 0);
    EXPECT_EQ(grid->NameColumSize(), 1700);
    EXPECT_TRUE(grid->AutoRedraw());
    EXPECT_EQ(grid->GridControl()->colWidth(0), 113);
    const QVariantMap written = grid->WriteProperties();
    // WriteProperties writes three entries, one more than were read.
    EXPECT_EQ(written.size(), 3);
    EXPECT_EQ(written.value(QStringLiteral("NameColumSize")).toInt(), 1700);
}

// --- Finding, selecting, adding and removing ------------------------------------------------------

TEST_F(Grid, RowsAreFoundByCaptionWithoutRegardToCaseOrByNumber) {
    // A caption is matched without regard to case. An unknown caption, an out-of-range number and
    // setRow(-1) all leave the current row where it was.
    grid->SelectItem(Variant("long"));
    EXPECT_EQ(grid->row(), rLong);
    grid->SelectItem(Variant("nothing"));
    EXPECT_EQ(grid->row(), rLong);
    grid->SelectItem(Variant(qint32(99)));
    EXPECT_EQ(grid->row(), rLong);
    // A text holding digits is read as a row number, so "2" finds the Long row just as the number
    // 2 does.
    EXPECT_EQ(grid->FindItem(Variant("2")), item("Long"));
    EXPECT_EQ(grid->FindItem(Variant(qint32(2))), item("Long"));
    EXPECT_EQ(grid->FindItem(Variant(qint32(99))), nullptr);
    grid->setRow(-1);
    EXPECT_EQ(grid->row(), rLong);
    grid->setSelectedItem(item("Hex"));
    EXPECT_EQ(grid->row(), rHex);
    EXPECT_EQ(grid->SelectedItem(), item("Hex"));
}

TEST_F(Grid, RemoveItemTakesTheItemAndItsRowOrNeither) {
    const struct {
        const char *name;
        Variant key;
        const char *removed; // nullptr: nothing is removed
        qint32 error;
    } cases[] = {
        {"caption in other case", Variant("long"), "Long", 0},
        {"row number", Variant(qint32(2)), "Hex", 0},
        {"numeric text is a row", Variant("1"), "Text", 0},
        {"missing caption", Variant("nothing"), nullptr, ErrNo::InvalidProcedureCall},
        {"row out of range", Variant(qint32(99)), nullptr, ErrNo::SubscriptOutOfRange},
    };
    // Each case works on what the previous ones left: Long, then Hex, then Text are removed.
    for (const auto &c : cases) {
        const int rowsBefore = grid->GridControl()->rows();
        // Expected errors leave the row count unchanged, and expectInStep checks after every case
        // that rows and items still match.
        EXPECT_EQ(errorOf([&] { grid->RemoveItem(c.key); }), c.error) << c.name;
        EXPECT_EQ(grid->GridControl()->rows(), rowsBefore - (c.removed ? 1 : 0)) << c.name;
        if (c.removed) {
            EXPECT_EQ(items->Item(Variant(c.removed)), nullptr) << c.name;
        }
        expectInStep();
    }
}

TEST_F(Grid, RemoveItemOfAnItemThatLeftTheCollectionChangesNoRow) {
    // The item leaves the collection behind the grid's back: RemoveItem by caption then fails and
    // keeps the row, so grid and collection no longer match.
    items->Remove(Variant("Text"));
    EXPECT_EQ(errorOf([&] { grid->RemoveItem(Variant("Text")); }), ErrNo::InvalidProcedureCall);
    EXPECT_EQ(grid->GridControl()->rows(), kRows);
    EXPECT_EQ(grid->GridControl()->textMatrix(rText, 0), QStringLiteral("Text"));
}

TEST_F(Grid, RemovingTheOnlyRowLeavesNoRowsAndNoSelectedItem) {
    auto one = std::make_shared<clsPropertyGridItems>();
    one->Add(QStringLiteral("Only"), pgtLong, Variant(1));
    grid->setItems(one);
    grid->RemoveItem(Variant(qint32(0)));
    EXPECT_EQ(grid->GridControl()->rows(), 0);
    EXPECT_EQ(grid->SelectedItem(), nullptr);
    EXPECT_EQ(one->Count(), 0);
}

TEST_F(Grid, AddItemAddsTheItemAndItsRowOrNeither) {
    // The text "16" is stored as the number 16 for a hex row, which shows it as "10".
    const auto added = grid->AddItem(QStringLiteral("New"), pgtHex, Variant("16"), QStringLiteral("d"));
    EXPECT_EQ(added->Value().toI4(), 16);
    EXPECT_EQ(added->Index(), kRows);
    EXPECT_EQ(cell(kRows), QStringLiteral("10"));
    // A caption differing only in case is a duplicate. A failed add leaves neither item nor row,
    // so "Refused" can be added afterwards with a valid value.
    EXPECT_EQ(errorOf([&] { grid->AddItem(QStringLiteral("new")); }), ErrNo::DuplicateKey);
    EXPECT_EQ(errorOf([&] { grid->AddItem(QStringLiteral("Refused"), pgtLong, Variant("abc")); }),
              ErrNo::TypeMismatch);
    expectInStep();
    EXPECT_EQ(grid->GridControl()->rows(), kRows + 1);
    EXPECT_NE(grid->AddItem(QStringLiteral("Refused"), pgtLong, Variant(1)), nullptr);
    expectInStep();
}

TEST_F(Grid, RefreshPropertyItemRedrawsTheCurrentRowAndReportsIt) {
    grid->setRow(rLong);
    item("Long")->setValue(Variant(qint32(77)));
    qint32 r = -1;
    // The argument is written back with the current row's number; a row number beyond the grid,
    // 99, is ignored.
    grid->RefreshPropertyItem(r);
    EXPECT_EQ(r, rLong);
    EXPECT_EQ(cell(rLong), QStringLiteral("77"));
    qint32 missing = 99;
    grid->RefreshPropertyItem(missing); // ignored
}

TEST_F(Grid, RefreshFailsWhenARowsItemLeftTheCollection) {
    items->Remove(Variant("Long"));
    // A row whose item has left the collection makes Refresh raise ObjectNotSet.
    EXPECT_EQ(errorOf([&] { grid->Refresh(); }), ErrNo::ObjectNotSet);
}

TEST_F(Grid, AListPositionWithoutAnEntryFailsTheDrawing) {
    item("List")->setValue(Variant(qint32(5)));
    // The list item's value names position 5 of a three-entry list, so the rebuild raises
    // SubscriptOutOfRange, yet redraw is on again afterwards.
    EXPECT_EQ(errorOf([&] { grid->ReBuild(); }), ErrNo::SubscriptOutOfRange);
    // The grid still paints after the failure.
    EXPECT_TRUE(grid->GridControl()->redraw());
}

// --- Mouse -----------------------------------------------------------------------------------------

TEST_F(Grid, AFirstClickSelectsTheRowAndASecondClickOnItOpensItsEditor) {
    // The first click only selects, and the second click on the same cell raises a second Click
    // followed by BeforeEdit, which opens the editor holding the row's text.
    clickCell(rText, 1);
    EXPECT_EQ(grid->row(), rText);
    EXPECT_EQ(grid->CurrentEditControl(), nullptr);
    EXPECT_EQ(events->only({"Click", "BeforeEdit"}), (QStringList{"Click"}));
    clickCell(rText, 1);
    EXPECT_EQ(events->only({"Click", "BeforeEdit"}), (QStringList{"Click", "Click", "BeforeEdit"}));
    EXPECT_EQ(grid->CurrentEditControl(), txtEdit());
    EXPECT_TRUE(txtEdit()->isVisible());
    EXPECT_EQ(txtEdit()->text(), QStringLiteral("hello"));
}

TEST_F(Grid, ADoubleClickOnAnotherRowOpensItsEditorAtOnce) {
    clickCell(rText, 1);
    events->clear();
    // LeaveCell and EnterCell come from the first press on the new row, before Click; the double
    // click then opens the editor without waiting for a second click.
    doubleClickCell(rLong, 1);
    EXPECT_EQ(events->only({"Click", "DblClick", "BeforeEdit", "LeaveCell", "EnterCell"}),
              (QStringList{"LeaveCell", "EnterCell", "Click", "DblClick", "BeforeEdit"}));
    EXPECT_EQ(grid->row(), rLong);
    EXPECT_EQ(grid->CurrentEditControl(), txtEdit());
    EXPECT_EQ(txtEdit()->text(), QStringLiteral("42"));
}

TEST_F(Grid, TheRightButtonRaisesPopupAndOpensNoEditor) {
    float x = -1, y = -1;
    // Popup passes its coordinates by reference in twips: the click point, mapped from the
    // viewport to the grid control, times 15.
    QObject::connect(grid, &uctlPropertyGrid::Popup, grid, [&](float &px, float &py) {
        x = px;
        y = py;
    });
    clickCell(rText, 1, Qt::RightButton);
    clickCell(rText, 1, Qt::RightButton);
    EXPECT_EQ(events->only({"Popup", "Click", "BeforeEdit"}), (QStringList{"Popup", "Popup"}));
    const QPoint at = grid->GridControl()->viewport()->mapTo(grid->GridControl(), cellCenter(grid, rText, 1));
    EXPECT_EQ(x, at.x() * 15.0f);
    EXPECT_EQ(y, at.y() * 15.0f);
}

TEST_F(Grid, AClickOnAnotherRowClosesTheOpenEditorWithCommit) {
    selectRow(rLong);
    typeAtFocus(QStringLiteral("7"));
    // Clicking another row, even in the name column, commits the typed 7 and then moves the
    // selection.
    clickCell(rText, 0);
    EXPECT_EQ(events->editing(), (QStringList{"BeforeEdit", "AfterEdit 7", "Commit Long"}));
    EXPECT_EQ(cell(rLong), QStringLiteral("7"));
    EXPECT_EQ(grid->row(), rText);
}

// --- Keys ------------------------------------------------------------------------------------------

TEST_F(Grid, TypingOpensTheTextEditorWithTheTypedCharacter) {
    selectRow(rLong);
    typeAtFocus(QStringLiteral("7"));
    // 55 is the code of the character '7'; GetPreKeyAscii keeps the key that opened the editor,
    // and that key becomes the editor's first character with the cursor after it.
    EXPECT_EQ(events->only({"KeyDown", "KeyPress", "BeforeEdit"}),
              (QStringList{"KeyDown 55", "KeyPress 55", "BeforeEdit"}));
    EXPECT_EQ(grid->GetPreKeyAscii(), 55);
    ASSERT_EQ(grid->CurrentEditControl(), txtEdit());
    EXPECT_TRUE(txtEdit()->hasFocus());
    EXPECT_EQ(txtEdit()->text(), QStringLiteral("7"));
    EXPECT_EQ(txtEdit()->cursorPosition(), 1);
}

TEST_F(Grid, TheOpeningKeyIsNotFilteredButTheKeysAfterItAre) {
    selectRow(rLong);
    // The first key, 'x', opens the editor and goes in unfiltered; 'a' and 'b' after it are
    // dropped by the Long filter, while '-' and '3' are kept.
    typeAtFocus(QStringLiteral("xab-3"));
    EXPECT_EQ(txtEdit()->text(), QStringLiteral("x-3"));
    keyAtFocus(Qt::Key_Return);
    // "x-3" has no leading number: the row reads 0.
    EXPECT_EQ(item("Long")->Value().toI4(), 0);
    EXPECT_EQ(item("Long")->Value().vt(), VT_I4);
}

TEST_F(Grid, EnterOpensWithTheWholeTextAndEnterAgainCommits) {
    selectRow(rLong);
    // Return opens the editor with the whole current text and the cursor at its end, position 2
    // for "42", so typing appends.
    keyAtFocus(Qt::Key_Return);
    ASSERT_EQ(grid->CurrentEditControl(), txtEdit());
    EXPECT_EQ(txtEdit()->text(), QStringLiteral("42"));
    EXPECT_EQ(txtEdit()->cursorPosition(), 2);
    typeAtFocus(QStringLiteral("1"));
    keyAtFocus(Qt::Key_Return);
    EXPECT_EQ(events->editing(), (QStringList{"BeforeEdit", "AfterEdit 421", "Commit Long"}));
    EXPECT_EQ(item("Long")->Value().toI4(), 421);
    EXPECT_EQ(cell(rLong), QStringLiteral("421"));
    EXPECT_TRUE(grid->Modified());
    EXPECT_EQ(grid->CurrentEditControl(), nullptr);
    EXPECT_TRUE(grid->GridControl()->hasFocus());
}

TEST_F(Grid, EscLeavesTheValueWithoutAfterEditOrCommit) {
    selectRow(rLong);
    typeAtFocus(QStringLiteral("9"));
    // Escape closes without AfterEdit or Commit, leaves Modified false and puts the focus back on
    // the grid control.
    keyAtFocus(Qt::Key_Escape);
    EXPECT_EQ(events->editing(), (QStringList{"BeforeEdit"}));
    EXPECT_EQ(item("Long")->Value().toI4(), 42);
    EXPECT_EQ(cell(rLong), QStringLiteral("42"));
    EXPECT_FALSE(grid->Modified());
    EXPECT_TRUE(grid->GridControl()->hasFocus());
    // Esc on the grid itself opens nothing.
    keyAtFocus(Qt::Key_Escape);
    EXPECT_EQ(grid->CurrentEditControl(), nullptr);
}

TEST_F(Grid, UpAndDownCloseTheEditorWithCommitAndStayOnTheRow) {
    // Both arrows commit and keep the row; the value is reset to 42 after each pass so the second
    // pass commits again.
    for (const Qt::Key key : {Qt::Key_Up, Qt::Key_Down}) {
        selectRow(rLong);
        typeAtFocus(QStringLiteral("8"));
        keyAtFocus(key);
        EXPECT_EQ(events->editing(), (QStringList{"BeforeEdit", "AfterEdit 8", "Commit Long"})) << key;
        EXPECT_EQ(grid->row(), rLong);
        EXPECT_EQ(grid->CurrentEditControl(), nullptr);
        item("Long")->setValue(Variant(qint32(42)));
    }
}

TEST_F(Grid, TabMovesTheFocusAwayAndTheEditorStaysOpenUntilItsNextTrigger) {
    selectRow(rLong);
    typeAtFocus(QStringLiteral("7"));
    // Tab moves the focus to other without closing the editor or raising AfterEdit; typing then
    // goes to other, and the click on another row is what finally commits the 7.
    keyAtFocus(Qt::Key_Tab);
    EXPECT_TRUE(other->hasFocus());
    EXPECT_EQ(grid->CurrentEditControl(), txtEdit());
    EXPECT_TRUE(txtEdit()->isVisible());
    EXPECT_EQ(events->editing(), (QStringList{"BeforeEdit"}));
    typeAtFocus(QStringLiteral("abc"));
    EXPECT_EQ(other->text(), QStringLiteral("abc"));
    clickCell(rText, 1);
    EXPECT_EQ(events->editing(), (QStringList{"BeforeEdit", "AfterEdit 7", "Commit Long"}));
    EXPECT_EQ(item("Long")->Value().toI4(), 7);
}

TEST_F(Grid, AKeyDownHandlerThatClearsTheKeyCodeKeepsTheGridStill) {
    // The handler zeroes the key code passed by reference, so Down moves nothing.
    QObject::connect(grid, &uctlPropertyGrid::KeyDown, grid, [](qint16 &KeyCode, qint16 &) { KeyCode = 0; });
    selectRow(rLong);
    keyAtFocus(Qt::Key_Down);
    EXPECT_EQ(grid->row(), rLong);
}

TEST_F(Grid, ScrollingClosesTheOpenEditorWithCommit) {
    // Sixty more rows let the vertical scroll bar move; setting its value commits the typed 3
    // before Scroll is raised.
    for (int i = 0; i < 60; ++i)
        grid->AddItem(QStringLiteral("More %1").arg(i), pgtLong, Variant(i));
    selectRow(rLong);
    typeAtFocus(QStringLiteral("3"));
    grid->GridControl()->verticalScrollBar()->setValue(5);
    EXPECT_EQ(events->only({"AfterEdit", "Commit", "Scroll"}),
              (QStringList{"AfterEdit 3", "Commit Long", "Scroll"}));
    EXPECT_EQ(grid->CurrentEditControl(), nullptr);
}

// --- Text editors, refusal box ---------------------------------------------------------------------

TEST_F(Grid, ARefusedTextShowsOnlyTheErrorsDescriptionAndKeepsTheValue) {
    const struct {
        int row;
        const char *caption;
        const char *typed;
        const char *description;
        Variant kept;
    } cases[] = {
        {rLong, "Long", "9999999999", "Overflow", Variant(qint32(42))},
        {rLong, "Long", "-3000000000", "Overflow", Variant(qint32(42))},
        {rBlank, "Blank", "abc", "Type mismatch", Variant()}, // a row typed Empty: "a" goes to the setter
    };
    for (const auto &c : cases) {
        boxes.shown.clear();
        grid->setModified(false);
        enterText(c.row, QString::fromLatin1(c.typed));
        ASSERT_EQ(boxes.shown.size(), 1) << c.typed;
        EXPECT_EQ(boxes.shown[0].text, QString::fromLatin1(c.description));
        EXPECT_EQ(boxes.shown[0].style, MsgBox::OKOnly);
        EXPECT_TRUE(boxes.shown[0].title.isEmpty());
        // After a refusal the old value stays and the cell shows its text, which for Empty is "".
        // AfterEdit carries the editor's text, no Commit follows, yet Modified is true.
        EXPECT_TRUE(item(c.caption)->Value() == c.kept) << c.typed;
        EXPECT_EQ(events->editing(),
                  (QStringList{"BeforeEdit", QStringLiteral("AfterEdit ") + txtEdit()->text()}))
            << c.typed;
        EXPECT_TRUE(grid->Modified());
        EXPECT_EQ(cell(c.row), c.kept.toBstr());
    }
}

TEST_F(Grid, TheHexEditorAddsItsPrefixAndReadsUpToEightDigits) {
    const struct {
        // commit says whether a Commit is raised and refused whether a box is shown. Every case,
        // even an unchanged value, must leave Modified true.
        const char *typed; // "" opens with Enter and keeps the text
        qint32 value;
        const char *shown;
        bool commit;
        bool refused;
    } cases[] = {
        {"", 255, "FF", false, false},
        {"FFFF", 65535, "FFFF", true, false},
        {"ffff", 65535, "FFFF", true, false},
        {"FGF", 255, "FF", false, false}, // G is dropped
        {"FFFFFFFF", -1, "FFFFFFFF", true, false},
        {"123456789", 255, "FF", false, true},
    };
    for (const auto &c : cases) {
        // The value is reset to 255 before each case so unchanged cases compare against the same
        // value.
        item("Hex")->setValue(Variant(qint32(255)));
        grid->Refresh();
        boxes.shown.clear();
        grid->setModified(false);
        selectRow(rHex);
        // An empty typed text opens with Return and keeps "FF"; the Return after that closes the
        // editor, and an unchanged value raises no Commit.
        if (*c.typed)
            typeAtFocus(QString::fromLatin1(c.typed));
        else
            keyAtFocus(Qt::Key_Return);
        keyAtFocus(Qt::Key_Return);
        EXPECT_EQ(item("Hex")->Value().toI4(), c.value) << c.typed;
        EXPECT_EQ(cell(rHex), QString::fromLatin1(c.shown)) << c.typed;
        EXPECT_EQ(events->only({"Commit"}).size(), c.commit ? 1 : 0) << c.typed;
        EXPECT_EQ(boxes.shown.size(), c.refused ? 1 : 0) << c.typed;
        EXPECT_TRUE(grid->Modified()) << c.typed;
    }
}

TEST_F(Grid, TheRealEditorDropsCharactersOutsideItsSet) {
    // The comma is dropped as it is typed, so "1,5" reaches the row as 15; "-2.5e" is read as
    // -2.5.
    enterText(rDouble, QStringLiteral("1,5"));
    EXPECT_EQ(item("Double")->Value().toR8(), 15.0);
    enterText(rDouble, QStringLiteral("-2.5e"));
    EXPECT_EQ(item("Double")->Value().toR8(), -2.5);
    EXPECT_EQ(cell(rDouble), QStringLiteral("-2.5"));
}

TEST_F(Grid, TheStringEditorTakesAnyText) {
    enterText(rText, QStringLiteral("a,b 1.x"));
    EXPECT_EQ(item("Text")->Value().rawString(), QStringLiteral("a,b 1.x"));
}

TEST_F(Grid, AnAfterEditHandlerMayChangeTheTextOrCancel) {
    QString replacement;
    bool cancel = false;
    // The handler can replace the text passed by reference or cancel. A cancelled edit raises no
    // Commit and leaves value, cell and Modified as they were.
    QObject::connect(grid, &uctlPropertyGrid::AfterEdit, grid, [&](bool &Cancel, QString &NewString) {
        if (!replacement.isEmpty())
            NewString = replacement;
        Cancel = cancel;
    });
    replacement = QStringLiteral("100");
    enterText(rLong, QStringLiteral("7"));
    EXPECT_EQ(item("Long")->Value().toI4(), 100);
    replacement.clear();
    cancel = true;
    grid->setModified(false);
    enterText(rLong, QStringLiteral("8"));
    EXPECT_EQ(item("Long")->Value().toI4(), 100);
    EXPECT_EQ(cell(rLong), QStringLiteral("100"));
    EXPECT_FALSE(grid->Modified());
    EXPECT_EQ(events->editing(), (QStringList{"BeforeEdit", "AfterEdit 8"}));
}

TEST_F(Grid, ABeforeEditHandlerThatCancelsOpensNothing) {
    // A cancelling BeforeEdit handler opens no editor, but the opening key is still recorded as
    // 55.
    QObject::connect(grid, &uctlPropertyGrid::BeforeEdit, grid, [](bool &Cancel) { Cancel = true; });
    selectRow(rLong);
    typeAtFocus(QStringLiteral("7"));
    EXPECT_EQ(grid->CurrentEditControl(), nullptr);
    EXPECT_EQ(grid->GetPreKeyAscii(), 55);
}

TEST_F(Grid, ARowWithoutAnEditorRaisesBeforeEditOnly) {
    selectRow(rReadOnly);
    keyAtFocus(Qt::Key_Return);
    EXPECT_EQ(events->editing(), (QStringList{"BeforeEdit"}));
    EXPECT_EQ(grid->CurrentEditControl(), nullptr);
}

TEST_F(Grid, EditControlHideCommitsAnOpenEditorAsAClosingTriggerDoes) {
    selectRow(rLong);
    typeAtFocus(QStringLiteral("7"));
    ASSERT_EQ(grid->CurrentEditControl(), txtEdit());
    // Closing through EditControlHide with true as the first argument commits the open text editor
    // as Return does, and for the list editor stores the chosen position 2.
    grid->EditControlHide(true, false);
    EXPECT_EQ(events->editing(), (QStringList{"BeforeEdit", "AfterEdit 7", "Commit Long"}));
    EXPECT_EQ(item("Long")->Value().toI4(), 7);
    EXPECT_EQ(cell(rLong), QStringLiteral("7"));

    selectRow(rList);
    keyAtFocus(Qt::Key_Return);
    ASSERT_EQ(grid->CurrentEditControl(), cmbList());
    cmbList()->setCurrentIndex(2);
    grid->EditControlHide(true, false);
    EXPECT_EQ(item("List")->Value().toI4(), 2);
    EXPECT_EQ(cell(rList), QStringLiteral("C"));
    // Nothing open: nothing happens.
    events->clear();
    // With no editor open, the call raises nothing.
    grid->EditControlHide(true, true);
    EXPECT_TRUE(events->editing().isEmpty());
}

TEST_F(Grid, GetCurEditCtrlPosGivesTheOpenEditorsScreenPlaceInTwips) {
    selectRow(rLong);
    typeAtFocus(QStringLiteral("7"));
    qint32 x = 0, y = 0, dx = 0, dy = 0;
    // In twips, x is the editor's left edge and y its bottom edge on screen, so y is the top plus
    // the height, both times 15.
    grid->GetCurEditCtrlPos(x, y, dx, dy);
    const QPoint origin = txtEdit()->mapToGlobal(QPoint(0, 0));
    EXPECT_EQ(x, origin.x() * 15);
    EXPECT_EQ(y, (origin.y() + txtEdit()->height()) * 15);
    EXPECT_EQ(dx, txtEdit()->width() * 15);
    EXPECT_EQ(dy, txtEdit()->height() * 15);
    // The editor covers the value cell but its grid line.
    const QRect cellRect = grid->GridControl()->cellRect(rLong, 1).translated(grid->GridControl()->pos());
    // The editor covers the value cell except its last pixel column, which holds the grid line.
    EXPECT_EQ(txtEdit()->geometry(), cellRect.adjusted(0, 0, -1, 0));
    keyAtFocus(Qt::Key_Escape);
    grid->GetCurEditCtrlPos(x, y, dx, dy);
    // With no editor open, all four outputs are set to zero.
    EXPECT_EQ(QList<qint32>({x, y, dx, dy}), QList<qint32>({0, 0, 0, 0}));
}

TEST_F(Grid, AFailingHostHandlerDoesNotEscapeTheGrid) {
    // A handler that throws on Commit does not stop an edit the grid closes itself: the value is
    // stored and the editor closed. Calling FireCommit directly passes the error to the caller.
    QObject::connect(grid, &uctlPropertyGrid::Commit, grid,
                     [](ItemPtr &) { throw AutomationError(ErrNo::TypeMismatch); });
    enterText(rLong, QStringLiteral("7"));
    EXPECT_EQ(item("Long")->Value().toI4(), 7);
    EXPECT_EQ(grid->CurrentEditControl(), nullptr);
    // A public member raises to its caller.
    EXPECT_EQ(errorOf([&] { grid->FireCommit(item("Long")); }), ErrNo::TypeMismatch);
}

// --- List editors ----------------------------------------------------------------------------------

TEST_F(Grid, TheChoiceListOpensOnTheValuesEntryAndAPickCommitsAtOnce) {
    selectRow(rList);
    keyAtFocus(Qt::Key_Return);
    ASSERT_EQ(grid->CurrentEditControl(), cmbList());
    EXPECT_EQ(cmbList()->count(), 3);
    EXPECT_EQ(cmbList()->currentText(), QStringLiteral("B"));
    // A pick with the mouse commits at once. The value stays a VT_I4 position because it was one,
    // while AfterEdit carries the entry's text.
    pickWithMouse(cmbList(), 2);
    EXPECT_EQ(grid->CurrentEditControl(), nullptr);
    EXPECT_EQ(item("List")->Value().vt(), VT_I4);
    EXPECT_EQ(item("List")->Value().toI4(), 2);
    EXPECT_EQ(cell(rList), QStringLiteral("C"));
    EXPECT_EQ(events->editing(), (QStringList{"BeforeEdit", "AfterEdit C", "Commit List"}));
}

TEST_F(Grid, AChoiceListHoldingTextStoresTheEntrysText) {
    item("List")->setValue(Variant("B"));
    selectRow(rList);
    keyAtFocus(Qt::Key_Return);
    EXPECT_EQ(cmbList()->currentText(), QStringLiteral("B"));
    // End selects the last entry; since the value held text, the entry's text is stored rather
    // than its position.
    QTest::keyClick(cmbList(), Qt::Key_End); // a selection by keys
    EXPECT_EQ(item("List")->Value().vt(), VT_BSTR);
    EXPECT_EQ(item("List")->Value().rawString(), QStringLiteral("C"));
}

TEST_F(Grid, AChoiceListRowWithoutAValueStoresThePositionAsANumber) {
    // An item added with std::nullopt has no value, so the list opens on entry 0 and stores the
    // picked position as a number.
    grid->AddItem(QStringLiteral("Unset"), pgtList, std::nullopt, QString(),
                  arrayOf({Variant("A"), Variant("B")}));
    selectRow(kRows);
    keyAtFocus(Qt::Key_Return);
    EXPECT_EQ(cmbList()->currentIndex(), 0);
    QTest::keyClick(cmbList(), Qt::Key_End);
    EXPECT_EQ(item("Unset")->Value().vt(), VT_I4);
    EXPECT_EQ(item("Unset")->Value().toI4(), 1);
    EXPECT_EQ(cell(kRows), QStringLiteral("B"));
}

TEST_F(Grid, AChoiceListWithoutEntriesOpensNoEditor) {
    // An empty array, a plain text and Empty all give no entries, so only BeforeEdit is raised and
    // the value "x" stays.
    for (const Variant &contents : {Variant(VariantArray(VT_VARIANT, 0)), Variant("A"), Variant()}) {
        item("List")->setContents(contents);
        item("List")->setValue(Variant("x"));
        selectRow(rList);
        keyAtFocus(Qt::Key_Return);
        EXPECT_EQ(events->editing(), (QStringList{"BeforeEdit"}));
        EXPECT_EQ(grid->CurrentEditControl(), nullptr);
        EXPECT_EQ(item("List")->Value().rawString(), QStringLiteral("x"));
    }
}

TEST_F(Grid, TheBooleanListOffersFalseThenTrue) {
    selectRow(rFlag);
    keyAtFocus(Qt::Key_Return);
    ASSERT_EQ(grid->CurrentEditControl(), cmbList());
    EXPECT_EQ(cmbList()->itemText(0), QStringLiteral("False"));
    EXPECT_EQ(cmbList()->itemText(1), QStringLiteral("True"));
    EXPECT_EQ(cmbList()->currentIndex(), 0);
    pickWithMouse(cmbList(), 1);
    EXPECT_TRUE(item("Flag")->Value() == Variant(true));
    EXPECT_EQ(cell(rFlag), QStringLiteral("True"));
}

// Moving the focus to other closes the list editor and commits its current entry.
TEST_F(Grid, TheChoiceListClosesWithCommitWhenItLosesTheFocus) {
    selectRow(rList);
    keyAtFocus(Qt::Key_Return);
    ASSERT_EQ(grid->CurrentEditControl(), cmbList());
    cmbList()->setCurrentIndex(0);
    other->setFocus();
    EXPECT_EQ(grid->CurrentEditControl(), nullptr);
    EXPECT_EQ(item("List")->Value().toI4(), 0);
}

TEST_F(Grid, AnEditListPickPutsBackThePreDropTextUnlessTheHostTakesIt) {
    bool takePick = false;
    // CustomSelectClick receives the picked index and the text by reference. Unless the handler
    // writes the entry's text, the text typed before the drop-down, "Kiwi", comes back. The editor
    // stays open until Return commits whichever text it then holds.
    QObject::connect(grid, &uctlPropertyGrid::CustomSelectClick, grid,
                     [&](qint32 Index, bool &, QString &NewString) {
                         if (takePick)
                             NewString = PropertyEditRules::ContentsTexts(item("Choice")->Contents())[Index];
                     });
    for (const bool take : {false, true}) {
        takePick = take;
        selectRow(rChoice);
        keyAtFocus(Qt::Key_Return);
        ASSERT_EQ(grid->CurrentEditControl(), cmbEdit());
        EXPECT_EQ(cmbEdit()->currentText(), item("Choice")->Text());
        // Ctrl+A selects the editor's text so the typed "Kiwi" replaces it.
        keyAtFocus(Qt::Key_A, Qt::ControlModifier);
        typeAtFocus(QStringLiteral("Kiwi"));
        pickWithMouse(cmbEdit(), 1);
        EXPECT_EQ(grid->CurrentEditControl(), cmbEdit()) << "the editor stays open";
        EXPECT_EQ(cmbEdit()->currentText(), take ? QStringLiteral("Banana") : QStringLiteral("Kiwi"));
        EXPECT_EQ(events->only({"CustomSelectClick"}), (QStringList{"CustomSelectClick 1"}));
        keyAtFocus(Qt::Key_Return);
        EXPECT_EQ(item("Choice")->Value().rawString(),
                  take ? QStringLiteral("Banana") : QStringLiteral("Kiwi"));
    }
}

TEST_F(Grid, LeavingTheEditListWithAnEntrysTextIsNoPick) {
    selectRow(rChoice);
    keyAtFocus(Qt::Key_Return);
    // Tabbing away with the editor still on an entry's text raises no CustomSelectClick and does
    // not close the editor.
    ASSERT_EQ(cmbEdit()->currentText(), QStringLiteral("Apple"));
    keyAtFocus(Qt::Key_Tab);
    EXPECT_TRUE(other->hasFocus());
    EXPECT_TRUE(events->only({"CustomSelectClick"}).isEmpty());
    EXPECT_EQ(grid->CurrentEditControl(), cmbEdit()) << "it stays open until its next trigger";
}

// --- Custom editors --------------------------------------------------------------------------------

TEST_F(Grid, ACustomEditWithANewValueCommitsTwice) {
    bool buttonShown = false;
    qint32 right = 0, width = 0, y = 0, height = 0;
    // The handler sees the button shown and reads the editor's place. Setting a new value with
    // Commit true gives Commit, then AfterEdit and a second Commit. The row then shows "6" from
    // the value, not the "six" the handler gave.
    QObject::connect(grid, &uctlPropertyGrid::CustomEditClick, grid, [&](bool &Commit, QString &NewString) {
        buttonShown = picEdit()->isVisible();
        grid->GetCurEditCtrlPos(right, y, width, height);
        // Left edge plus width gives the button's right edge in twips.
        right += width;
        grid->SelectedItem()->setValue(Variant(qint32(6)));
        NewString = QStringLiteral("six");
        Commit = true;
    });
    selectRow(rCustom);
    keyAtFocus(Qt::Key_Return);
    EXPECT_EQ(events->editing(), (QStringList{"BeforeEdit", "CustomEditClick", "Commit Custom", "AfterEdit 6",
                                              "Commit Custom"}));
    EXPECT_TRUE(buttonShown);
    EXPECT_FALSE(picEdit()->isVisible());
    EXPECT_EQ(grid->CurrentEditControl(), nullptr);
    EXPECT_EQ(cell(rCustom), QStringLiteral("6"));
    // The button hangs at the right end of the row, inside the grid's client area.
    FlexGrid *g = grid->GridControl();
    const int clientRight = g->viewport()->mapToGlobal(QPoint(g->viewport()->width(), 0)).x();
    // The right edge is one pixel inside the viewport's right border, and the height is one row.
    EXPECT_EQ(right, (clientRight - 1) * 15);
    EXPECT_EQ(height, g->rowHeight() * 15);
}

// With an array value and a handler that changes nothing, closing still raises AfterEdit with the
// row's text and one Commit.
TEST_F(Grid, ACustomEditOfAnArrayCommitsOnCloseEvenWhenTheHostCommitsNothing) {
    item("Custom")->setValue(arrayOf({Variant(1.0), Variant(2.0)}));
    item("Custom")->setText(QStringLiteral("(1, 2)"));
    QObject::connect(grid, &uctlPropertyGrid::CustomEditClick, grid, [](bool &, QString &) {});
    selectRow(rCustom);
    clickCell(rCustom, 1);
    events->clear();
    clickCell(rCustom, 1);
    EXPECT_EQ(events->editing(),
              (QStringList{"BeforeEdit", "CustomEditClick", "AfterEdit (1, 2)", "Commit Custom"}));
    EXPECT_EQ(cell(rCustom), QStringLiteral("(1, 2)"));
}

TEST_F(Grid, DeleteWhileTheCustomButtonIsUpEmptiesTheRowsText) {
    item("Custom")->setValue(arrayOf({Variant(1.0)}));
    item("Custom")->setText(QStringLiteral("(1)"));
    QObject::connect(grid, &uctlPropertyGrid::CustomEditClick, grid,
                     [&](bool &, QString &) { QTest::keyClick(picEdit(), Qt::Key_Delete); });
    selectRow(rCustom);
    keyAtFocus(Qt::Key_Return);
    EXPECT_EQ(events->editing(),
              (QStringList{"BeforeEdit", "CustomEditClick", "Commit Custom", "AfterEdit ", "Commit Custom"}));
    EXPECT_TRUE(item("Custom")->Text().isEmpty());
    EXPECT_TRUE(cell(rCustom).isEmpty());
}

// A host that keeps a growable list tidy: every commit takes the rows after the first out and puts
// back those holding a value, numbered, with one empty row at the end, then rebuilds the grid.
class GrowableList : public Grid {
protected:
    // The collection starts with a long row and an empty custom row. The Commit handler takes out
    // every row after the first, adds back those holding an array, numbered from 1, and ends with
    // one empty row before rebuilding. The FormatText handler shows custom rows as "point" or
    // empty.
    void SetUp() override {
        Grid::SetUp();
        list = std::make_shared<clsPropertyGridItems>();
        list->Add(QStringLiteral("Fixed"), pgtLong, Variant(1));
        list->Add(QStringLiteral("Point 1"), pgtCustom, std::nullopt, QString(),
                  arrayOf({Variant(qint32(6))}));
        grid->setItems(list);
        QObject::connect(grid, &uctlPropertyGrid::Commit, grid, [this](ItemPtr &) {
            ++commits;
            const int n = list->Count();
            QList<Variant> values;
            for (int i = 1; i < n; ++i) {
                // Index 1 is taken each time because each removal moves the next row up to it.
                values.append(list->Item(Variant(qint32(1)))->Value());
                list->Remove(Variant(qint32(1)));
            }
            int m = 1;
            for (const Variant &v : values) {
                if (v.isArray())
                    list->Add(QStringLiteral("Point %1").arg(m++), pgtCustom, v, QString(),
                              arrayOf({Variant(qint32(6))}));
            }
            list->Add(QStringLiteral("Point %1").arg(m), pgtCustom, std::nullopt, QString(),
                      arrayOf({Variant(qint32(6))}));
            grid->ReBuild();
        });
        QObject::connect(grid, &uctlPropertyGrid::FormatText, grid, [](ItemPtr &PropertyItem, QString &Text) {
            if (PropertyItem->TypeID() == pgtCustom)
                Text = PropertyItem->Value().isArray() ? QStringLiteral("point") : QString();
        });
        // The recorder is cleared so the tests see only events after this collection was set.
        events->clear();
    }
    QStringList captions() const {
        QStringList out;
        for (int r = 0; r < grid->GridControl()->rows(); ++r)
            out.append(grid->GridControl()->textMatrix(r, 0));
        return out;
    }
    std::shared_ptr<clsPropertyGridItems> list;
    int commits = 0;
};

TEST_F(GrowableList, ACommitThatRebuildsTheGridDuringACustomEditIsSafe) {
    QObject::connect(grid, &uctlPropertyGrid::CustomEditClick, grid, [&](bool &Commit, QString &NewString) {
        // The first row's value becomes an array, so the rebuilt list is "Point 1" holding it and
        // an empty "Point 2"; the edit ends with no editor or button shown and rows and items
        // matching.
        grid->SelectedItem()->setValue(arrayOf({Variant(1.0), Variant(2.0)}));
        NewString.clear();
        Commit = true;
    });
    selectRow(1);
    keyAtFocus(Qt::Key_Return);
    EXPECT_EQ(captions(), (QStringList{"Fixed", "Point 1", "Point 2"}));
    EXPECT_EQ(grid->GridControl()->textMatrix(1, 1), QStringLiteral("point"));
    EXPECT_TRUE(grid->GridControl()->textMatrix(2, 1).isEmpty());
    EXPECT_EQ(grid->CurrentEditControl(), nullptr);
    EXPECT_FALSE(picEdit()->isVisible());
    // The host's rebuild closes the button from inside the first Commit, while the row's text is
    // still the empty text the host gave.
    EXPECT_EQ(events->editing(), (QStringList{"BeforeEdit", "CustomEditClick", "Commit Point 1", "AfterEdit ",
                                              "Commit Point 1"}));
    expectInStep();
}

TEST_F(GrowableList, ACommitThatRebuildsTheGridWhileTheTextEditorClosesIsSafe) {
    // Committing 5 on the fixed row makes the host rebuild; with no array values the list is again
    // "Fixed" and one empty "Point 1".
    enterText(0, QStringLiteral("5"));
    EXPECT_EQ(commits, 1);
    EXPECT_EQ(list->Item(Variant("Fixed"))->Value().toI4(), 5);
    EXPECT_EQ(captions(), (QStringList{"Fixed", "Point 1"}));
    EXPECT_EQ(grid->GridControl()->textMatrix(0, 1), QStringLiteral("5"));
    expectInStep();
}

TEST_F(Grid, ACommitHandlerThatClearsTheGridIsSafe) {
    // The Commit handler clears the grid while the editor is closing; the value 7 is still stored
    // in the old collection and no editor remains.
    QObject::connect(grid, &uctlPropertyGrid::Commit, grid, [this](ItemPtr &) { grid->Clear(); });
    enterText(rLong, QStringLiteral("7"));
    EXPECT_EQ(grid->GridControl()->rows(), 0);
    EXPECT_EQ(item("Long")->Value().toI4(), 7);
    EXPECT_EQ(grid->CurrentEditControl(), nullptr);
}

} // namespace
