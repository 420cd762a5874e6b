// The result overlay and the main-screen link of an image window: the shape table and its arithmetic
// without widgets; then, on the engine's journal, the draw call of every drawable command, the file's
// ID and region put back after every call and every failure, and the routing of the main-screen view
// by the "*" box, the result-drawing box, the result grid and the window's closing.
#include "core/FrameLink.h"
#include "core/modSettings.h"
#include "imagewin/PictureBox.h"
#include "imagewin/ResultOverlay.h"
#include "imagewin/frmImage.h"
#include "tests/imagewin/ImageWindowFixture.h"
#include "tools/frmScreen.h"

#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>

#include <cmath>
#include <limits>

namespace {

using namespace imagewin_test;

constexpr qint64 kCurrencyMax = std::numeric_limits<qint64>::max();
constexpr qint64 kCurrencyMin = std::numeric_limits<qint64>::min();

// Element values and types, as failure messages show them.
QStringList typed(const Variant &array) {
    QStringList out;
    if (!array.isArray())
        return {describe(array)};
    for (const Variant &e : array.array().toList())
        out.append(describe(e));
    return out;
}
QStringList typed(const QList<Variant> &values) {
    return typed(arrayOf(values));
}

// --- The shape table, without widgets -------------------------------------------------------------------

// A shifted coordinate takes the type that "+" gives it: a whole-number result stays whole, a Single
// with a Long becomes a Double, and an Integer that overflows moves to a Long.
TEST(ResultOverlay, ShiftedValuesTakeTheTypeOfTheirSum) {
    const struct {
        Variant a, b, sum;
    } cases[] = {
        {i4(10), i4(40), i4(50)},
        {i2(10), i2(40), i2(50)},
        {i2(32000), i2(1000), i4(33000)},
        {Variant(quint8(200)), Variant(quint8(50)), Variant(quint8(250))},
        {Variant(quint8(200)), Variant(quint8(100)), i2(300)},
        {Variant(quint8(1)), i2(2), i2(3)},
        {i2(5), i4(40), i4(45)},
        {i4(2147483647), i4(1), r8(2147483648.0)},
        {r4(12.5f), i2(40), r4(52.5f)},
        {r4(12.5f), i4(40), r8(52.5)},
        {r8(0.25), i2(40), r8(40.25)},
        {Variant(QStringLiteral("10")), i4(40), r8(50)},
        {Variant(true), Variant(true), i2(-2)},
        // A Single or a Date past its range moves to a Double; a Currency at the end of its range stays.
        {r4(3e38f), r4(3e38f), r8(double(3e38f) * 2)},
        {r4(-3e38f), r8(-1e38), r8(double(-3e38f) - 1e38)},
        {Variant::fromDate(100), i2(1), Variant::fromDate(101)},
        {Variant::fromDate(2958465.5), i2(1), r8(2958466.5)},
        {Variant::fromDate(-657434), i2(-1), r8(-657435)},
        {Variant::fromCurrency(kCurrencyMax - 10000), i2(1), Variant::fromCurrency(kCurrencyMax)},
        {Variant::fromCurrency(kCurrencyMin), Variant::fromCurrency(kCurrencyMax), Variant::fromCurrency(-1)},
    };
    for (const auto &c : cases)
        EXPECT_EQ(typed(AddAutomationValues(c.a, c.b)), typed(c.sum))
            << typed(c.a).join(' ').toStdString() << " + " << typed(c.b).join(' ').toStdString();
    EXPECT_THROW(AddAutomationValues(Variant::null(), i4(1)), AutomationError);
    EXPECT_THROW(AddAutomationValues(Variant(QStringLiteral("ten")), i4(1)), AutomationError);
    EXPECT_THROW(AddAutomationValues(longs({1}), i4(1)), AutomationError);
}

// A Currency sum past the Currency range is overflow (6), whichever side it leaves.
TEST(ResultOverlay, ACurrencySumPastItsRangeIsOverflow) {
    const struct {
        Variant a, b;
    } cases[] = {
        {Variant::fromCurrency(kCurrencyMax), i2(1)},
        {i4(40), Variant::fromCurrency(kCurrencyMax)},
        {Variant::fromCurrency(kCurrencyMin), Variant::fromCurrency(-1)},
        {Variant::fromCurrency(kCurrencyMin), r8(-0.0001)},
        {Variant::fromCurrency(kCurrencyMax), Variant::fromCurrency(kCurrencyMax)},
    };
    for (const auto &c : cases) {
        try {
            AddAutomationValues(c.a, c.b);
            ADD_FAILURE() << typed(c.a).join(' ').toStdString() << " + "
                          << typed(c.b).join(' ').toStdString();
        } catch (const AutomationError &e) {
            EXPECT_EQ(e.number(), ErrNo::Overflow) << e.what();
        }
    }
}

// No region counts as (0, 0); a negative coordinate as a 16-bit 0; the others stay as they are.
TEST(ResultOverlay, TheRegionOriginCountsNegativeCoordinatesAsZero) {
    const struct {
        Variant region;
        Variant x, y;
    } cases[] = {
        {Variant(), i2(0), i2(0)},
        {longs({40, 30, 100, 80}), i4(40), i4(30)},
        {longs({-5, 30, 100, 80}), i2(0), i4(30)},
        {longs({40, -1, 100, 80}), i4(40), i2(0)},
        {arrayOf({r8(-0.5), r8(2.5), i4(1), i4(1)}), i2(0), r8(2.5)},
    };
    for (const auto &c : cases) {
        const auto [x, y] = OverlayOrigin(c.region);
        EXPECT_EQ(typed({x, y}), typed({c.x, c.y})) << typed(c.region).join(' ').toStdString();
    }
    EXPECT_THROW(OverlayOrigin(i4(5)), AutomationError);
    EXPECT_THROW(OverlayOrigin(longs({5})), AutomationError);
}

// A missing value, a short or absent Tag and a code outside the table raise, so nothing is drawn.
TEST(ResultOverlay, MissingValuesDrawNothing) {
    const auto origin = OverlayOrigin(Variant());
    EXPECT_THROW(OverlayDrawCall(107, {i4(1), Variant(), i4(3), i4(4)}, origin, 1), AutomationError);
    EXPECT_THROW(OverlayDrawCall(1205, {i4(1), i4(2), Variant::null()}, origin, 1), AutomationError);
    EXPECT_THROW(OverlayDrawCall(107, {i4(1), i4(2), i4(3)}, origin, 1), AutomationError);
    EXPECT_THROW(OverlayDrawCall(100, {i4(1), i4(2), i4(3), i4(4)}, origin, 1), AutomationError);
    EXPECT_THROW(OverlayValuesFromTag(longs({0, 0, 10}), 4), AutomationError);
    EXPECT_THROW(OverlayValuesFromTag(Variant(), 2), AutomationError);
    EXPECT_EQ(typed(OverlayValuesFromTag(arrayOf({i4(1), r8(2), i2(3)}), 2)), typed({i4(1), r8(2)}));
}

// The readiness test of each code: the first value, a chosen row, or none.
TEST(ResultOverlay, ReadinessFollowsWhereTheValuesComeFrom) {
    for (qint32 code : {603, 605, 704})
        EXPECT_EQ(OverlayReadinessOf(code), OverlayReadiness::FirstValueSet) << code;
    for (qint32 code : {705, 706, 900, 901, 903, 904, 1007, 1009, 1200, 1204, 1205}) {
        EXPECT_EQ(OverlayReadinessOf(code), OverlayReadiness::RowChosen) << code;
        ASSERT_NE(FindOverlayShape(code), nullptr) << code;
        EXPECT_TRUE(FindOverlayShape(code)->fromChosenRow) << code;
    }
    for (qint32 code : {101, 107, 100, 500, 0})
        EXPECT_EQ(OverlayReadinessOf(code), OverlayReadiness::Always) << code;
    EXPECT_EQ(FindOverlayShape(100), nullptr);
}

// --- The window ------------------------------------------------------------------------------------------

constexpr qint32 kId = 150;

// A colour picture with no pure red in it, so a drawn shape stands out.
QImage colourImage(int width = 320, int height = 240) {
    QImage image(width, height, QImage::Format_RGB888);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixelColor(x, y, QColor(x % 200, y % 200, 128));
    return image;
}
QImage greyImage() {
    return colourImage().convertToFormat(QImage::Format_Grayscale8);
}

// Stands between the windows and the frame: records the routing of the main screen and can make the
// release fail.
class RoutingSpy : public FrameLink {
public:
    explicit RoutingSpy(frmMDI *frame) : m_frame(frame), m_real(frame) { SetFrameLink(this); }
    ~RoutingSpy() override { SetFrameLink(m_frame); }
    RoutingSpy(const RoutingSpy &) = delete;
    RoutingSpy &operator=(const RoutingSpy &) = delete;

