// Page 3 of the calibration wizard, the world and robot point pairs, and the calibration run that the
// last input page's Next starts.
#include "core/Twips.h"
#include "core/modLocale.h"
#include "core/modMain.h"
#include "platform/AutomationError.h"
#include "robot/CalWizControls.h"
#include "robot/CalWizPoints.h"
#include "robot/frmCalWiz.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QTableWidget>

#include <array>

namespace {

using calwiz::button;
using calwiz::label;
using calwiz::textBox;

// A frame of three boxes X, Y and Z, one under the other.
QGroupBox *pointFrame(const QString &title, const std::array<const char *, 3> &captions,
                      const std::array<const char *, 3> &names, std::array<QLineEdit *, 3> &boxes,
                      QWidget *parent, const QRect &at) {
    // Each of the three rows sits 390 twips below the one before, starting 300 twips down (300,
    // 690, 1080), and its caption sits 30 twips lower than its box so the two line up. Every box
    // starts at "0", and the boxes come back through the boxes array so the caller can keep them.
    auto *frame = new QGroupBox(title, parent);
    frame->setGeometry(at);
    for (size_t i = 0; i < 3; ++i) {
        const int top = 300 + int(i) * 390;
        label(QString::fromLatin1(captions[i]), frame, twipsToPx(240, top + 30, 360, 255));
        boxes[i] = textBox(names[i], QStringLiteral("0"), frame, twipsToPx(720, top, 2025, 300));
    }
    return frame;
}

// The page's buttons and the list's selection have no failure handling of their own; what escapes
// them is shown as the wizard shows its other failures.
template<typename Handler>
void reported(Handler &&handler) {
    // Anything the handler throws is shown through ShowCommandError, so a failing button never
    // leaves the event loop with an exception.
    try {
        handler();
    } catch (...) {
        ShowCommandError(currentAutomationError(), 0);
    }
}

} // namespace

void frmCalWiz::buildPointsPage(QWidget *page3) {
    // The point list must exist before the table is built, because showPointList at the end of
    // this method and every page-3 handler read it.
    m_points = std::make_shared<CalWizPointList>();

    label(QStringLiteral("Points#8020"), page3, twipsToPx(120, 690, 2400, 255));
    // The table is made with one row, but its size is reset by showPointList from the point list.
    flgPoints = new QTableWidget(1, 2, page3);
    flgPoints->setObjectName(QStringLiteral("flgPoints"));
    flgPoints->setGeometry(twipsToPx(120, 960, 4095, 3525));
    QFont listFont = flgPoints->font();
    listFont.setPointSizeF(9);
    flgPoints->setFont(listFont);
    // The resource text is split at '|' into the headings of the two columns.
    flgPoints->setHorizontalHeaderLabels(ResStr(Variant(qint32(8018))).split(QLatin1Char('|')));
    flgPoints->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    flgPoints->verticalHeader()->hide();
    // Cells are never edited in place; a click selects a whole row, and Tab leaves the table
    // instead of moving between its cells.
    flgPoints->setEditTriggers(QAbstractItemView::NoEditTriggers);
    flgPoints->setSelectionBehavior(QAbstractItemView::SelectRows);
    flgPoints->setSelectionMode(QAbstractItemView::SingleSelection);
    flgPoints->setTabKeyNavigation(false);

    label(QStringLiteral("Robot ID#8019"), page3, twipsToPx(120, 4620, 1095, 255));
    txtRobotID = new QLineEdit(QStringLiteral("1"), page3);
    txtRobotID->setObjectName(QStringLiteral("txtRobotID"));
    txtRobotID->setGeometry(twipsToPx(1260, 4590, 915, 300));

    // pointFrame fills these arrays in X, Y, Z order, and the named members are taken from them
    // below.
    std::array<QLineEdit *, 3> world{}, robot{};
    pointFrame(QStringLiteral("World Point#8009"), {"X#8010", "Y#8011", "Z#8012"},
               {"txtWorldX", "txtWorldY", "txtWorldZ"}, world, page3, twipsToPx(4335, 690, 2985, 1530));
    pointFrame(QStringLiteral("Robot Point#8013"), {"X#8017", "Y#8016", "Z#8015"},
               {"txtRobotX", "txtRobotY", "txtRobotZ"}, robot, page3, twipsToPx(4335, 2340, 2985, 1530));
    txtWorldX = world[0];
    txtWorldY = world[1];
    txtWorldZ = world[2];
    txtRobotX = robot[0];
    txtRobotY = robot[1];
    txtRobotZ = robot[2];
    cmdGetCurPos =
        button("cmdGetCurPos", QStringLiteral("GetCurrentPos#8014"), page3, twipsToPx(4335, 3990, 2985, 330));
    cmdAddRobot = button("cmdAddRobot", QStringLiteral("Add#8006"), page3, twipsToPx(4335, 4560, 945, 330));
    cmdEditRobot =
        button("cmdEditRobot", QStringLiteral("Edit#8007"), page3, twipsToPx(5355, 4560, 945, 330));
    cmdDeleteRobot =
        button("cmdDeleteRobot", QStringLiteral("Delete#8008"), page3, twipsToPx(6375, 4560, 945, 330));

    // GetCurrentPos catches its own failures, so it is connected directly, while the three list
    // buttons are wrapped in reported.
    connect(cmdGetCurPos, &QPushButton::clicked, this, &frmCalWiz::cmdGetCurPos_Click);
    connect(cmdAddRobot, &QPushButton::clicked, this, [this] { reported([this] { cmdAddRobot_Click(); }); });
    connect(cmdEditRobot, &QPushButton::clicked, this,
            [this] { reported([this] { cmdEditRobot_Click(); }); });
    connect(cmdDeleteRobot, &QPushButton::clicked, this,
            [this] { reported([this] { cmdDeleteRobot_Click(); }); });
    // The user's move to another row, by mouse or keys; a move within the row selects nothing new.
    connect(flgPoints, &QTableWidget::currentCellChanged, this, [this](int row, int, int previousRow, int) {
        // showPointList sets m_bPointsByCode while it moves the current cell, so redrawing the
        // list does not refill the boxes. Row -1 means no row is current, and the same row means
        // the move stayed within the row.
        if (m_bPointsByCode || row < 0 || row == previousRow)
            return;
        reported([this] { flgPoints_SelChange(); });
    });
    // Shows the new, empty list, so the table's rows match the point list before the page is first
    // shown.
    showPointList();
}

