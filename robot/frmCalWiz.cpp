// The calibration wizard's frame: the window and its pages, opening and closing, and the moves between
// pages. The pages' own controls are built by frmCalWizCapture.cpp and frmCalWizPoints.cpp.
#include "robot/frmCalWiz.h"

#include "core/FrameLink.h"
#include "core/Twips.h"
#include "core/modLocale.h"
#include "core/modMain.h"
#include "platform/AutomationError.h"
#include "platform/Services.h"
#include "robot/CalWizFlow.h"

#include <QCloseEvent>
#include <QFont>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTableWidget>
#include <QTimer>

#include <optional>

namespace {

const QString kFormName = QStringLiteral("frmCalWiz");

// The window and each page: 7440 x 6750 twips.
constexpr int kWidthTwips = 7440;
constexpr int kHeightTwips = 6750;

// Page geometry in pixels.
constexpr int kMargin = 8;
constexpr int kHeadingTop = 8;
constexpr int kHeadingHeight = 32;
constexpr int kSeparatorTop = 396;
constexpr int kButtonTop = 405;
constexpr int kButtonGap = 8;

struct PageTexts {
    const char *heading;
    const char *back;
    const char *next;
    const char *cancel;
};
constexpr PageTexts kPages[CalWizFlow::kPageCount] = {
    {"Calibration Target#8052", "Back#8046", "Next#8047", "Cancel#8045"},
    {"Camera Calibration Parameter#8043", "Back#8041", "Next#8042", "Cancel#8040"},
    {"Chessboard Image Capture#8031", "Back#8023", "Next#8024", "Cancel#8022"},
    {"World-Robot Coordination Mapping#8021", "Back#8004", "Next#8005", "Cancel#8003"},
    {"Calibration Complete!#8002", nullptr, nullptr, nullptr},
};

constexpr const char *kCourses[CalWizFlow::kCourseCount] = {
    "Camera#8051",
    "Robot#8048",
    "Camera attached on a cell && Robot#8049",
};

// The etched line above a page's buttons: grey dashes with a white line under them.
class EtchedDashLine : public QWidget {
public:
    explicit EtchedDashLine(QWidget *parent) : QWidget(parent) {}

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter painter(this);
        painter.setPen(QPen(QColor(128, 128, 128), 1, Qt::DashLine));
        painter.drawLine(0, 0, width() - 1, 0);
        painter.setPen(QPen(Qt::white, 1));
        painter.drawLine(0, 1, width() - 1, 1);
    }
};

QPushButton *pageButton(const char *text, QWidget *page, int slot) {
    // Slots from the right edge: 0 the rightmost (Cancel, Close), 1 Next, 2 Back beside it.
    const int width = twipsToPx(1215);
    const int height = twipsToPx(345);
    const int right = twipsToPx(kWidthTwips) - kMargin;
    int left = right - width;
    if (slot >= 1)
        left -= kButtonGap + width;
    if (slot >= 2)
        left -= width;
    auto *button = new QPushButton(QString::fromLatin1(text), page);
    button->setGeometry(left, kButtonTop, width, height);
    return button;
}

} // namespace

frmCalWiz *frmCalWiz::Loaded() {
    return static_cast<frmCalWiz *>(Forms::Find(kFormName));
}

frmCalWiz &frmCalWiz::Instance(QWidget *parent) {
    if (frmCalWiz *loaded = Loaded())
        return *loaded;
    auto *wizard = new frmCalWiz(parent);
    try {
        wizard->Load();
    } catch (...) {
        // The opening is abandoned: the load removed what it added, and the window goes unasked.
        delete wizard;
        throw;
    }
    return *wizard;
}

frmCalWiz::frmCalWiz(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint),
      Form(this, kFormName) {
    setWindowTitle(QStringLiteral("Calibration Wizard#8000"));
    setFixedSize(twipsToPx(kWidthTwips), twipsToPx(kHeightTwips));

    // A stacked widget has no tab row: pages change only through the wizard's buttons.
    stbWizard = new QStackedWidget(this);
    stbWizard->setObjectName(QStringLiteral("stbWizard"));
    stbWizard->setGeometry(0, 0, width(), height());
    for (size_t i = 0; i < picSheet.size(); ++i) {
        picSheet[i] = new QWidget(stbWizard);
        picSheet[i]->setObjectName(QStringLiteral("picSheet%1").arg(i));
        stbWizard->addWidget(picSheet[i]);
    }
    // The buttons come first: the pages' builders hook their checks onto Next.
    buildFrame();
    buildCapturePages(picSheet[1], picSheet[2]);
    buildPointsPage(picSheet[3]);
    stbWizard->setCurrentIndex(0);
    enableCurrentPage();
}