    qint32 ImgMax() const override { return m_real->ImgMax(); }
    qint32 ImgDbMax() const override { return m_real->ImgDbMax(); }
    void SetHelpString(qint32 lImageID, const QString &strHelp) override {
        m_real->SetHelpString(lImageID, strHelp);
    }
    void SetMainScreen(qint32 lImageID, qint32 lDisplayID) override {
        calls.append({lImageID, lDisplayID});
        if (failRelease && lImageID == 0)
            throw AutomationError(70, QStringLiteral("the view holds on"));
        m_real->SetMainScreen(lImageID, lDisplayID);
    }
    void ShowMainScreen() override { m_real->ShowMainScreen(); }
    void RaiseMainScreen() override {
        ++raised;
        m_real->RaiseMainScreen();
    }
    QList<QAction *> RotationMenuItems() const override { return m_real->RotationMenuItems(); }
    QList<QAction *> GridMenuItems() const override { return m_real->GridMenuItems(); }
    void AddChildWindow(QWidget *child, Qt::WindowFlags flags) override {
        m_real->AddChildWindow(child, flags);
    }
    void ShowChildWindow(QWidget *child) override { m_real->ShowChildWindow(child); }
    void UpdateRobotValueButtons() override { m_real->UpdateRobotValueButtons(); }
    void DisplayConnectedStbr() override { m_real->DisplayConnectedStbr(); }