void frmCalWiz::showPointList() {
    // The rollback clears the flag when the method ends, even if an exception leaves it.
    const QScopedValueRollback<bool> byCode(m_bPointsByCode, true);
    // flgPoints' row i is the list's row i + 1: its header is the list's row 0.
    flgPoints->setRowCount(m_points->Rows() - 1);
    for (int row = 1; row < m_points->Rows(); ++row) {
        for (int col = CalWizPointList::kWorld; col <= CalWizPointList::kRobot; ++col) {
            QTableWidgetItem *cell = flgPoints->item(row - 1, col);
            if (!cell) {
                cell = new QTableWidgetItem;
                flgPoints->setItem(row - 1, col, cell);
            }
            cell->setText(m_points->Text(row, col));
        }
    }
    // The list's current row r becomes table row r - 1, so a current row 0, the header, gives row
    // -1.
    flgPoints->setCurrentCell(m_points->Row() - 1, CalWizPointList::kWorld);
}

// --- Page 3 ---------------------------------------------------------------------------------------------

void frmCalWiz::InitPointMappingPage() {
    // The list is reset before it is shown, so the table is emptied too.
    m_points->Reset();
    showPointList();
    for (QLineEdit *box : {txtWorldX, txtWorldY, txtWorldZ, txtRobotX, txtRobotY, txtRobotZ})
        box->setText(QStringLiteral("0"));
    // Reading the robot position needs the current-position variable; without it the button stays
    // disabled.
    cmdGetCurPos->setEnabled(m_oCurPos != nullptr);
    cmdNext[3]->setEnabled(false);
    UpdatePointPageButtons();
}

void frmCalWiz::UpdatePointPageButtons() {
    // Edit and Delete act on the current row, so both follow CanEditRow, and Next follows
    // EnoughPairs.
    const bool pairRow = m_points->CanEditRow();
    cmdEditRobot->setEnabled(pairRow);
    cmdDeleteRobot->setEnabled(pairRow);
    cmdNext[3]->setEnabled(m_points->EnoughPairs());
}

void frmCalWiz::cmdAddRobot_Click() {
    // Moved by the wizard: the boxes keep what the user typed for the new pair.
    m_points->SetRow(m_points->EntryRow());
    // An add is an edit of the entry row: Edit writes the boxes' points into whatever row is
    // current.
    cmdEditRobot_Click();
}

