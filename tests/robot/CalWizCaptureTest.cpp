// Pages 1 and 2 of the calibration wizard: the ID checks through real focus moves and clicks, the
// provider calls of a preview tick and of a capture on the journal, the capture list with its running
// numbers and the Next rule, and the failures (silent in the preview, a box elsewhere).
#include "core/modLocale.h"
#include "platform/BmpPicture.h"
#include "robot/frmCalWiz.h"
#include "tests/support/FrameFixture.h"

#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>
#include <QTimer>

namespace {

const QString kFile = QStringLiteral("ipr/Img.");

class ChessboardCapture : public FrameFixture {
protected:
    // A local frame and the wizard opened on it, its preview timer held so each tick is the test's.
    frmCalWiz *openWizard() {
        frame = load(true);
        w = &frmCalWiz::Instance(frame);
        w->timRefresh->stop();
        return w;
    }
    // Page 2 of the camera course, entered forward from page 1.
    void toCapturePage() {
        w->optCourse_Click(0);
        w->cmdNext_Click();
        w->cmdNext_Click();
        ASSERT_EQ(w->currentPage(), 2);
    }
    void showActive() {
        w->show();
        w->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(w));
    }
    // Corner searches that answer at once: found (or not) with no corners, for tests of the list.
    void cannedBoard(bool found) {
        world->localVexa().setCannedResult(
            QStringLiteral("FindChessboardCorners"),
            Variant(VariantArray::fromList(
                VT_VARIANT, {Variant(qint32(found ? 1 : 0)), Variant(VariantArray(VT_VARIANT, 0))})));
    }
    void addCaptures(int n) {
        for (int i = 0; i < n; ++i)
            w->cmdAddImage_Click();
    }
    void chooseBase(int index) {
        w->cmbTopID->setCurrentIndex(index);
        w->cmbTopID_Click();
    }
    void select(int row) {
        w->lstCALView->setCurrentRow(row);
        w->lstCALView->item(row)->setSelected(true);
    }
    static QStringList entries(const QListWidget *list) {
        QStringList out;
        for (int i = 0; i < list->count(); ++i)
            out.append(list->item(i)->text());
        return out;
    }
    static QStringList entries(const QComboBox *combo) {
        QStringList out;
        for (int i = 0; i < combo->count(); ++i)
            out.append(combo->itemText(i));
        return out;
    }
    QStringList keys() const {
        QStringList out;
        for (const auto &[key, bytes] : w->m_colImages)
            out.append(key);
        return out;
    }
    QByteArray tempBmp() const {
        QFile f(file(QStringLiteral("Temp.bmp")));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // The journal's entry of a command executed on the wizard's file.
    const ozarsim::JournalEntry *executed(const QString &command) const {
        for (const ozarsim::JournalEntry &e : world->journal()) {
            if (e.object == QLatin1String("ipr/Img") && e.member == QLatin1String("Execute") &&
                e.args.value(0).vt() == VT_BSTR && e.args[0].rawString() == command)
                return &e;
        }
        return nullptr;
    }
    static QList<int> elementTypes(const Variant &array) {
        QList<int> out;
        for (const Variant &v : array.array().toList())
            out.append(v.vt());
        return out;
    }
    bool previewShown() const { return !w->picCamera->pixmap().isNull(); }
    static QString text(qint32 id) { return ResStr(Variant(id)); }

    frmMDI *frame = nullptr;
    frmCalWiz *w = nullptr;
};

// --- Layout and design values ---------------------------------------------------------------------------

TEST_F(ChessboardCapture, PagesOpenWithTheirDesignValuesAndSizes) {
    openWizard();
    EXPECT_EQ(w->txtCameraID->text(), QStringLiteral("1"));
    EXPECT_EQ(w->txtSaveID->text(), QStringLiteral("101"));
    EXPECT_EQ(w->txtSaveID->toolTip(), text(8034));
    EXPECT_EQ(w->txtCALCamW->text(), QStringLiteral("14"));
    EXPECT_EQ(w->txtCALCamH->text(), QStringLiteral("11"));
    EXPECT_EQ(w->txtCALCamSize->text(), QStringLiteral("10"));
    EXPECT_EQ(w->txtCALCamFlag->text(), QStringLiteral("1"));
    EXPECT_EQ(w->fraCalCamera->title(), text(8033));
    for (QLineEdit *box : {w->txtSaveID, w->txtCALCamW, w->txtCALCamH, w->txtCALCamSize, w->txtCALCamFlag})
        EXPECT_EQ(box->parentWidget(), w->fraCalCamera) << box->objectName().toStdString();
    EXPECT_EQ(w->txtCurImgID->text(), QStringLiteral("1"));
    EXPECT_EQ(w->cmdChangeCurImgID->text(), text(8027));
    EXPECT_EQ(w->cmdAddImage->text(), text(8025));
    EXPECT_EQ(w->cmdDeleteImage->text(), text(8026));
    EXPECT_EQ(w->picCamera->size(), QSize(323, 243));
    EXPECT_EQ(w->imgCALView->size(), QSize(107, 80));
    EXPECT_TRUE(w->imgCALView->hasScaledContents());
    EXPECT_NE(w->imgCALView->frameShape(), QFrame::NoFrame);
    EXPECT_FALSE(w->cmbTopID->isEditable());
    EXPECT_EQ(w->cmbTopID->currentIndex(), -1);
    EXPECT_EQ(w->timRefresh->interval(), 50);

    // Every control of both pages lies in the band between the heading and the button row, and each
    // label's text fits its width.
    const QRect band(8, 45, 480, 350);
    for (QWidget *page : {w->picSheet[1], w->picSheet[2]}) {
        for (QWidget *c : page->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly)) {
            // The heading and the button row are the frame's.
            if (c == w->lblCal[1] || c == w->lblCal[2] || c->geometry().top() > 395)
                continue;
            EXPECT_TRUE(band.contains(c->geometry())) << c->objectName().toStdString();
        }
        for (QLabel *l : page->findChildren<QLabel *>()) {
            if (l->pixmap().isNull() && !l->text().isEmpty() && l != w->lblCal[1] && l != w->lblCal[2]) {
                EXPECT_LE(l->fontMetrics().horizontalAdvance(l->text()), l->width())
                    << l->text().toStdString();
            }
        }
    }
}