    QList<std::pair<qint32, qint32>> calls;
    int raised = 0;
    bool failRelease = false;

private:
    frmMDI *m_frame;
    FrameLink *m_real;
};

class Overlay : public ImageWindow {
protected:
    void SetUp() override {
        ImageWindow::SetUp();
        // As the settings file's default gives it.
        g_Settings.Thick = 1;
    }
    // A window on a colour memory image, on a command.
    frmImage *openOn(qint32 code, const QImage &image = colourImage(), qint32 id = kId) {
        if (!frame)
            frame = loadLocal();
        world->localVexa().setImage(id, image);
        frmImage *w = open(frame, id);
        if (w) {
            // Only the tests drive the ticks.
            w->timRefresh->stop();
            w->chooseCommand(code);
            EXPECT_EQ(w->m_lCmdCode, code);
        }
        return w;
    }
    // Executes the window's command under a region of interest, answering `result` (Empty: the
    // command's own answer).
    void runUnder(frmImage *w, const Variant &region, const Variant &result = Variant()) {
        if (region.isEmpty())
            w->m_ImageFile->Execute(QStringLiteral("ResetROI"));
        else
            w->m_ImageFile->Execute(QStringLiteral("SetROI"), region);
        const QString name = w->cmbExeCmd[size_t(w->selectedTab())]->currentText();
        if (!result.isEmpty())
            world->localVexa().setCannedResult(name, result);
        w->cmdExec->click();
        world->clearJournal();
    }
    // The calls made on the window's file, as the journal writes them.
    QStringList fileCalls(qint32 id = kId) const { return journal(QStringLiteral("ipr/img_%1.").arg(id)); }
    // The draw commands sent through the window's file.
    QList<ozarsim::JournalEntry> drawCalls() const {
        static const QStringList draw{"Rectangle", "Ellipse", "Cross", "Circle", "Line"};
        QList<ozarsim::JournalEntry> out;
        for (const auto &e : world->journal()) {
            if (e.object == QStringLiteral("ipr/img_%1").arg(kId) && e.member == QLatin1String("Execute") &&
                draw.contains(e.args.value(0).toBstr()))
                out.append(e);
        }
        return out;
    }
    // The file's memory and region after a call, read past the journal.
    void expectRestored(frmImage *w, const Variant &region, const QString &what) {
        world->clearFaults();
        EXPECT_EQ(w->m_ImageFile->ID(), kId) << what.toStdString();
        EXPECT_EQ(typed(w->m_ImageFile->Execute(QStringLiteral("GetROI"))), typed(region))
            << what.toStdString();
    }
};

const Variant kRegion = longs({40, 30, 100, 80});

// Every drawable command: the draw call and its array, element values and types, with the file's ID
// and region put back. The region's origin (40, 30) moves the first point of all but GetROI.
TEST_F(Overlay, EveryDrawableCommandSendsItsShapeAndPutsTheFileBack) {
    g_Settings.Thick = 3;
    const QList<Variant> red{i2(255), i2(0), i2(0), i4(3), i2(0)};
    const struct {
        qint32 code;
        Variant result; // Empty: the command's own answer
        QString command;
        QList<Variant> shape; // after -2, before the colour
    } cases[] = {
        {101, Variant(), "Rectangle", {i4(40), i4(30), i4(140), i4(110)}},
        {107, longs({10, 5, 20, 15}), "Rectangle", {i4(50), i4(35), i4(70), i4(50)}},
        {603, arrayOf({i2(1), i2(2), i2(3), i2(4)}), "Rectangle", {i4(41), i4(32), i4(44), i4(36)}},
        {605,
         arrayOf({i4(100), i4(80), i4(41), i4(20), r8(30)}),
         "Ellipse",
         {i4(140), i4(110), r8(20.5), r8(10), r8(30), i2(0), i2(360)}},
        {704,
         arrayOf({r8(10.5), r8(20), r8(7), r8(3), i4(90)}),
         "Ellipse",
         {r8(50.5), r8(50), r8(3.5), r8(1.5), i4(90), i2(0), i2(360)}},
        {705,
         arrayOf({longs({12, 7, 45, 99}), longs({1, 1, 1, 1})}),
         "Cross",
         {i4(52), i4(37), i2(10), i2(20), i4(45)}},
        {706,
         arrayOf({arrayOf({i4(12), i4(7), r8(22.5), r8(0.1)})}),
         "Cross",
         {i4(52), i4(37), i2(10), i2(20), r8(22.5)}},
        {901,
         arrayOf({arrayOf({i4(2), i4(3), r8(180), r8(0.9)})}),
         "Cross",
         {i4(42), i4(33), i2(10), i2(20), r8(180)}},
        {903,
         arrayOf({arrayOf({i4(2), i4(3), i4(0), r8(0.9)})}),
         "Cross",
         {i4(42), i4(33), i2(10), i2(20), i4(0)}},
        {1007,
         arrayOf({arrayOf({r8(2), r8(3), r8(15), r8(1), r8(1)})}),
         "Cross",
         {r8(42), r8(33), i2(10), i2(20), r8(15)}},
        {1009,
         arrayOf({arrayOf({i4(20), i4(30), r8(270), r8(1), r8(1)})}),
         "Cross",
         {i4(60), i4(60), i2(10), i2(20), r8(270)}},
        {900, arrayOf({arrayOf({i4(12), i4(7), r8(0.5)})}), "Circle", {i4(52), i4(37), i2(1)}},
        {1200, arrayOf({arrayOf({r4(12.5f), r4(7)})}), "Circle", {r8(52.5), r8(37), i2(1)}},
        {904, arrayOf({longs({12, 7, 20, 10})}), "Rectangle", {i4(52), i4(37), i4(72), i4(47)}},
        {1204,
         arrayOf({longs({0, 0, 10, 10}), longs({5, 5, 6, 6})}),
         "Line",
         {i4(40), i4(30), i4(50), i4(40)}},
        {1205, arrayOf({arrayOf({i4(12), i4(7), r8(5.5)})}), "Circle", {i4(52), i4(37), r8(5.5)}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.code);
        frmImage *w = openOn(c.code);
        ASSERT_NE(w, nullptr);
        ASSERT_TRUE(w->chkDrawResult->isChecked());
        runUnder(w, kRegion, c.result);
        ASSERT_TRUE(w->CanDrawResult());
        const Variant bytes = w->DrawResultOverlay();
        EXPECT_EQ(bytes.vt(), VT_ARRAY | VT_UI1);
        const auto calls = drawCalls();
        ASSERT_EQ(calls.size(), 1);
        EXPECT_EQ(calls[0].args.value(0).toBstr(), c.command);
        EXPECT_EQ(typed(calls[0].args.value(1)), typed(QList<Variant>{i2(-2)} + c.shape + red));
        // A colour image is drawn from as it is, and -1 is left alone while "*" is cleared.
        EXPECT_TRUE(journal(QStringLiteral("ipr/img_150.Execute(\"Merge\"")).isEmpty());
        EXPECT_TRUE(journal(QStringLiteral("ipr/img_150.Execute(\"Copy\"")).isEmpty());
        expectRestored(w, kRegion, QStringLiteral("after drawing"));
        Forms::Unload(w, vbFormCode);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// The whole conversation of one drawing, in order: the region goes for the drawing and comes back
// after the ID; the picture is read from -2.
TEST_F(Overlay, TheRegionIsLiftedForTheDrawingAndSetAgainAfterTheId) {
    frmImage *w = openOn(107);
    ASSERT_NE(w, nullptr);
    runUnder(w, kRegion, longs({10, 5, 20, 15}));
    const Variant bytes = w->DrawResultOverlay();
    EXPECT_EQ(fileCalls(),
              (QStringList{
                  "ipr/img_150.ID()",
                  "ipr/img_150.Execute(\"GetROI\", Empty)",
                  "ipr/img_150.Execute(\"ResetROI\", Empty)",
                  "ipr/img_150.Execute(\"IsColor\", Empty)",
                  "ipr/img_150.Execute(\"Rectangle\", Array(-2, 50, 35, 70, 50, 255, 0, 0, 1, 0))",
                  "ipr/img_150.ID = -2",
                  "ipr/img_150.Value()",
                  "ipr/img_150.ID = 150",
                  "ipr/img_150.Execute(\"SetROI\", Array(40, 30, 100, 80))",
              }));
    // The bytes are memory -2: the picture with the rectangle's corners in red, where the window's
    // own memory keeps its pixels.
    const QImage drawn = world->localVexa().memory(-2).image;
    EXPECT_EQ(bytes.array().bytes(), world->localVexa().bmpOf(-2));
    for (const QPoint p : {QPoint(50, 35), QPoint(70, 50), QPoint(60, 35), QPoint(50, 42)})
        EXPECT_EQ(drawn.pixelColor(p), QColor(Qt::red)) << p.x() << "," << p.y();
    EXPECT_NE(world->localVexa().memory(kId).image.pixelColor(50, 35), QColor(Qt::red));

    // Without a region there is none to lift or put back.
    runUnder(w, Variant(), longs({10, 5, 20, 15}));
    w->DrawResultOverlay();
    EXPECT_TRUE(journal(QStringLiteral("ipr/img_150.Execute(\"ResetROI\"")).isEmpty());
    EXPECT_TRUE(journal(QStringLiteral("ipr/img_150.Execute(\"SetROI\"")).isEmpty());
    ASSERT_EQ(drawCalls().size(), 1);
    EXPECT_EQ(ints(drawCalls()[0].args.value(1)), (QList<qint32>{-2, 10, 5, 30, 20, 255, 0, 0, 1, 0}));
}

// A region of execution with a negative x or y counts as 0 there; a missing region as (0, 0).
TEST_F(Overlay, ANegativeRegionCoordinateCountsAsZero) {
    const struct {
        Variant region;
        QList<Variant> corners;
    } cases[] = {
        {longs({-5, 30, 100, 80}), {i4(10), i4(35), i4(30), i4(50)}},
        {longs({40, -30, 100, 80}), {i4(50), i4(5), i4(70), i4(20)}},
        {Variant(), {i4(10), i4(5), i4(30), i4(20)}},
    };
    frmImage *w = openOn(107);
    ASSERT_NE(w, nullptr);
    runUnder(w, Variant(), longs({10, 5, 20, 15}));
    for (const auto &c : cases) {
        w->commands().Item(107)->ExecROI = c.region;
        world->clearJournal();
        w->DrawResultOverlay();
        ASSERT_EQ(drawCalls().size(), 1) << typed(c.region).join(' ').toStdString();
        EXPECT_EQ(typed(drawCalls()[0].args.value(1)).mid(1, 4), typed(c.corners))
            << typed(c.region).join(' ').toStdString();
    }
}

// A grey image is merged into a colour copy in -2 and drawn there in red; the window's memory stays
// grey, and the file's ID comes back.
TEST_F(Overlay, AGreyImageIsDrawnOnItsColourCopy) {
    frmImage *w = openOn(107, greyImage());
    ASSERT_NE(w, nullptr);
    runUnder(w, kRegion, longs({10, 5, 20, 15}));
    w->chkToMain->setChecked(true);
    const Variant bytes = w->DrawResultOverlay();
    EXPECT_EQ(fileCalls(),
              (QStringList{
                  "ipr/img_150.ID()",
                  "ipr/img_150.Execute(\"GetROI\", Empty)",
                  "ipr/img_150.Execute(\"ResetROI\", Empty)",
                  "ipr/img_150.Execute(\"IsColor\", Empty)",
                  "ipr/img_150.Execute(\"Merge\", Array(-2, 150, 150, 150))",
                  "ipr/img_150.ID = -2",
                  "ipr/img_150.Execute(\"Rectangle\", Array(-2, 50, 35, 70, 50, 255, 0, 0, 1, 0))",
                  "ipr/img_150.ID = -2",
                  "ipr/img_150.Execute(\"Copy\", -1)",
                  "ipr/img_150.Value()",
                  "ipr/img_150.ID = 150",
                  "ipr/img_150.Execute(\"SetROI\", Array(40, 30, 100, 80))",
              }));
    // The types: the work and main-screen memories as 16-bit constants, the image as the file gave it.
    for (const auto &e : world->journal()) {
        const QString command = e.member == QLatin1String("Execute") ? e.args.value(0).toBstr() : QString();
        if (command == QLatin1String("Merge")) {
            EXPECT_EQ(typed(e.args.value(1)), typed({i2(-2), i4(kId), i4(kId), i4(kId)}));
        } else if (command == QLatin1String("Copy")) {
            EXPECT_EQ(typed(e.args.value(1)), typed(i2(-1)));
        } else if (e.member == QLatin1String("ID") && e.put && e.args.value(0).toI4() == -2) {
            EXPECT_EQ(e.args.value(0).vt(), VT_I2);
        }
    }
    const QImage drawn = world->localVexa().memory(-2).image;
    EXPECT_EQ(drawn.format(), QImage::Format_RGB888);
    EXPECT_EQ(drawn.pixelColor(50, 35), QColor(Qt::red));
    const QColor grey = drawn.pixelColor(100, 100);
    EXPECT_TRUE(grey.red() == grey.green() && grey.green() == grey.blue()) << "a grey colour copy";
    EXPECT_EQ(world->localVexa().memory(kId).image.format(), QImage::Format_Grayscale8);
    EXPECT_EQ(bytes.array().bytes(), world->localVexa().bmpOf(-1)) << "the drawing is on the main screen";
    expectRestored(w, kRegion, QStringLiteral("after a grey drawing"));
}

// "*" ticked copies the drawing into -1; cleared, -1 is not touched.
TEST_F(Overlay, TheMainScreenMemoryIsTouchedOnlyWhileLinked) {
    frmImage *w = openOn(107);
    ASSERT_NE(w, nullptr);
    runUnder(w, kRegion, longs({10, 5, 20, 15}));
    world->localVexa().setImage(-1, greyImage());
    const double stamp = world->localVexa().memory(-1).stamp;
    w->DrawResultOverlay();
    EXPECT_EQ(world->localVexa().memory(-1).stamp, stamp);
    EXPECT_TRUE(journal(QStringLiteral("ipr/img_150.Execute(\"Copy\"")).isEmpty());

    w->chkToMain->setChecked(true);
    w->DrawResultOverlay();
    EXPECT_EQ(journal(QStringLiteral("ipr/img_150.Execute(\"Copy\"")),
              QStringList{"ipr/img_150.Execute(\"Copy\", -1)"});
    EXPECT_GT(world->localVexa().memory(-1).stamp, stamp);
    EXPECT_EQ(world->localVexa().memory(-1).image.pixelColor(50, 35), QColor(Qt::red));
}

// Results that cannot be drawn give the plain image: nothing is drawn, the file is put back, and
// nothing is reported.
TEST_F(Overlay, AResultWithoutItsValuesGivesThePlainImage) {
    const struct {
        const char *what;
        qint32 code;
        Variant result;
        std::function<void(frmImage *)> spoil;
        bool asksColour; // the readiness test lets the drawing start
    } cases[] = {
        {"GetROI before any result", 101, Variant(), [](frmImage *) {}, true},
        {"Trim with an empty row", 107, longs({10, 5, 20, 15}),
         [](frmImage *w) { w->upgResult->Items()->Item(Variant(qint32(2)))->setValue(Variant()); }, true},
        {"BoundingRect before any result", 603, Variant(), [](frmImage *) {}, false},
        {"a list on its header row", 901, arrayOf({longs({1, 2, 3, 4})}),
         [](frmImage *w) { w->upgResult->setRow(0); }, false},
        {"a chosen row with a short Tag", 1204, arrayOf({longs({1, 2, 3, 4})}),
         [](frmImage *w) {
             w->upgResult->Items()->Item(Variant(qint32(1)))->setTag(longs({1, 2}));
         },
         true},
        {"a chosen row without a Tag", 1205, arrayOf({longs({1, 2, 3})}),
         [](frmImage *w) { w->upgResult->Items()->Item(Variant(qint32(1)))->setTag(Variant()); }, true},
        {"a chosen row with a Null", 900, arrayOf({longs({1, 2, 3})}),
         [](frmImage *w) {
             w->upgResult->Items()
                 ->Item(Variant(qint32(1)))
                 ->setTag(arrayOf({i4(1), Variant::null(), i4(3)}));
         },
         true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        frmImage *w = openOn(c.code);
        ASSERT_NE(w, nullptr);
        if (c.result.isEmpty())
            w->m_ImageFile->Execute(QStringLiteral("SetROI"), kRegion);
        else
            runUnder(w, kRegion, c.result);
        c.spoil(w);
        const qsizetype lines = logLines(frame).size();
        world->clearJournal();
        EXPECT_TRUE(w->DrawResultOverlay().isEmpty());
        EXPECT_TRUE(drawCalls().isEmpty());
        EXPECT_EQ(journal(QStringLiteral("ipr/img_150.Execute(\"IsColor\"")).size(), c.asksColour ? 1 : 0);
        EXPECT_TRUE(journal(QStringLiteral("ipr/img_150.Value")).isEmpty());
        EXPECT_EQ(logLines(frame).size(), lines);
        expectRestored(w, kRegion, QString::fromLatin1(c.what));
        Forms::Unload(w, vbFormCode);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// A failure at any step of the drawing ends it with Empty and no word, and the file's ID and region
// are put back all the same (a refused SetROI can only leave the region off).
TEST_F(Overlay, AFailingStepStillPutsTheFileBack) {
    const struct {
        const char *member;
        const char *name;
        bool regionBack;
    } cases[] = {
        {"ID", "", true},
        {"Execute", "GetROI", true},
        {"Execute", "ResetROI", true},
        {"Execute", "IsColor", true},
        {"Execute", "Merge", true},
        {"ID=", "", true},
        {"Execute", "Rectangle", true},
        {"Execute", "Copy", true},
        {"Value", "", true},
        {"Execute", "SetROI", false},
    };
    frmImage *w = openOn(107, greyImage());
    ASSERT_NE(w, nullptr);
    w->chkToMain->setChecked(true);
    runUnder(w, kRegion, longs({10, 5, 20, 15}));
    const qsizetype lines = logLines(frame).size();
    for (const auto &c : cases) {
        const QString what = QStringLiteral("%1 %2").arg(QLatin1String(c.member), QLatin1String(c.name));
        world->injectFault({QLatin1String(c.member), QLatin1String(c.name), 5, QStringLiteral("refused")});
        EXPECT_TRUE(w->DrawResultOverlay().isEmpty()) << what.toStdString();
        expectRestored(w, c.regionBack ? kRegion : Variant(), what);
        if (!c.regionBack)
            w->m_ImageFile->Execute(QStringLiteral("SetROI"), kRegion);
    }
    EXPECT_EQ(logLines(frame).size(), lines);
    EXPECT_TRUE(boxes.shown.isEmpty());
}

// An answer the provider's drawing cannot take (no finite number, a size past the coordinate range) or
// a shift whose Currency sum overflows ends the drawing like any failure: no draw or a refused one, the
// plain image, the file put back, and nothing reported.
TEST_F(Overlay, AnAnswerBeyondTheDrawingGivesThePlainImage) {
    const Variant cyMax = Variant::fromCurrency(kCurrencyMax);
    const struct {
        const char *what;
        qint32 code;
        Variant result;
        bool drawn; // whether a draw call goes out (and is refused)
    } cases[] = {
        {"FitEllipse of infinite width", 605, arrayOf({r8(100), r8(80), r8(INFINITY), r8(20), r8(30)}), true},
        {"FitEllipse of width 1e300", 605, arrayOf({r8(100), r8(80), r8(1e300), r8(20), r8(30)}), true},
        {"BlobEllipse of no height", 704, arrayOf({r8(10), r8(20), r8(7), r8(std::nan("")), r8(90)}), true},
        {"FitEllipse at an infinite angle", 605, arrayOf({r8(100), r8(80), r8(4), r8(2), r8(INFINITY)}),
         true},
        {"Trim at the top of the Currency range", 107, arrayOf({cyMax, i4(5), i4(20), i4(15)}), false},
        {"BoundingRect as wide as a Currency goes", 603, arrayOf({i4(1), i4(2), cyMax, i4(4)}), false},
        {"HoughCircles of infinite radius", 1205, arrayOf({arrayOf({i4(12), i4(7), r8(INFINITY)})}), true},
        {"HoughLines ending at 1e300", 1204, arrayOf({arrayOf({r8(0), r8(0), r8(1e300), r8(10)})}), true},
        {"MatchTemplate at no number", 900, arrayOf({arrayOf({r8(std::nan("")), r8(7), r8(0.5)})}), true},
        {"MatchTemplate2 at the end of the Long range", 901,
         arrayOf({arrayOf({i4(2147483647), i4(3), r8(180), r8(0.9)})}), true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        frmImage *w = openOn(c.code);
        ASSERT_NE(w, nullptr);
        runUnder(w, kRegion, c.result);
        ASSERT_TRUE(w->CanDrawResult());
        const qsizetype lines = logLines(frame).size();
        EXPECT_TRUE(w->DrawResultOverlay().isEmpty());
        EXPECT_EQ(drawCalls().size(), c.drawn ? 1 : 0);
        EXPECT_TRUE(journal(QStringLiteral("ipr/img_150.Value")).isEmpty());
        EXPECT_EQ(logLines(frame).size(), lines);
        EXPECT_TRUE(boxes.shown.isEmpty());
        expectRestored(w, kRegion, QString::fromLatin1(c.what));
        Forms::Unload(w, vbFormCode);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// An ellipse whose half axis still fits the coordinate range is drawn, and what lies off the picture is
// cut.
TEST_F(Overlay, AnEllipseWiderThanThePictureIsStillDrawn) {
    frmImage *w = openOn(605);
    ASSERT_NE(w, nullptr);
    runUnder(w, Variant(), arrayOf({r8(100), r8(80), r8(4e9), r8(20), r8(0)}));
    EXPECT_EQ(w->DrawResultOverlay().vt(), VT_ARRAY | VT_UI1);
    ASSERT_EQ(drawCalls().size(), 1);
    EXPECT_EQ(typed(drawCalls()[0].args.value(1)).mid(3, 2), typed({r8(2e9), r8(10)}));
    // The far ends of the flat ellipse cross the picture's left and right edges on the centre's row.
    const QImage drawn = world->localVexa().memory(-2).image;
    EXPECT_EQ(drawn.pixelColor(0, 70), QColor(Qt::red));
    EXPECT_EQ(drawn.pixelColor(319, 90), QColor(Qt::red));
}

// GetROI answering a region at the top of the range: its rectangle cannot be drawn, and the region
// cannot be put back on the picture, so it stays off; nothing is reported.
TEST_F(Overlay, AGetRoiAnswerAtTheTopOfTheRangeIsNotDrawnNorPutBack) {
    frmImage *w = openOn(101);
    ASSERT_NE(w, nullptr);
    const Variant top = longs({2147483647, 2147483647, 2147483647, 2147483647});
    runUnder(w, kRegion, top);
    const qsizetype lines = logLines(frame).size();
    EXPECT_TRUE(w->DrawResultOverlay().isEmpty());
    ASSERT_EQ(drawCalls().size(), 1);
    EXPECT_EQ(typed(drawCalls()[0].args.value(1)).mid(3, 2), typed({r8(4294967294.0), r8(4294967294.0)}));
    EXPECT_EQ(journal(QStringLiteral("ipr/img_150.Execute(\"SetROI\"")),
              QStringList{
                  "ipr/img_150.Execute(\"SetROI\", Array(2147483647, 2147483647, 2147483647, 2147483647))"});
    EXPECT_EQ(w->m_ImageFile->ID(), kId);
    EXPECT_TRUE(world->localVexa().memory(kId).roi.isNull());
    EXPECT_EQ(logLines(frame).size(), lines);
    EXPECT_TRUE(boxes.shown.isEmpty());
}

// --- The main-screen link ----------------------------------------------------------------------------------

// Ticking "*" routes the view to the window: its drawing in -1 when it has one, else its own image;
// the frame ticks that window alone, whichever of two windows is ticked first.
TEST_F(Overlay, TickingTheMainScreenBoxRoutesTheViewToThatWindowAlone) {
    frmImage *a = openOn(107, colourImage(), 150);
    frmImage *b = openOn(107, colourImage(), 151);
    ASSERT_TRUE(a && b);
    RoutingSpy spy(frame);
    const struct { frmImage *first, *second; } orders[] = {{a, b}, {b, a}};
    for (const auto &o : orders) {
        SCOPED_TRACE(o.first->m_lID);
        frame->SetMainScreen(0, 0);
        spy.calls.clear();
        spy.raised = 0;
        o.first->chkToMain->click();
        o.second->chkToMain->click();
        // Trim's rows are still empty, but its readiness test lets it draw: the view shows -1.
        EXPECT_EQ(spy.calls, (QList<std::pair<qint32, qint32>>{{-1, o.first->m_lID}, {-1, o.second->m_lID}}));
        EXPECT_FALSE(o.first->chkToMain->isChecked());
        EXPECT_TRUE(o.second->chkToMain->isChecked());
        frmScreen *view = frame->MainScreen();
        EXPECT_EQ(view->m_lImageID, -1);
        EXPECT_EQ(view->m_lDisplayID, o.second->m_lID);
        EXPECT_TRUE(view->frameWidget()->isVisible());
        EXPECT_EQ(o.second->m_dateLastModify, 0.0);
        EXPECT_EQ(spy.raised, 2);
    }

    // Clearing it releases the view and ticks no window.
    spy.calls.clear();
    a->chkToMain->click();
    EXPECT_EQ(spy.calls, (QList<std::pair<qint32, qint32>>{{0, 0}}));
    EXPECT_FALSE(a->chkToMain->isChecked());
    EXPECT_FALSE(b->chkToMain->isChecked());
    EXPECT_EQ(spy.raised, 3);
}

// What the view is routed to: (-1, id) with drawing on and a drawable result, (id, 0) otherwise; the
// result-drawing box and the result grid route it anew while "*" is ticked, and not while it is cleared.
TEST_F(Overlay, TheViewShowsTheDrawingOnlyWhenThereIsOne) {
    frmImage *w = openOn(901);
    ASSERT_NE(w, nullptr);
    runUnder(w, Variant(), arrayOf({longs({1, 2, 3, 4}), longs({5, 6, 7, 8})}));
    RoutingSpy spy(frame);
    using Route = QList<std::pair<qint32, qint32>>;

    // "*" cleared: neither the box nor the grid touch the view.
    w->chkDrawResult->click();
    w->upgResult->setRow(2);
    EXPECT_EQ(spy.calls, Route{});

    // Ticked with drawing off: the window's own image.
    w->chkToMain->click();
    EXPECT_EQ(spy.calls, (Route{{kId, 0}}));
    EXPECT_EQ(frame->MainScreen()->m_lImageID, kId);
    // Drawing on: the drawing in -1, described as the window's image.
    spy.calls.clear();
    w->chkDrawResult->click();
    EXPECT_EQ(spy.calls, (Route{{-1, kId}}));
    EXPECT_EQ(frame->MainScreen()->m_lImageID, -1);
    EXPECT_EQ(frame->MainScreen()->m_lDisplayID, kId);
    // The list's header row has nothing to draw: the window's own image again.
    spy.calls.clear();
    w->m_dateLastModify = 5;
    w->upgResult->setRow(0);
    EXPECT_EQ(spy.calls, (Route{{kId, 0}}));
    EXPECT_EQ(w->m_dateLastModify, 0.0);
    spy.calls.clear();
    w->upgResult->setRow(1);
    EXPECT_EQ(spy.calls, (Route{{-1, kId}}));
    EXPECT_TRUE(w->chkToMain->isChecked());

    // A new list result puts the window on the main screen anew, as its drawing.
    spy.calls.clear();
    w->upgResult->setRow(0);
    spy.calls.clear();
    runUnder(w, Variant(), arrayOf({longs({1, 2, 3, 4}), longs({5, 6, 7, 8})}));
    ASSERT_FALSE(spy.calls.isEmpty());
    EXPECT_EQ(spy.calls.last(), (std::pair<qint32, qint32>{-1, kId}));
    EXPECT_EQ(frame->MainScreen()->m_lImageID, -1);
}

// Closing a ticked window releases the view; a release that fails still closes the window, with one
// error line.
TEST_F(Overlay, ClosingATickedWindowReleasesTheView) {
    const struct {
        bool fail;
        QStringList lines;
    } cases[] = {
        {false, {".Files.Remove(\"img_150\")", "Succeeded."}},
        {true, {"Failed. (0x00000046: the view holds on)", ".Files.Remove(\"img_150\")", "Succeeded."}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.fail);
        frmImage *w = openOn(107);
        ASSERT_NE(w, nullptr);
        RoutingSpy spy(frame);
        w->chkToMain->click();
        ASSERT_TRUE(w->chkToMain->isChecked());
        spy.calls.clear();
        spy.failRelease = c.fail;
        const qsizetype before = logLines(frame).size();
        w->frameWidget()->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(images().isEmpty());
        EXPECT_EQ(spy.calls, (QList<std::pair<qint32, qint32>>{{0, 0}}));
        EXPECT_EQ(logBodies(frame).mid(before), c.lines);
        EXPECT_FALSE(g_oIpr->Files()->IsMember(QStringLiteral("img_150")));
        EXPECT_TRUE(boxes.shown.isEmpty());
    }
    // An unticked window leaves the view alone.
    frmImage *w = openOn(107);
    ASSERT_NE(w, nullptr);
    RoutingSpy spy(frame);
    Forms::Unload(w, vbFormCode);
    EXPECT_TRUE(spy.calls.isEmpty());
}

// The view's routing fails quietly: the box keeps the user's tick and nothing is reported.
TEST_F(Overlay, AFailingRoutingIsNotReported) {
    frmImage *w = openOn(107);
    ASSERT_NE(w, nullptr);
    const qsizetype before = logLines(frame).size();
    world->injectFault({QStringLiteral("ID"), QString(), 5, QStringLiteral("refused")});
    w->chkToMain->click();
    EXPECT_TRUE(w->chkToMain->isChecked());
    EXPECT_EQ(Forms::Find(QStringLiteral("frmScreen")), nullptr) << "the routing stopped at the failure";
    EXPECT_EQ(logLines(frame).size(), before);
    EXPECT_TRUE(boxes.shown.isEmpty());
}

// A newcomer's first look: SetROI (40, 30, 100, 80), then GetROI with drawing on, one tick; the
// picture shows the region's outline in red.
TEST_F(Overlay, GetRoiIsOutlinedInRedOnThePicture) {
    frmImage *w = openOn(100);
    ASSERT_NE(w, nullptr);
    setValues(w, {0, 1, 2, 3}, {40, 30, 100, 80});
    w->cmdExec->click();
    w->chooseCommand(101);
    w->cmdExec->click();
    ASSERT_TRUE(w->chkDrawResult->isChecked());
    w->timRefresh_Timer();
    const QImage shot = w->picImage->grab().toImage();
    EXPECT_TRUE(shot.save(file(QStringLiteral("GetROI.png"))));
    // Kept for a person to look at when asked for.
    if (const QString keep = qEnvironmentVariable("GRAYLOOM_KEEP_SHOTS"); !keep.isEmpty()) {
        shot.save(keep + QStringLiteral("/GetROI-picture.png"));
        w->window()->grab().save(keep + QStringLiteral("/GetROI-frame.png"));
    }
    ASSERT_GE(shot.width(), 141);
    ASSERT_GE(shot.height(), 111);
    for (const QPoint p : {QPoint(40, 30), QPoint(140, 30), QPoint(40, 110), QPoint(140, 110), QPoint(90, 30),
                           QPoint(40, 70), QPoint(140, 70), QPoint(90, 110)})
        EXPECT_EQ(shot.pixelColor(p), QColor(Qt::red)) << p.x() << "," << p.y();
    EXPECT_NE(shot.pixelColor(90, 70), QColor(Qt::red));
    EXPECT_NE(shot.pixelColor(20, 20), QColor(Qt::red));
}

} // namespace
