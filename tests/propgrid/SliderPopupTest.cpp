// The slider pop-up as the demo host opens it from a custom row: live moves, Enter, Esc, the mouse,
// the replayed opening key, and the value Esc restores.
#include "platform/AutomationError.h"
#include "propgrid/frmCtrlSliderEdit.h"
#include "tests/propgrid/GridTestSupport.h"
#include "tests/propgrid/PropertyGridDemoHost.h"
#include "tests/support/FakeServices.h"

#include <QLabel>
#include <QLineEdit>
#include <QSlider>
#include <QStyle>
#include <QStyleOptionSlider>

#include <gtest/gtest.h>

namespace {

// Row 10 of the demo grid, whose first-column caption SetUp checks is "Slider".
constexpr int kSliderRow = 10;

class SliderPopup : public ::testing::Test {
protected:
    // The assertion stops the test here if the demo host's row layout ever moves the slider row
    // off this index.
    void SetUp() override {
        host = std::make_unique<PropertyGridDemoHost>();
        grid = host->upgParameter;
        showActive(host.get());
        ASSERT_EQ(grid->GridControl()->textMatrix(kSliderRow, 0), QStringLiteral("Slider"));
        grid->setRow(kSliderRow);
        grid->GridControl()->setFocus();
        // The recorder is created last, after the row is chosen and the grid focused.
        events = std::make_unique<EventRecorder>(grid);
    }
    void TearDown() override {
        // The recorder goes first because it watches the grid, which is a member of the host.
        events.reset();
        host.reset();
        // The pop-up releases itself with deleteLater.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_FALSE(frmCtrlSliderEdit::IsLoaded());
    }
    // Looks the row up by its key "Slider" each time, so the checks read the item's current value.
    std::shared_ptr<clsPropertyGridItem> row() const { return grid->Items()->Item(Variant("Slider")); }
    // Opens the pop-up with a key on the row and drives it while it is up.
    void openWithKey(Qt::Key key, std::function<void(frmCtrlSliderEdit *)> drive) {
        // The handler is registered before the key because the key opens the pop-up modally and
        // keyClick returns only when it closes, so a drive must close it.
        whenModal([drive](QWidget *w) {
            auto *popup = qobject_cast<frmCtrlSliderEdit *>(w);
            ASSERT_NE(popup, nullptr);
            drive(popup);
        });
        QTest::keyClick(grid->GridControl(), key);
    }
    // Counts only the recorded events named "Commit".
    int commits() const { return int(events->only({"Commit"}).size()); }