// --- The ID checks ------------------------------------------------------------------------------------

// Camera ID: numeric and from 1 to 10. A failing text keeps the focus with its whole text selected and
// a click on Next does nothing; a passing one lets Next enter page 2 on that ID.
TEST_F(ChessboardCapture, CameraIdOutsideOneToTenKeepsTheFocusAndNextDoesNothing) {
    struct Case {
        const char *text;
        bool passes;
    };
    const Case cases[] = {{"0", false}, {"11", false}, {"word", false}, {"10", true}, {"1.5", true}};
    openWizard();
    showActive();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        const QString t = QString::fromLatin1(c.text);
        if (w->currentPage() == 0)
            w->cmdNext_Click();
        ASSERT_EQ(w->currentPage(), 1);
        w->txtCameraID->setFocus();
        w->txtCameraID->setText(t);
        w->txtCameraID->deselect();
        world->clearJournal();
        QTest::mouseClick(w->cmdNext[1], Qt::LeftButton);
        if (c.passes) {
            EXPECT_EQ(w->currentPage(), 2);
            EXPECT_EQ(journal(kFile).value(0), kFile + QStringLiteral("ID = \"%1\"").arg(t));
            EXPECT_EQ(w->txtCurImgID->text(), t);
            w->cmdBack_Click();
            continue;
        }
        EXPECT_EQ(w->currentPage(), 1);
        EXPECT_TRUE(w->txtCameraID->hasFocus());
        EXPECT_EQ(w->txtCameraID->selectedText(), t);
        // Tab and Enter do not leave the box either.
        for (Qt::Key key : {Qt::Key_Tab, Qt::Key_Return}) {
            w->txtCameraID->deselect();
            QTest::keyClick(w->txtCameraID, key);
            EXPECT_TRUE(w->txtCameraID->hasFocus());
            EXPECT_EQ(w->txtCameraID->selectedText(), t);
        }
        EXPECT_EQ(w->currentPage(), 1);
        EXPECT_EQ(journal(kFile), QStringList());
        EXPECT_FALSE(w->txtCameraID_Validate());
        w->txtCameraID->setText(QStringLiteral("1"));
    }
    EXPECT_TRUE(boxes.shown.isEmpty());
}