frmCalWiz::~frmCalWiz() = default;

void frmCalWiz::buildFrame() {
    const int pageWidth = twipsToPx(kWidthTwips);
    for (size_t n = 0; n < picSheet.size(); ++n) {
        QWidget *page = picSheet[n];
        lblCal[n] = new QLabel(QString::fromLatin1(kPages[n].heading), page);
        lblCal[n]->setObjectName(QStringLiteral("lblCal%1").arg(n));
        lblCal[n]->setGeometry(kMargin, kHeadingTop, pageWidth - 2 * kMargin, kHeadingHeight);
        QFont heading = lblCal[n]->font();
        heading.setPointSizeF(14.25);
        heading.setBold(true);
        lblCal[n]->setFont(heading);

        auto *line = new EtchedDashLine(page);
        line->setGeometry(kMargin, kSeparatorTop, pageWidth - 2 * kMargin, 2);

        if (n < cmdBack.size()) {
            cmdBack[n] = pageButton(kPages[n].back, page, 2);
            cmdBack[n]->setObjectName(QStringLiteral("cmdBack%1").arg(n));
            cmdNext[n] = pageButton(kPages[n].next, page, 1);
            cmdNext[n]->setObjectName(QStringLiteral("cmdNext%1").arg(n));
            cmdCancel[n] = pageButton(kPages[n].cancel, page, 0);
            cmdCancel[n]->setObjectName(QStringLiteral("cmdCancel%1").arg(n));
            connect(cmdBack[n], &QPushButton::clicked, this, &frmCalWiz::cmdBack_Click);
            connect(cmdNext[n], &QPushButton::clicked, this, &frmCalWiz::cmdNext_Click);
            connect(cmdCancel[n], &QPushButton::clicked, this, &frmCalWiz::cmdCancel_Click);
        }
    }
    // There is nothing before the first page.
    cmdBack[0]->setEnabled(false);
    cmdOK = pageButton("Close#8001", picSheet[4], 0);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    connect(cmdOK, &QPushButton::clicked, this, &frmCalWiz::cmdOK_Click);

    for (size_t i = 0; i < optCourse.size(); ++i) {
        optCourse[i] = new QRadioButton(QString::fromLatin1(kCourses[i]), picSheet[0]);
        optCourse[i]->setObjectName(QStringLiteral("optCourse%1").arg(i));
        optCourse[i]->setGeometry(48, 80 + 32 * int(i), pageWidth - 48 - 2 * kMargin, 24);
        connect(optCourse[i], &QRadioButton::clicked, this, [this, i] { optCourse_Click(int(i)); });
    }
    optCourse[0]->setChecked(true);
}

void frmCalWiz::enableCurrentPage() {
    const int current = stbWizard->currentIndex();
    for (size_t i = 0; i < picSheet.size(); ++i)
        picSheet[i]->setEnabled(int(i) == current);
}

// --- Opening and closing ------------------------------------------------------------------------------

void frmCalWiz::Load() {
    LocalizeForm(this);
    if (flgPoints)
        flgPoints->setHorizontalHeaderLabels(ResStr(Variant(qint32(8018))).split(QLatin1Char('|')));

    std::shared_ptr<OzarRobot> robot;
    try {
        m_oImgFile = g_oIpr->AddFile(QStringLiteral("Img"), QStringLiteral("ID=1"));
        if (g_oRobotCtrl) {
            robot = g_oRobotCtrl->AddRobot(QStringLiteral("RCRobot"), QString());
            m_oCurPos = robot->AddVariable(QStringLiteral("@CURRENT_POSITION"), QString());
        }
        // Without a frame the preview takes the slot count from the provider.
        if (!Frame()) {
            m_oImgMaxVar = g_oIpr->AddVariable(QStringLiteral("@Img_Max"), QString());
            m_lImgMax = m_oImgMaxVar->Value().toI4();
        }
    } catch (...) {
        // Whatever went in is taken out again, newest first; the load's own failure is what raises.
        if (m_oImgMaxVar)
            PassOver([&] { g_oIpr->Variables()->Remove(Variant(m_oImgMaxVar->Index())); });
        if (robot)
            PassOver([&] { g_oRobotCtrl->Robots()->Remove(Variant(robot->Index())); });
        if (m_oImgFile)
            PassOver([&] { g_oIpr->Files()->Remove(Variant(m_oImgFile->Index())); });
        m_oImgMaxVar.reset();
        m_oCurPos.reset();
        m_oImgFile.reset();
        throw;
    }

    m_colImages.clear();
    m_lCourse = 0;
    optCourse[0]->setChecked(true);
    SetPage(0);
    if (timRefresh)
        timRefresh->start();
}