void frmCalWiz::cmdEditRobot_Click() {
    // Each point's text is built from its three boxes and written into the list's current row.
    m_points->Edit(CalWizPoints::PointText(txtWorldX->text(), txtWorldY->text(), txtWorldZ->text()),
                   CalWizPoints::PointText(txtRobotX->text(), txtRobotY->text(), txtRobotZ->text()));
    // The list is redrawn under m_bPointsByCode, so the boxes keep their text. The buttons are
    // then brought up to date.
    showPointList();
    UpdatePointPageButtons();
}

void frmCalWiz::cmdDeleteRobot_Click() {
    m_points->DeleteRow();
    showPointList();
    UpdatePointPageButtons();
}

void frmCalWiz::cmdGetCurPos_Click() {
    try {
        if (!m_oCurPos)
            throw AutomationError(ErrNo::ObjectNotSet);
        // The whole position is read before any box changes, so a bad value leaves all three as they were.
        const QStringList xyz = CalWizPoints::PositionTexts(m_oCurPos->Value());
        txtRobotX->setText(xyz[0]);
        txtRobotY->setText(xyz[1]);
        txtRobotZ->setText(xyz[2]);
    } catch (...) {
        ShowCommandError(currentAutomationError(), 0);
    }
}

void frmCalWiz::flgPoints_SelChange() {
    // Table row i is list row i + 1. The row is then read back from the list rather than taken
    // from this sum.
    m_points->SetRow(flgPoints->currentRow() + 1);
    const int row = m_points->Row();
    const QStringList world = CalWizPoints::BoxTexts(m_points->Text(row, CalWizPointList::kWorld));
    const QStringList robot = CalWizPoints::BoxTexts(m_points->Text(row, CalWizPointList::kRobot));
    // The boxes show the split texts of both points of the chosen row.
    txtWorldX->setText(world[0]);
    txtWorldY->setText(world[1]);
    txtWorldZ->setText(world[2]);
    txtRobotX->setText(robot[0]);
    txtRobotY->setText(robot[1]);
    txtRobotZ->setText(robot[2]);
    UpdatePointPageButtons();
}

// --- The calibration run --------------------------------------------------------------------------------

bool frmCalWiz::ExecuteCalibration() {
    try {
        if (!m_oImgFile)
            throw AutomationError(ErrNo::ObjectNotSet);
        // The count comes from lstCALView, whose entries are added and removed together with
        // m_colImages, at the same index.
        const auto n = qint32(lstCALView->count());
        // Course 0 calibrates the camera only, 1 the robot only, and 2 both, camera first.
        if (m_lCourse == 0 || m_lCourse == 2) {
            QStringList entries;
            // The entries' texts and the images' bytes are collected in the same order, so entry b
            // pairs with image b.
            for (int b = 0; b < n; ++b)
                entries.append(lstCALView->item(b)->text());
            QList<Variant> images;
            for (const auto &capture : m_colImages)
                images.append(capture.second);
            // With no base image chosen, an empty text is passed.
            const QString base = cmbTopID->currentIndex() >= 0 ? cmbTopID->currentText() : QString();
            CalWizPoints::StoreImages(*m_oImgFile, entries, images, base, txtSaveID->text(),
                                      txtCameraID->text());
            // The camera calibration runs only after the images were stored, and it is given n as
            // the image count.
            m_oImgFile->Execute(QStringLiteral("CalibrateCamera"),
                                CalWizPoints::CameraParameter(txtSaveID->text(), n, txtCALCamW->text(),
                                                              txtCALCamH->text(), txtCALCamSize->text(),
                                                              txtCALCamFlag->text(), txtCameraID->text()));
        }
        if (m_lCourse == 1 || m_lCourse == 2) {
            // The robot calibration is given the robot ID and the pairs from the point list.
            m_oImgFile->Execute(QStringLiteral("CalibrateRobot"),
                                CalWizPoints::RobotParameter(txtRobotID->text(), m_points->Pairs()));
        }
        return true;
    } catch (...) {
        // The error box comes first. Only then is the current image ID from txtCurImgID set again,
        // or, if the file object is gone, an error is raised to the caller.
        ShowCommandError(currentAutomationError(), 0);
        // A failure here has no handler left in the run: it goes to the page change that started it.
        if (!m_oImgFile)
            throw AutomationError(ErrNo::ObjectNotSet);
        m_oImgFile->SetID(Variant(txtCurImgID->text()));
        // False tells the caller that the box was already shown.
        return false;
    }
}