// Back and Cancel leave or ask whatever the box holds; Next stays blocked afterwards.
TEST_F(ChessboardCapture, BackAndCancelStillWorkWhileTheCameraIdFails) {
    openWizard();
    showActive();
    w->cmdNext_Click();
    w->txtCameraID->setFocus();
    w->txtCameraID->setText(QStringLiteral("0"));
    QTest::mouseClick(w->cmdBack[1], Qt::LeftButton);
    EXPECT_EQ(w->currentPage(), 0);

    w->cmdNext_Click();
    ASSERT_EQ(w->currentPage(), 1);
    w->txtCameraID->setFocus();
    boxes.answers = {MsgBox::No};
    QTest::mouseClick(w->cmdCancel[1], Qt::LeftButton);
    ASSERT_EQ(boxes.shown.size(), 1);
    EXPECT_EQ(boxes.shown[0].text, text(8053));
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->currentPage(), 1);
    QCoreApplication::processEvents();
    QTest::mouseClick(w->cmdNext[1], Qt::LeftButton);
    EXPECT_EQ(w->currentPage(), 1);
    EXPECT_TRUE(w->txtCameraID->hasFocus());
    EXPECT_EQ(w->txtCameraID->selectedText(), QStringLiteral("0"));

    // Corrected, the box lets Next through.
    w->txtCameraID->setText(QStringLiteral("2"));
    QTest::mouseClick(w->cmdNext[1], Qt::LeftButton);
    EXPECT_EQ(w->currentPage(), 2);
}

// Image ID: numeric only. A word keeps the focus and the Add or Change it was left for does nothing.
TEST_F(ChessboardCapture, ImageIdThatIsNoNumberBlocksTheClickThatLeftIt) {
    openWizard();
    toCapturePage();
    showActive();
    for (const char *t : {"abc", "", "1,5"}) {
        SCOPED_TRACE(t);
        w->txtCurImgID->setFocus();
        w->txtCurImgID->setText(QString::fromLatin1(t));
        world->clearJournal();
        QTest::mouseClick(w->cmdAddImage, Qt::LeftButton);
        QTest::mouseClick(w->cmdChangeCurImgID, Qt::LeftButton);
        EXPECT_TRUE(w->txtCurImgID->hasFocus());
        EXPECT_EQ(w->txtCurImgID->selectedText(), QString::fromLatin1(t));
        EXPECT_EQ(journal(kFile), QStringList());
        EXPECT_EQ(w->lstCALView->count(), 0);
    }
    // A negative number is numeric: Change puts the text itself.
    w->txtCurImgID->setText(QStringLiteral("-1"));
    world->clearJournal();
    QTest::mouseClick(w->cmdChangeCurImgID, Qt::LeftButton);
    EXPECT_EQ(journal(kFile), QStringList{kFile + QStringLiteral("ID = \"-1\"")});
    EXPECT_TRUE(boxes.shown.isEmpty());
}

// --- The preview ----------------------------------------------------------------------------------------

