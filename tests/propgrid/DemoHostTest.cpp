// The demo host opens every editor: one row of each TypeID and each custom-editor kind, driven with
// the keyboard as a person would, with the dialogs answered through the test's services.
#include "propgrid/frmCtrlSliderEdit.h"
#include "propgrid/frmPoints.h"
#include "tests/propgrid/GridTestSupport.h"
#include "tests/propgrid/PropertyGridDemoHost.h"
#include "tests/support/FakeServices.h"

#include <QComboBox>
#include <QLineEdit>
#include <QSlider>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

// Each test gets a freshly built demo host whose property grid is reached through grid; boxes and
// files are fields so they exist for the whole test, and the XML test reads the file requests and
// queued answers from files.
class DemoHost : public ::testing::Test {
protected:
    void SetUp() override {
        host = std::make_unique<PropertyGridDemoHost>();
        grid = host->upgParameter;
        showActive(host.get());
    }
    // The host is destroyed first, then posted DeferredDelete events are sent so objects scheduled
    // with deleteLater during the test are gone before the next test builds a new host.
    void TearDown() override {
        host.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // Makes row r current, gives the grid control the focus and presses Return, the key these
    // tests use to open a row's editor or window.
    void openRow(int r) {
        grid->setRow(r);
        grid->GridControl()->setFocus();
        QTest::keyClick(grid->GridControl(), Qt::Key_Return);
    }
    // Column 1 holds the value text; column 0 holds the caption the first test checks.
    QString cell(int r) const { return grid->GridControl()->textMatrix(r, 1); }

    FakeMessageBox boxes;
    FakeFileDialog files;
    std::unique_ptr<PropertyGridDemoHost> host;
    uctlPropertyGrid *grid = nullptr;
};

TEST_F(DemoHost, EveryRowOpensTheEditorOfItsKind) {
    // Rows 8 and 9, the colour and XML rows, are left out here because they open host dialogs
    // answered by their own tests below.
    const struct {
        int row;
        const char *caption;
        const char *editor; // the in-place editor's name, or the window the host opens
    } cases[] = {
        {1, "String", "txtEdit"},
        {2, "Boolean", "cmbList"},
        {3, "Long", "txtEdit"},
        {4, "Hex", "txtEdit"},
        {5, "Double", "txtEdit"},
        {6, "List", "cmbList"},
        {7, "EditList", "cmbEdit"},
        {10, "Slider", "frmCtrlSliderEdit"},
        {11, "World and robot", "frmPoints"},
        {12, "Robot pose", "frmPoints"},
        {13, "Point pair", "frmPoints"},
        {14, "Point", "frmPoints"},
    };
    for (const auto &c : cases) {
        ASSERT_EQ(grid->GridControl()->textMatrix(c.row, 0), QString::fromLatin1(c.caption));
        QString opened;
        // Names starting with "frm" are windows, not in-place editors, so the handler given to
        // whenModal is registered before the row is opened; it records the window's object name
        // and presses Escape at the focused widget so openRow can return.
        if (QString::fromLatin1(c.editor).startsWith(QLatin1String("frm"))) {
            whenModal([&](QWidget *w) {
                opened = w->objectName();
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
            });
            openRow(c.row);
        } else {
            openRow(c.row);
            // An in-place editor is read while it is still open, then Escape closes it; the check
            // after the branch expects no edit control left for every kind.
            opened = grid->CurrentEditControl() ? grid->CurrentEditControl()->objectName() : QString();
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        }
        EXPECT_EQ(opened, QString::fromLatin1(c.editor)) << c.caption;
        EXPECT_EQ(grid->CurrentEditControl(), nullptr) << c.caption;
    }
    frmPoints::Unload();
}

TEST_F(DemoHost, TheColourRowShowsItsComponentsAndTakesAPickedColour) {
    const int colourRow = 8;
    EXPECT_EQ(cell(colourRow), QStringLiteral("RGB(FF,0,0)"));
    // The chooseColor hook reports the value it was offered and returns answer, so setting answer
    // to an empty optional later turns the same hook into a cancelled dialog.
    std::optional<qint32> answer = 65280;
    qint32 offered = -1;
    host->chooseColor = [&](qint32 initial) {
        offered = initial;
        return answer;
    };
    openRow(colourRow);
    // The hook is offered the row's value before the pick, 255, the value that showed as
    // RGB(FF,0,0).
    EXPECT_EQ(offered, 255);
    const auto row = grid->SelectedItem();
    EXPECT_EQ(row->Value().toI4(), 65280);
    EXPECT_EQ(cell(colourRow), QStringLiteral("RGB(0,FF,0)"));
    // Element 1 of the row's Tag still holds 255, the value from before the pick.
    EXPECT_EQ(row->Tag().array().at(1).toI4(), 255);

    // Cancel leaves the row as it was and commits nothing.
    EventRecorder events(grid);
    // An empty answer is the cancel case: the value stays 65280 and the recorder, created just
    // before, sees no Commit.
    answer.reset();
    openRow(colourRow);
    EXPECT_EQ(row->Value().toI4(), 65280);
    EXPECT_EQ(events.only({"Commit"}), QStringList());
}

TEST_F(DemoHost, TheXmlRowAsksForAnXmlFile) {
    const int xmlRow = 9;
    // Only one answer is queued, so the second openRow finds none and counts as cancelled, leaving
    // the row's text as the first answer set it.
    files.answers = {QStringLiteral("/data/cascade.xml")};
    openRow(xmlRow);
    ASSERT_EQ(files.requests.size(), 1);
    EXPECT_EQ(files.requests[0].filter, QStringLiteral("XML file(*.xml) (*.xml)"));
    EXPECT_EQ(grid->SelectedItem()->Value().rawString(), QStringLiteral("/data/cascade.xml"));
    EXPECT_EQ(cell(xmlRow), QStringLiteral("/data/cascade.xml"));
    openRow(xmlRow); // cancelled
    EXPECT_EQ(cell(xmlRow), QStringLiteral("/data/cascade.xml"));
}

} // namespace