bool frmCalWiz::QueryUnload(UnloadMode mode) {
    // The session's end and a finished calibration close unasked.
    if (mode == vbAppWindows || currentPage() == CalWizFlow::kLastPage)
        return true;
    return Services::messageBox().show(ResStr(Variant(qint32(8053))), MsgBox::YesNo, g_strAppTitle) ==
           MsgBox::Yes;
}

void frmCalWiz::FormUnload() {
    // No preview tick may run on a file that is going.
    if (timRefresh)
        timRefresh->stop();

    // Every step runs whatever failed before it; the first failure is shown once at the end.
    std::optional<AutomationError> failure;
    const auto step = [&failure](const auto &body) {
        try {
            body();
        } catch (...) {
            if (!failure)
                failure = currentAutomationError();
        }
    };
    if (m_oImgFile) {
        const std::shared_ptr<OzarFile> file = m_oImgFile;
        step([&] { g_oIpr->Files()->Remove(Variant(file->Index())); });
    }
    m_oImgFile.reset();
    m_colImages.clear();
    m_oCurPos.reset();
    if (g_oRobotCtrl)
        step([] { g_oRobotCtrl->Robots()->Clear(); });
    if (m_oImgMaxVar) {
        const std::shared_ptr<OzarVariable> variable = m_oImgMaxVar;
        step([&] { g_oIpr->Variables()->Remove(Variant(variable->Index())); });
        m_oImgMaxVar.reset();
    }
    if (failure)
        ShowCommandError(*failure, 0);
}

void frmCalWiz::ShowModal() {
    exec();
}

void frmCalWiz::UnloadWithoutQuestion() {
    Forms::Unload(this, vbAppWindows);
}

// --- Pages ---------------------------------------------------------------------------------------------

int frmCalWiz::currentPage() const {
    return stbWizard->currentIndex();
}

void frmCalWiz::SetPage(int page) {
    if (page < 0 || page >= CalWizFlow::kPageCount)
        throw AutomationError(ErrNo::InvalidProcedureCall);
    const int previous = currentPage();
    stbWizard->setCurrentIndex(page);
    enableCurrentPage();
    try {
        switch (CalWizFlow::OnEnter(previous, page)) {
        case CalWizFlow::PageInit::ImageCapture:
            InitImageCapturePage();
            break;
        case CalWizFlow::PageInit::PointMapping:
            InitPointMappingPage();
            break;
        case CalWizFlow::PageInit::None:
            break;
        }
    } catch (...) {
        // A page that cannot be entered is not entered.
        stbWizard->setCurrentIndex(previous);
        enableCurrentPage();
        throw;
    }
}

void frmCalWiz::optCourse_Click(int index) {
    m_lCourse = index;
}

void frmCalWiz::cmdNext_Click() {
    try {
        const CalWizFlow::NextMove move = CalWizFlow::Next(currentPage(), m_lCourse);
        switch (move.step) {
        case CalWizFlow::NextStep::GoToPage:
            SetPage(move.page);
            break;
        case CalWizFlow::NextStep::Run:
            // A failed run has shown its own box.
            if (ExecuteCalibration())
                SetPage(CalWizFlow::kLastPage);
            break;
        case CalWizFlow::NextStep::None:
            break;
        }
    } catch (...) {
        ShowCommandError(currentAutomationError(), 0);
    }
}

void frmCalWiz::cmdBack_Click() {
    try {
        const int target = CalWizFlow::Back(currentPage(), m_lCourse);
        if (target >= 0)
            SetPage(target);
    } catch (...) {
        ShowCommandError(currentAutomationError(), 0);
    }
}

void frmCalWiz::cmdCancel_Click() {
    Forms::Unload(this, vbFormCode);
}

void frmCalWiz::cmdOK_Click() {
    Forms::Unload(this, vbFormCode);
}

qint32 frmCalWiz::ImgSlotCount() const {
    if (FrameLink *frame = Frame())
        return frame->ImgMax();
    return m_lImgMax;
}

// --- Window events -------------------------------------------------------------------------------------

void frmCalWiz::closeEvent(QCloseEvent *event) {
    if (closedByUser())
        event->accept();
    else
        event->ignore();
}

void frmCalWiz::keyPressEvent(QKeyEvent *event) {
    // Esc reaches reject(), which asks as Cancel does.
    QDialog::keyPressEvent(event);
}

bool frmCalWiz::eventFilter(QObject *watched, QEvent *event) {
    if (captureEvent(watched, event))
        return true;
    return QDialog::eventFilter(watched, event);
}

void frmCalWiz::reject() {
    // Never the dialog's bare hide: that would leave the wizard loaded with its preview running.
    cmdCancel_Click();
}