// Steps 2 to 6 exactly: two ID reads, the corner search on 32-bit integers, the drawing into -2 (a 16-bit
// -2), the reduction on -2 with 16-bit values, and the ID back; the picture is the 320 x 240 answer.
TEST_F(ChessboardCapture, APreviewTickMakesExactlyItsCallsAndShowsTheBoard) {
    openWizard();
    toCapturePage();
    world->clearJournal();
    w->timRefresh_Timer();
    const QStringList calls = journal(kFile);
    ASSERT_EQ(calls.size(), 7) << calls.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(calls[0], kFile + QStringLiteral("ID()"));
    EXPECT_EQ(calls[1], kFile + QStringLiteral("ID()"));
    EXPECT_EQ(calls[2], kFile + QStringLiteral("Execute(\"FindChessBoardCorners\", Array(14, 11, 1))"));
    EXPECT_TRUE(calls[3].startsWith(
        kFile + QStringLiteral("Execute(\"DrawChessBoardCorners\", Array(-2, 14, 11, 1, Array(Array(")))
        << calls[3].toStdString();
    EXPECT_EQ(calls[4], kFile + QStringLiteral("ID = -2"));
    EXPECT_EQ(calls[5], kFile + QStringLiteral("Execute(\"Resize\", Array(0, 320, 240))"));
    EXPECT_EQ(calls[6], kFile + QStringLiteral("ID = 1"));
    EXPECT_EQ(world->journal().size(), calls.size());

    const ozarsim::JournalEntry *find = executed(QStringLiteral("FindChessBoardCorners"));
    const ozarsim::JournalEntry *draw = executed(QStringLiteral("DrawChessBoardCorners"));
    const ozarsim::JournalEntry *resize = executed(QStringLiteral("Resize"));
    ASSERT_TRUE(find && draw && resize);
    EXPECT_EQ(elementTypes(find->args[1]), (QList<int>{VT_I4, VT_I4, VT_I4}));
    EXPECT_EQ(elementTypes(draw->args[1]).mid(0, 4), (QList<int>{VT_I2, VT_I4, VT_I4, VT_I4}));
    // The 14 x 11 inner corners of the camera's board are all found.
    EXPECT_EQ(draw->args[1].array().at(4).array().size(), 14 * 11);
    EXPECT_EQ(elementTypes(resize->args[1]), (QList<int>{VT_I2, VT_I2, VT_I2}));
    EXPECT_EQ(w->picCamera->pixmap().size(), QSize(320, 240));
    EXPECT_EQ(w->m_oImgFile->ID(), 1);
}

// An image above the slot count is an extended camera's: trigger and refresh come first, each without
// a parameter; a provider that lacks them still shows the preview.
TEST_F(ChessboardCapture, AnExtendedCameraImageIsTriggeredAndRefreshedFirst) {
    openWizard();
    toCapturePage();
    world->localVexa().setExtCamCount(Variant(VariantArray::fromList(VT_VARIANT, {Variant(qint32(2))})));
    const qint32 extended = frame->ImgMax() + 1;
    w->txtCurImgID->setText(QString::number(extended));
    w->cmdChangeCurImgID_Click();
    for (bool lacking : {false, true}) {
        SCOPED_TRACE(lacking ? "provider lacks them" : "provider has them");
        if (lacking) {
            for (const char *name : {"ExtExecSoftTrigger", "ExtRefreshImage"})
                world->injectFault({QStringLiteral("Execute"), QString::fromLatin1(name), 438,
                                    QStringLiteral("Object doesn't support this property or method"), true});
        }
        w->picCamera->clear();
        world->clearJournal();
        w->timRefresh_Timer();
        const QStringList calls = journal(kFile);
        ASSERT_GE(calls.size(), 5);
        EXPECT_EQ(calls.mid(0, 5),
                  (QStringList{kFile + QStringLiteral("ID()"),
                               kFile + QStringLiteral("Execute(\"ExtExecSoftTrigger\", Empty)"),
                               kFile + QStringLiteral("Execute(\"ExtRefreshImage\", Empty)"),
                               kFile + QStringLiteral("ID()"),
                               kFile + QStringLiteral("Execute(\"FindChessBoardCorners\", "
                                                      "Array(14, 11, 1))")}));
        EXPECT_EQ(calls.last(), kFile + QStringLiteral("ID = %1").arg(extended));
        EXPECT_TRUE(previewShown());
        EXPECT_TRUE(boxes.shown.isEmpty());
    }
}