    // Collects the message boxes that would be shown, read back by the last test.
    FakeMessageBox boxes;
    std::unique_ptr<PropertyGridDemoHost> host;
    uctlPropertyGrid *grid = nullptr;
    std::unique_ptr<EventRecorder> events;
};

TEST_F(SliderPopup, MovesWriteTheRowLiveAndEscRestoresTheValueItHadWhenItOpened) {
    int commitsWhileOpen = 0;
    openWithKey(Qt::Key_Return, [&](frmCtrlSliderEdit *popup) {
        EXPECT_EQ(popup->Text->text(), QStringLiteral("45"));
        EXPECT_EQ(popup->Slider->value(), 45);
        EXPECT_EQ(popup->Slider->minimum(), 0);
        EXPECT_EQ(popup->Slider->maximum(), 360);
        // Each Right step moves 45 up by one, so five give 50 and five commits.
        for (int i = 0; i < 5; ++i)
            QTest::keyClick(popup->Slider, Qt::Key_Right);
        // A move writes the row as a real, VT_R8, while the value it opened with was an integer.
        EXPECT_EQ(row()->Value().vt(), VT_R8);
        EXPECT_EQ(row()->Value().toR8(), 50.0);
        EXPECT_EQ(popup->Text->text(), QStringLiteral("50"));
        EXPECT_EQ(grid->GridControl()->textMatrix(kSliderRow, 1), QStringLiteral("50"));
        commitsWhileOpen = commits();
        QTest::keyClick(popup->Slider, Qt::Key_Escape);
    });
    EXPECT_EQ(commitsWhileOpen, 5);
    // Esc puts back the opening value with its original type, VT_I4 45, not 45.0.
    EXPECT_EQ(row()->Value().vt(), VT_I4);
    EXPECT_EQ(row()->Value().toI4(), 45);
    // Esc commits once more, then the custom edit commits its text.
    EXPECT_EQ(commits(), 7);
    EXPECT_EQ(grid->GridControl()->textMatrix(kSliderRow, 1), QStringLiteral("45"));
    EXPECT_EQ(grid->CurrentEditControl(), nullptr);
}

TEST_F(SliderPopup, ItHangsUnderTheRowsButtonRightAligned) {
    QPoint topRight;
    QRect button;
    openWithKey(Qt::Key_Return, [&](frmCtrlSliderEdit *popup) {
        topRight = popup->geometry().topRight();
        auto *pic = grid->findChild<QWidget *>(QStringLiteral("picEdit"));
        button = QRect(pic->mapToGlobal(QPoint(0, 0)), pic->size());
        QTest::keyClick(popup->Slider, Qt::Key_Escape);
    });
    EXPECT_EQ(topRight.x(), button.right());
    EXPECT_EQ(topRight.y(), button.bottom() + 1);
}

TEST_F(SliderPopup, TheKeyThatOpenedItStartsTheTextAndEnterAppliesTheNumber) {
    // The opening key is replayed into the text box: it starts as "1" with the cursor after it, so
    // typing "20" gives "120".
    openWithKey(Qt::Key_1, [&](frmCtrlSliderEdit *popup) {
        EXPECT_EQ(popup->Text->text(), QStringLiteral("1"));
        EXPECT_EQ(popup->Text->cursorPosition(), 1);
        EXPECT_TRUE(popup->Text->hasFocus());
        QTest::keyClicks(popup->Text, QStringLiteral("20"));
        EXPECT_EQ(popup->Text->text(), QStringLiteral("120"));
        QTest::keyClick(popup->Text, Qt::Key_Return);
    });
    EXPECT_EQ(row()->Value().toR8(), 120.0);
    EXPECT_GE(commits(), 1);
}

TEST_F(SliderPopup, EnterWithANumberOutsideTheRangeLeavesTheSliderWhereItWas) {
    // Sets the row's contents to a slider type with the range 0 to 255.
    row()->setContents(
        Variant(VariantArray::fromList(VT_VARIANT, {Variant(qint32(ceSlider)), Variant(0), Variant(255)})));
    int slider = -1;
    openWithKey(Qt::Key_9, [&](frmCtrlSliderEdit *popup) {
        // The replayed "9" plus "99" makes 999, above 255, so the slider keeps 45.
        QTest::keyClicks(popup->Text, QStringLiteral("99"));
        QTest::keyClick(popup->Text, Qt::Key_Return);
        slider = popup->Slider->value();
    });
    EXPECT_EQ(slider, 45);
    // The row gets the slider's position, as a real, and a commit.
    EXPECT_EQ(row()->Value().vt(), VT_R8);
    EXPECT_EQ(row()->Value().toR8(), 45.0);
    // One commit from the row's move and one more after the pop-up closes; the row is written from
    // the slider, not from the text.
    EXPECT_EQ(commits(), 2);
}

TEST_F(SliderPopup, ALetterTypedOnTheSliderStartsTheTextAndEnterAppliesZero) {
    openWithKey(Qt::Key_Return, [&](frmCtrlSliderEdit *popup) {
        EXPECT_TRUE(popup->Slider->hasFocus());
        // A letter on the slider moves the focus to the text box, which starts with that letter;
        // Enter then reads "a" as 0.
        QTest::keyClick(popup->Slider, Qt::Key_A);
        EXPECT_EQ(popup->Text->text(), QStringLiteral("a"));
        QTest::keyClick(popup->Text, Qt::Key_Return);
    });
    EXPECT_EQ(row()->Value().toR8(), 0.0);
}

TEST_F(SliderPopup, TheTextBoxDropsLettersAndThePoint) {
    QString text;
    openWithKey(Qt::Key_Return, [&](frmCtrlSliderEdit *popup) {
        // "1" starts the text, then of "a.5-" the letter and the point are dropped while "5" and
        // "-" are kept, giving "15-".
        QTest::keyClick(popup->Slider, Qt::Key_1);
        QTest::keyClicks(popup->Text, QStringLiteral("a.5-"));
        text = popup->Text->text();
        QTest::keyClick(popup->Text, Qt::Key_Escape);
    });
    EXPECT_EQ(text, QStringLiteral("15-"));
    EXPECT_EQ(row()->Value().toI4(), 45);
}

TEST_F(SliderPopup, TheMouseMovesTheThumbAndTheRightButtonRestores) {
    double moved = 0;
    openWithKey(Qt::Key_Return, [&](frmCtrlSliderEdit *popup) {
        QSlider *slider = popup->Slider;
        // The option mirrors the slider's state so the style returns the groove rectangle it
        // actually paints.
        QStyleOptionSlider option;
        option.initFrom(slider);
        option.orientation = slider->orientation();
        option.minimum = slider->minimum();
        option.maximum = slider->maximum();
        option.sliderPosition = slider->sliderPosition();
        option.sliderValue = slider->value();
        option.tickPosition = slider->tickPosition();
        const QRect groove =
            slider->style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderGroove, slider);
        // Clicking two pixels inside the groove's right end puts the thumb well above 45 on the 0
        // to 360 range.
        QTest::mouseClick(slider, Qt::LeftButton, {}, QPoint(groove.right() - 2, groove.center().y()));
        moved = row()->Value().toR8();
        // A right press closes the pop-up and restores 45 as VT_I4.
        QTest::mousePress(slider, Qt::RightButton, {}, groove.center());
    });
    EXPECT_GT(moved, 45.0);
    EXPECT_EQ(row()->Value().toI4(), 45);
    EXPECT_EQ(row()->Value().vt(), VT_I4);
}