// A width, height or flag that is no number blanks the preview without a word, and the ID read in step 3
// is put back; so does a failing provider call after the ID went to -2.
TEST_F(ChessboardCapture, APreviewFailureBlanksThePictureSilentlyAndPutsTheIdBack) {
    openWizard();
    toCapturePage();
    struct Case {
        QLineEdit *box;
        const char *text;
    };
    for (const Case &c :
         {Case{w->txtCALCamW, "abc"}, Case{w->txtCALCamH, "11x"}, Case{w->txtCALCamFlag, ""}}) {
        SCOPED_TRACE(c.box->objectName().toStdString());
        w->timRefresh_Timer();
        ASSERT_TRUE(previewShown());
        const QString kept = c.box->text();
        c.box->setText(QString::fromLatin1(c.text));
        world->clearJournal();
        w->timRefresh_Timer();
        EXPECT_FALSE(previewShown());
        EXPECT_EQ(journal(kFile), (QStringList{kFile + QStringLiteral("ID()"), kFile + QStringLiteral("ID()"),
                                               kFile + QStringLiteral("ID = 1")}));
        c.box->setText(kept);
    }

    w->timRefresh_Timer();
    ASSERT_TRUE(previewShown());
    world->injectFault(
        {QStringLiteral("Execute"), QStringLiteral("Resize"), 5, QStringLiteral("no memory"), false});
    world->clearJournal();
    w->timRefresh_Timer();
    EXPECT_FALSE(previewShown());
    const QStringList calls = journal(kFile);
    EXPECT_EQ(calls.mid(calls.size() - 3),
              (QStringList{kFile + QStringLiteral("ID = -2"),
                           kFile + QStringLiteral("Execute(\"Resize\", Array(0, 320, 240))"),
                           kFile + QStringLiteral("ID = 1")}));
    EXPECT_TRUE(boxes.shown.isEmpty());
    EXPECT_EQ(w->m_oImgFile->ID(), 1);
}

// --- Add ------------------------------------------------------------------------------------------------

// The image is read, copied to the Input ID, searched and drawn there with the small-b names and the box
// texts, then the ID goes back. The capture keeps the image as read; the thumbnail and "Temp.bmp" are the
// drawn image.
TEST_F(ChessboardCapture, AddCopiesToTheInputIdAndKeepsTheImageAsRead) {
    openWizard();
    toCapturePage();
    const QByteArray camera = world->localVexa().bmpOf(1);
    world->clearJournal();
    w->cmdAddImage_Click();
    const QStringList calls = journal(kFile);
    ASSERT_EQ(calls.size(), 7) << calls.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(calls[0], kFile + QStringLiteral("Value()"));
    EXPECT_EQ(calls[1], kFile + QStringLiteral("ID()"));
    EXPECT_EQ(calls[2], kFile + QStringLiteral("ID = 101"));
    EXPECT_EQ(calls[3], kFile + QStringLiteral("Value = Bytes(%1)").arg(camera.size()));
    EXPECT_EQ(calls[4],
              kFile + QStringLiteral("Execute(\"FindChessboardCorners\", Array(\"14\", \"11\", \"1\"))"));
    EXPECT_TRUE(calls[5].startsWith(
        kFile +
        QStringLiteral("Execute(\"DrawChessboardCorners\", Array(0, \"14\", \"11\", 1, Array(Array(")))
        << calls[5].toStdString();
    EXPECT_EQ(calls[6], kFile + QStringLiteral("ID = 1"));
    const ozarsim::JournalEntry *draw = executed(QStringLiteral("DrawChessboardCorners"));
    ASSERT_TRUE(draw);
    EXPECT_EQ(draw->args[1].array().at(0).vt(), VT_I2);

    EXPECT_EQ(entries(w->lstCALView), QStringList{QStringLiteral("1")});
    EXPECT_EQ(entries(w->cmbTopID), QStringList{QStringLiteral("1")});
    EXPECT_EQ(w->cmbTopID->currentIndex(), -1);
    ASSERT_EQ(w->m_colImages.size(), 1);
    EXPECT_EQ(w->m_colImages[0].second.array().bytes(), camera);
    EXPECT_EQ(world->localVexa().memory(101).image, world->localVexa().memory(1).image);
    // The thumbnail is the drawn image, written whole to "Temp.bmp".
    const QByteArray drawn = tempBmp();
    EXPECT_NE(drawn, camera);
    EXPECT_FALSE(LoadPictureFromMemory(drawn).isNull());
    EXPECT_EQ(w->imgCALView->pixmap().size(), LoadPictureFromMemory(drawn).size());
    EXPECT_TRUE(boxes.shown.isEmpty());

    // A list click shows the capture as it was taken, without the corners.
    select(0);
    EXPECT_EQ(tempBmp(), camera);
    EXPECT_TRUE(boxes.shown.isEmpty());
}

// No board: text 8054 (OK, no icon, the title), nothing added, yet the drawn image is shown and the Input
// ID holds the copy. A tick while the box is open works on the Input ID and leaves the file there.
TEST_F(ChessboardCapture, ABoardNotFoundShowsItsBoxAndTheTickInsideItWorksOnTheInputId) {
    openWizard();
    toCapturePage();
    QImage plain(640, 480, QImage::Format_Grayscale8);
    plain.fill(200);
    world->localVexa().setImage(1, plain);
    qint32 idDuringBox = 0;
    QStringList tickCalls;
    boxes.whileShown = [&] {
        world->clearJournal();
        w->timRefresh_Timer();
        tickCalls = journal(kFile);
        idDuringBox = w->m_oImgFile->ID();
    };
    w->cmdAddImage_Click();
    boxes.whileShown = nullptr;

    ASSERT_EQ(boxes.shown.size(), 1);
    EXPECT_EQ(boxes.shown[0].text, text(8054));
    EXPECT_EQ(boxes.shown[0].style, MsgBox::OKOnly);
    EXPECT_EQ(boxes.shown[0].title, g_strAppTitle);
    EXPECT_EQ(idDuringBox, 101);
    ASSERT_FALSE(tickCalls.isEmpty());
    EXPECT_EQ(tickCalls.last(), kFile + QStringLiteral("ID = 101"));
    EXPECT_EQ(w->m_oImgFile->ID(), 1);

    EXPECT_EQ(w->lstCALView->count(), 0);
    EXPECT_EQ(w->cmbTopID->count(), 0);
    EXPECT_TRUE(w->m_colImages.isEmpty());
    EXPECT_EQ(w->m_lImgCount, 0);
    EXPECT_FALSE(w->imgCALView->pixmap().isNull());
    EXPECT_FALSE(tempBmp().isEmpty());
    EXPECT_EQ(world->localVexa().memory(101).image, plain);
}

// Five captures and a chosen base enable Next; four do not, nor five without a base; deleting one of
// five disables it again. Running numbers are never reused, and the base needs choosing by the user.
TEST_F(ChessboardCapture, NextNeedsFiveCapturesAndABaseAndNumbersAreNeverReused) {
    openWizard();
    toCapturePage();
    cannedBoard(true);
    addCaptures(4);
    EXPECT_EQ(w->cmbTopID->currentIndex(), -1);
    chooseBase(1);
    EXPECT_FALSE(w->cmdNext[2]->isEnabled());
    addCaptures(1);
    EXPECT_EQ(w->cmbTopID->currentText(), QStringLiteral("2"));
    EXPECT_TRUE(w->cmdNext[2]->isEnabled());

    // Deleting an entry before the base keeps the base on its number.
    select(0);
    w->cmdDeleteImage_Click();
    EXPECT_FALSE(w->cmdNext[2]->isEnabled());
    EXPECT_EQ(entries(w->lstCALView), (QStringList{"2", "3", "4", "5"}));
    EXPECT_EQ(entries(w->cmbTopID), entries(w->lstCALView));
    EXPECT_EQ(keys(), entries(w->lstCALView));
    EXPECT_EQ(w->cmbTopID->currentText(), QStringLiteral("2"));
    EXPECT_TRUE(w->lstCALView->selectedItems().isEmpty());

    addCaptures(1);
    EXPECT_TRUE(w->cmdNext[2]->isEnabled());
    EXPECT_EQ(entries(w->lstCALView), (QStringList{"2", "3", "4", "5", "6"}));
    // Deleting the base leaves no base chosen.
    select(0);
    w->cmdDeleteImage_Click();
    EXPECT_EQ(w->cmbTopID->currentIndex(), -1);
    addCaptures(1);
    EXPECT_EQ(entries(w->cmbTopID), (QStringList{"3", "4", "5", "6", "7"}));
    EXPECT_EQ(w->cmbTopID->currentIndex(), -1);
    EXPECT_FALSE(w->cmdNext[2]->isEnabled());
    chooseBase(4);
    EXPECT_TRUE(w->cmdNext[2]->isEnabled());
    EXPECT_TRUE(boxes.shown.isEmpty());
}