TEST_F(SliderPopup, ThePicturesActAsEnterAndEsc) {
    openWithKey(Qt::Key_2,
                [&](frmCtrlSliderEdit *popup) { QTest::mouseClick(popup->imgOK, Qt::LeftButton); });
    EXPECT_EQ(row()->Value().toR8(), 2.0);
    // imgEsc restores the value the row had when this second pop-up opened, 2.0 from the first,
    // not the older 45.
    openWithKey(Qt::Key_3,
                [&](frmCtrlSliderEdit *popup) { QTest::mouseClick(popup->imgEsc, Qt::LeftButton); });
    EXPECT_EQ(row()->Value().toR8(), 2.0);
}

TEST_F(SliderPopup, OpeningWithTheMouseReplaysNoKey) {
    QString text;
    whenModal([&](QWidget *w) {
        auto *popup = qobject_cast<frmCtrlSliderEdit *>(w);
        text = popup->Text->text();
        QTest::keyClick(popup->Slider, Qt::Key_Escape);
    });
    const QPoint at = cellCenter(grid, kSliderRow, 1);
    // The pop-up opens from mouse clicks on the value cell, so no key is replayed: the text shows
    // the row's 45 and the stored pre-key stays 0.
    QTest::mouseClick(grid->GridControl()->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseClick(grid->GridControl()->viewport(), Qt::LeftButton, {}, at);
    EXPECT_EQ(text, QStringLiteral("45"));
    EXPECT_EQ(grid->GetPreKeyAscii(), 0);
}

TEST_F(SliderPopup, AnotherActivationDoesNotChangeTheValueEscRestores) {
    openWithKey(Qt::Key_Return, [&](frmCtrlSliderEdit *popup) {
        for (int i = 0; i < 5; ++i)
            QTest::keyClick(popup->Slider, Qt::Key_Right);
        // The pop-up becomes active again, as after a box of another window.
        QEvent activate(QEvent::WindowActivate);
        // Esc must still restore 45 rather than the 50 the row held when the activation arrived.
        QCoreApplication::sendEvent(popup, &activate);
        QTest::keyClick(popup->Slider, Qt::Key_Escape);
    });
    EXPECT_EQ(row()->Value().toI4(), 45);
}

TEST_F(SliderPopup, AMinimumAboveTheMaximumIsReadAsTheRangeBetweenThem) {
    // Getting the instance directly, without opening it from a grid, loads the pop-up with
    // DecimalPoint 0.
    frmCtrlSliderEdit &popup = frmCtrlSliderEdit::Instance(host.get());
    EXPECT_EQ(popup.DecimalPoint, 0);
    // Given 360 and 0 in reversed order, the slider spans 0 to 360, and 400 ends at the top, 360.
    popup.SetSlider(360, 0, 400);
    EXPECT_EQ(popup.Slider->minimum(), 0);
    EXPECT_EQ(popup.Slider->maximum(), 360);
    EXPECT_EQ(popup.Slider->value(), 360);
    popup.Unload();
    EXPECT_FALSE(frmCtrlSliderEdit::IsLoaded());
}

TEST_F(SliderPopup, OpeningWithoutAGridReportsTheErrorAndGoesOn) {
    frmCtrlSliderEdit &popup = frmCtrlSliderEdit::Instance(host.get());
    // The range 0 to 10 with value 7, shown and activated with no grid behind it.
    popup.SetSlider(0, 10, 7);
    popup.show();
    QEvent activate(QEvent::WindowActivate);
    QCoreApplication::sendEvent(&popup, &activate);
    ASSERT_FALSE(boxes.shown.isEmpty());
    // The activation shows this error box, and the text box is still filled with 7 afterwards.
    EXPECT_EQ(boxes.shown[0].text,
              QStringLiteral("ERROR 5B : Object variable or With block variable not set"));
    EXPECT_EQ(boxes.shown[0].style, MsgBox::OKOnly);
    EXPECT_EQ(popup.Text->text(), QStringLiteral("7"));
    popup.Unload();
}

} // namespace