TEST_F(ChessboardCapture, CaptureNumbersAfterADeletionSkipTheDeletedOne) {
    openWizard();
    toCapturePage();
    cannedBoard(true);
    addCaptures(3);
    select(1);
    w->cmdDeleteImage_Click();
    addCaptures(1);
    EXPECT_EQ(entries(w->lstCALView), (QStringList{"1", "3", "4"}));
    EXPECT_EQ(entries(w->cmbTopID), (QStringList{"1", "3", "4"}));
    EXPECT_EQ(keys(), (QStringList{"1", "3", "4"}));
    EXPECT_EQ(w->m_lImgCount, 4);
}

// With nothing selected Delete only puts the Next state right.
TEST_F(ChessboardCapture, DeleteWithNoSelectionChangesOnlyTheNextState) {
    openWizard();
    toCapturePage();
    cannedBoard(true);
    addCaptures(5);
    chooseBase(0);
    ASSERT_TRUE(w->cmdNext[2]->isEnabled());
    w->cmdNext[2]->setEnabled(false);
    world->clearJournal();
    w->cmdDeleteImage_Click();
    EXPECT_TRUE(w->cmdNext[2]->isEnabled());
    EXPECT_EQ(entries(w->lstCALView), (QStringList{"1", "2", "3", "4", "5"}));
    EXPECT_EQ(keys(), entries(w->lstCALView));
    EXPECT_EQ(world->journal().size(), 0);
    EXPECT_TRUE(boxes.shown.isEmpty());
}

// An Input ID that is no 32-bit number fails Add before the copy: the box, the ID back, nothing added.
TEST_F(ChessboardCapture, AnInputIdThatIsNoNumberFailsAddAndPutsTheIdBack) {
    struct Case {
        const char *text;
        const char *box;
    };
    const Case cases[] = {{"abc", "ERROR 0xD : Type mismatch"}, {"4294967296", "ERROR 0x6 : Overflow"}};
    openWizard();
    toCapturePage();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        boxes.shown.clear();
        w->txtSaveID->setText(QString::fromLatin1(c.text));
        world->clearJournal();
        w->cmdAddImage_Click();
        EXPECT_EQ(journal(kFile),
                  (QStringList{kFile + QStringLiteral("Value()"), kFile + QStringLiteral("ID()"),
                               kFile + QStringLiteral("ID = 1")}));
        ASSERT_EQ(boxes.shown.size(), 1);
        EXPECT_EQ(boxes.shown[0].text, QString::fromLatin1(c.box));
        EXPECT_EQ(boxes.shown[0].style, MsgBox::OKOnly);
        EXPECT_EQ(boxes.shown[0].title, g_strAppTitle);
        EXPECT_EQ(w->lstCALView->count(), 0);
    }
    // The provider's refusal of a width that is no number is the same box; its drawing never runs.
    w->txtSaveID->setText(QStringLiteral("101"));
    w->txtCALCamW->setText(QStringLiteral("wide"));
    boxes.shown.clear();
    world->clearJournal();
    w->cmdAddImage_Click();
    ASSERT_EQ(boxes.shown.size(), 1);
    EXPECT_TRUE(boxes.shown[0].text.startsWith(QStringLiteral("ERROR 0x")))
        << boxes.shown[0].text.toStdString();
    EXPECT_EQ(executed(QStringLiteral("DrawChessboardCorners")), nullptr);
    EXPECT_EQ(journal(kFile).last(), kFile + QStringLiteral("ID = 1"));
    EXPECT_EQ(w->lstCALView->count(), 0);
}

// "Temp.bmp" that cannot be written: Add's box, but the capture stays and counts for Next.
TEST_F(ChessboardCapture, AnUnwritableTempFileShowsTheBoxAndTheCaptureStays) {
    openWizard();
    toCapturePage();
    cannedBoard(true);
    addCaptures(4);
    chooseBase(0);
    // A folder where the file should be: neither a new file nor the file itself can be written.
    ASSERT_TRUE(QFile::remove(file(QStringLiteral("Temp.bmp"))));
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("Temp.bmp")));
    world->clearJournal();
    w->cmdAddImage_Click();
    ASSERT_EQ(boxes.shown.size(), 1);
    EXPECT_EQ(boxes.shown[0].text, QStringLiteral("ERROR 0x4B : Path/File access error"));
    EXPECT_EQ(entries(w->lstCALView), (QStringList{"1", "2", "3", "4", "5"}));
    EXPECT_TRUE(w->cmdNext[2]->isEnabled());
    EXPECT_EQ(journal(kFile).last(), kFile + QStringLiteral("ID = 1"));
    EXPECT_EQ(w->m_oImgFile->ID(), 1);

    // A list click on a capture reports the same failure the same way.
    boxes.shown.clear();
    select(2);
    ASSERT_EQ(boxes.shown.size(), 1);
    EXPECT_EQ(boxes.shown[0].text, QStringLiteral("ERROR 0x4B : Path/File access error"));
}

// Change puts the Image ID text itself; a memory the provider refuses is the box, the ID unchanged.
TEST_F(ChessboardCapture, ChangeSetsTheIdFromTheTextOrShowsTheRefusal) {
    openWizard();
    toCapturePage();
    w->txtCurImgID->setText(QStringLiteral("7"));
    world->clearJournal();
    w->cmdChangeCurImgID_Click();
    EXPECT_EQ(journal(kFile), QStringList{kFile + QStringLiteral("ID = \"7\"")});
    EXPECT_EQ(w->m_oImgFile->ID(), 7);

    w->txtCurImgID->setText(QStringLiteral("99999"));
    w->cmdChangeCurImgID_Click();
    ASSERT_EQ(boxes.shown.size(), 1);
    EXPECT_TRUE(boxes.shown[0].text.startsWith(QStringLiteral("ERROR 0x")))
        << boxes.shown[0].text.toStdString();
    EXPECT_EQ(boxes.shown[0].style, MsgBox::OKOnly);
    EXPECT_EQ(w->m_oImgFile->ID(), 7);
}

// Entering page 2 from page 1 starts it afresh on the Camera ID; returning from page 3 keeps it.
TEST_F(ChessboardCapture, EnteringThePageForwardStartsItAfreshOnTheCameraId) {
    openWizard();
    w->optCourse_Click(2);
    w->cmdNext_Click();
    w->cmdNext_Click();
    ASSERT_EQ(w->currentPage(), 2);
    cannedBoard(true);
    addCaptures(5);
    chooseBase(0);
    w->cmdNext_Click();
    ASSERT_EQ(w->currentPage(), 3);
    w->cmdBack_Click();
    ASSERT_EQ(w->currentPage(), 2);
    EXPECT_EQ(w->lstCALView->count(), 5);
    EXPECT_TRUE(w->cmdNext[2]->isEnabled());

    w->cmdBack_Click();
    w->txtCameraID->setText(QStringLiteral("2"));
    world->clearJournal();
    w->cmdNext_Click();
    ASSERT_EQ(w->currentPage(), 2);
    EXPECT_EQ(journal(kFile), QStringList{kFile + QStringLiteral("ID = \"2\"")});
    EXPECT_EQ(w->txtCurImgID->text(), QStringLiteral("2"));
    EXPECT_EQ(w->lstCALView->count(), 0);
    EXPECT_EQ(w->cmbTopID->count(), 0);
    EXPECT_TRUE(w->m_colImages.isEmpty());
    EXPECT_TRUE(w->imgCALView->pixmap().isNull());
    EXPECT_FALSE(w->cmdNext[2]->isEnabled());
    cannedBoard(true);
    addCaptures(1);
    EXPECT_EQ(entries(w->lstCALView), QStringList{"1"});
}

} // namespace
