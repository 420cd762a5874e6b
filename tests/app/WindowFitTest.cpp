// Every window the frame opens, as a person meets it: at a size that shows it whole, with every text of
// the shipped English readable at the program's font, and an image window that fits the frame it opens in.
#include "app/frmConnect.h"
#include "app/frmMDI.h"
#include "app/frmMsgBoxEx.h"
#include "app/frmSplash.h"
#include "core/Twips.h"
#include "imagewin/frmImage.h"
#include "propgrid/frmPoints.h"
#include "robot/frmCalWiz.h"
#include "tests/support/FrameFixture.h"
#include "tests/support/WindowLayout.h"
#include "tools/frmCapture.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTimer>

#include <functional>

namespace {

// Prints a list of faults one a line, so that one run shows them all.
std::string listed(const QStringList &faults) {
    return faults.isEmpty() ? std::string() : ("\n  " + faults.join(QStringLiteral("\n  "))).toStdString();
}

// A window the frame opens, and how.
struct Opening {
    const char *name; // its form name
    bool local;       // the frame's mode
    QSize design;     // its outer size in twips from its description; empty where none is given
    // Opens it as the frame does, on a loaded frame; a modal window is still open when the call returns or
    // is open while it runs.
    std::function<void(frmMDI *)> open;
    // Where its texts are read: each state the walk shows (pages, chosen commands).
    std::function<QStringList(QWidget *)> walk = window_layout::textFaults;
};

void PrintTo(const Opening &o, std::ostream *os) {
    *os << o.name;
}

frmImage *imageWindow(qint32 id) {
    for (Form *form : Forms::Loaded()) {
        if (form->formName() == QLatin1String("frmImage") && static_cast<frmImage *>(form)->m_lID == id)
            return static_cast<frmImage *>(form);
    }
    return nullptr;
}

// Opens the image window of an ID through the ID box and Go, as a user does.
frmImage *openImage(frmMDI *frame, qint32 id) {
    frame->txtID->setText(QString::number(id));
    frame->tbrMain_ButtonClick(3);
    frmImage *w = imageWindow(id);
    if (w)
        w->timRefresh->stop();
    return w;
}

// The image window's texts with commands of several families chosen, so that their parameter and result
// areas show, and after an Execute, so that the time label shows.
QStringList imageWindowWalk(QWidget *window) {
    auto *w = static_cast<frmImage *>(window);
    QStringList faults;
    // A command from further down each family's list, where the rows are many.
    for (int tab : {1, 5, 8, 9, 11, 13}) {
        const QComboBox *list = w->cmbExeCmd[size_t(tab)];
        const qint32 code = list->itemData(qMin(2, list->count() - 1)).toInt();
        w->chooseCommand(code);
        EXPECT_EQ(w->m_lCmdCode, code) << "tab " << tab;
        if (tab == 1)
            w->cmdExec->click();
        faults += window_layout::textFaults(w);
    }
    faults.removeDuplicates();
    return faults;
}

// The point editor's texts in each of its modes.
QStringList pointEditorWalk(QWidget *window) {
    auto *w = static_cast<frmPoints *>(window);
    QStringList faults;
    for (qint32 mode = 0; mode < 4; ++mode) {
        w->setMode(mode);
        faults += window_layout::textFaults(w);
    }
    faults.removeDuplicates();
    return faults;
}

// The calibration wizard's texts on each of its pages.
QStringList wizardWalk(QWidget *window) {
    auto *w = static_cast<frmCalWiz *>(window);
    QStringList faults;
    for (int page = 0; page < 5; ++page) {
        w->SetPage(page);
        faults += window_layout::textFaults(w);
    }
    faults.removeDuplicates();
    return faults;
}

// A custom message box with every part it can show: both messages, options, three buttons, the check
// box and the opened detail text.
void showFullMessageBox(frmMDI *frame) {
    frmMsgBoxEx box;
    box.m_MsgIcon = 1;
    box.m_strLargeMsg = Variant(QStringLiteral("The settings file cannot be written"));
    box.m_strSmallMsg = Variant(QStringLiteral("Choose how to go on. The settings stay as they are until the "
                                               "program ends."));
    box.m_varButtons = Variant(
        VariantArray::fromList(VT_VARIANT, {Variant(QStringLiteral("&Retry")),
                                            Variant(QStringLiteral("&Ignore")), Variant(qint32(5001))}));
    box.m_varOptions =
        Variant(VariantArray::fromList(VT_VARIANT, {Variant(QStringLiteral("Keep the old file")),
                                                    Variant(QStringLiteral("Write a new file"))}));
    box.m_strCheck = Variant(QStringLiteral("Do not ask again"));
    box.m_strExpand = Variant(QStringLiteral("Grayloom.ini: permission denied"));
    box.m_bExpand = true;
    box.ShowBox(frame);
}

// The controls a window shows: its children, and the children of plain containers (panels that draw
// nothing of their own) in place of the containers.
QList<QWidget *> shownControls(QWidget *window) {
    QList<QWidget *> out;
    QList<QWidget *> parents{window};
    while (!parents.isEmpty()) {
        QWidget *parent = parents.takeFirst();
        for (QWidget *child : parent->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
            if (child->isWindow() || !child->isVisibleTo(window))
                continue;
            if (child->metaObject() == &QWidget::staticMetaObject && !child->autoFillBackground())
                parents.append(child);
            else
                out.append(child);
        }
    }
    return out;
}

const Opening kOpenings[] = {
    {"frmMDI", true, {}, [](frmMDI *) {}},
    // Start-up's windows, as start-up opens them.
    {"frmConnect",
     true,
     {7245, 2670},
     [](frmMDI *) {
         auto *dialog = new frmConnect;
         dialog->Load();
         dialog->show();
     }},
    {"frmSplash",
     true,
     {7695, 2190},
     [](frmMDI *) {
         auto *splash = new frmSplash;
         splash->Load();
         splash->show();
     }},
    {"frmMsgBoxEx", true, {}, showFullMessageBox},
    {"frmPoints",
     true,
     {},
     [](frmMDI *f) {
         frmPoints &points = frmPoints::Instance(f);
         points.setMode(0);
         points.show();
     },
     pointEditorWalk},
    {"frmAbout", true, {7710, 5430}, [](frmMDI *f) { f->mnuHelpItem[0]->trigger(); }},
    {"frmScript", true, {7000, 3500}, [](frmMDI *f) { f->mnuViewItem[3]->trigger(); }},
    {"frmMsgEvent", true, {}, [](frmMDI *f) { f->mnuViewItem[4]->trigger(); }},
    {"frmScreen", true, {4980, 4410}, [](frmMDI *f) { f->mnuViewItem[6]->trigger(); }},
    {"frmRobotConn", true, {4935, 5535}, [](frmMDI *f) { f->mnuFileItem[3]->trigger(); }},
    {"frmCameraSetting", true, {4785, 2715}, [](frmMDI *f) { f->mnuToolItem[0]->trigger(); }},
    {"frmCameraSettingZT8", false, {11640, 6210}, [](frmMDI *f) { f->mnuToolItem[0]->trigger(); }},
    {"frmTriangulation", true, {5070, 4770}, [](frmMDI *f) { f->mnuToolItem[2]->trigger(); }},
    {"frmCalWiz", true, {7440, 6750}, [](frmMDI *f) { f->mnuToolItem[3]->trigger(); }, wizardWalk},
    {"frmLUTEditor", true, {7425, 5100}, [](frmMDI *f) { f->mnuToolItem[4]->trigger(); }},
    {"frmCreateSamples", true, {6225, 6105}, [](frmMDI *f) { f->mnuToolItem[6]->trigger(); }},
    {"frmHaarTraining", true, {6885, 6390}, [](frmMDI *f) { f->mnuToolItem[7]->trigger(); }},
    {"frmAddons", true, {}, [](frmMDI *f) { f->mnuToolItem[9]->trigger(); }},
    {"frmImage", true, {5490, 11400}, [](frmMDI *f) { openImage(f, 1); }, imageWindowWalk},
    {"frmHistogram", true, {4230, 3300}, [](frmMDI *f) { openImage(f, 11)->cmdHist->click(); }},
    {"frmCapture",
     true,
     {4800, 3600},
     [](frmMDI *f) {
         openImage(f, f->ImgDbMax() + 1)->cmdCapture->click();
         frmCapture::Instance().timRefresh->stop();
     }},
};

class WindowFit : public FrameFixture, public ::testing::WithParamInterface<Opening> {
protected:
    // Opens the window of the row on a frame of its mode, and hands it to `look` while it is shown: a
    // modal one from within its own event loop, closed afterwards.
    void withWindow(const std::function<void(QWidget *)> &look) {
        const Opening &o = GetParam();
        frame = load(o.local, o.local ? QString() : QStringLiteral("10.0.0.2"));
        ASSERT_TRUE(frame->m_bInitialized);
        bool seen = false;
        auto lookAtModal = [&] {
            QWidget *modal = QApplication::activeModalWidget();
            if (seen || !modal || !modal->isVisible())
                return;
            if (modal->objectName() != QLatin1String(o.name)) {
                // Another window in its place would hold the test for ever.
                ADD_FAILURE() << "instead of " << o.name << ": " << modal->objectName().toStdString();
                modal->hide();
                return;
            }
            seen = true;
            look(modal);
            closeModal(modal);
        };
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, lookAtModal);
        poll.start(5);
        o.open(frame);
        poll.stop();
        lookAtModal();
        if (seen)
            return;
        QWidget *window = nullptr;
        if (Form *form = Forms::Find(QString::fromLatin1(o.name)))
            window = form->formWidget();
        for (QWidget *top : QApplication::topLevelWidgets()) {
            if (!window && top->objectName() == QLatin1String(o.name) && top->isVisible())
                window = top;
        }
        ASSERT_NE(window, nullptr) << o.name << " did not open";
        look(window);
    }
    static void closeModal(QWidget *modal) {
        if (auto *wizard = qobject_cast<frmCalWiz *>(modal)) {
            wizard->UnloadWithoutQuestion();
            return;
        }
        for (Form *form : Forms::Loaded()) {
            if (form->formWidget() == modal)
                Forms::Unload(form, vbFormCode);
        }
        if (modal->isVisible())
            modal->hide();
    }
    void TearDown() override {
        frmPoints::Unload();
        FrameFixture::TearDown();
    }
    frmMDI *frame = nullptr;
    FakeScreenCopy screen;
};

// Each text of the window reads whole: no caption wider than its control, hidden under a neighbour or
// cut off by its frame.
TEST_P(WindowFit, EveryTextFitsItsControl) {
    const Opening &o = GetParam();
    withWindow([&](QWidget *window) {
        const QStringList faults = o.walk(window);
        EXPECT_TRUE(faults.isEmpty()) << listed(faults);
    });
}

// The window opens at least at its design size, converted from twips at the screen's 15 twips a pixel,
// and every control of it lies inside it. An MDI child is measured by its sub-window, border included.
TEST_P(WindowFit, OpensAtItsDesignSizeShowingAllItsControls) {
    const Opening &o = GetParam();
    withWindow([&](QWidget *window) {
        QWidget *outer = qobject_cast<QMdiSubWindow *>(window->parentWidget());
        if (!outer)
            outer = window;
        if (o.design.isValid()) {
            EXPECT_GE(outer->width(), twipsToPx(o.design.width())) << o.name;
            EXPECT_GE(outer->height(), twipsToPx(o.design.height())) << o.name;
        }
        QStringList outside;
        for (QWidget *control : shownControls(window)) {
            if (!window->rect().contains(QRect(control->mapTo(window, QPoint(0, 0)), control->size())))
                outside.append(window_layout::detail::controlName(control, window));
        }
        EXPECT_TRUE(outside.isEmpty()) << o.name << " " << outer->width() << " x " << outer->height()
                                       << " leaves out: " << outside.join(QStringLiteral(", ")).toStdString();
    });
}

INSTANTIATE_TEST_SUITE_P(FramesWindows, WindowFit, ::testing::ValuesIn(kOpenings),
                         [](const ::testing::TestParamInfo<Opening> &row) {
                             return std::string(row.param.name);
                         });

// --- The text check itself ----------------------------------------------------------------------------

// The check reads each kind of control as it draws its text: a fault where the text does not show whole,
// none where it does. Each case places one control (and what covers it) on a window of the program's font.
TEST(TextFaults, FindEachTextThatDoesNotShowWhole) {
    struct Case {
        const char *what;
        std::function<void(QWidget *)> place;
        const char *fault; // "" when the text shows whole
    };
    const Case cases[] = {
        {"label wide enough",
         [](QWidget *w) { (new QLabel(QStringLiteral("Command :"), w))->setGeometry(8, 8, 75, 17); }, ""},
        {"label too narrow",
         [](QWidget *w) { (new QLabel(QStringLiteral("Command :"), w))->setGeometry(8, 8, 60, 17); },
         "needs"},
        // A trailing blank need not show; the visible characters must.
        {"label whose trailing blank runs under its neighbour",
         [](QWidget *w) {
             auto *label = new QLabel(QStringLiteral("Gain : "), w);
             label->setGeometry(8, 8, 60, 17);
             (new QLineEdit(w))
                 ->setGeometry(8 + label->fontMetrics().horizontalAdvance(QStringLiteral("Gain :")), 8, 60,
                               20);
         },
         ""},
        {"label covered by a list drawn above it",
         [](QWidget *w) {
             (new QLabel(QStringLiteral("Command :"), w))->setGeometry(8, 8, 80, 17);
             (new QComboBox(w))->setGeometry(60, 6, 100, 22);
         },
         "covered by QComboBox"},
        {"right-aligned label",
         [](QWidget *w) {
             auto *label = new QLabel(QStringLiteral("Image Max :"), w);
             label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
             label->setGeometry(8, 8, 50, 17);
         },
         "needs"},
        {"wrapped label with the lines it needs",
         [](QWidget *w) {
             auto *label =
                 new QLabel(QStringLiteral("All options are applied after a restart of the programs"), w);
             label->setWordWrap(true);
             label->setGeometry(8, 8, 150, 60);
         },
         ""},
        {"wrapped label one line short",
         [](QWidget *w) {
             auto *label =
                 new QLabel(QStringLiteral("All options are applied after a restart of the programs"), w);
             label->setWordWrap(true);
             label->setGeometry(8, 8, 150, 30);
         },
         "needs"},
        {"button wide enough",
         [](QWidget *w) {
             (new QPushButton(QStringLiteral("Clear Image..."), w))->setGeometry(8, 8, 100, 23);
         },
         ""},
        {"button that loses its first letter",
         [](QWidget *w) {
             (new QPushButton(QStringLiteral("Clear Image..."), w))->setGeometry(8, 8, 81, 23);
         },
         "needs"},
        {"button's mnemonic mark takes no room",
         [](QWidget *w) {
             auto *b = new QPushButton(QStringLiteral("&Retry"), w);
             b->setGeometry(8, 8, b->fontMetrics().horizontalAdvance(QStringLiteral("Retry")) + 8, 23);
         },
         ""},
        {"option button too low for its descenders",
         [](QWidget *w) { (new QRadioButton(QStringLiteral("Symmetry"), w))->setGeometry(8, 8, 100, 12); },
         "needs"},
        {"check box beside its text",
         [](QWidget *w) { (new QCheckBox(QStringLiteral("Repeat"), w))->setGeometry(8, 8, 80, 23); }, ""},
        {"check box whose text runs past it",
         [](QWidget *w) { (new QCheckBox(QStringLiteral("Draw Result"), w))->setGeometry(8, 8, 60, 23); },
         "needs"},
        {"frame caption under a control of the frame",
         [](QWidget *w) {
             auto *frame = new QGroupBox(QStringLiteral("Camera ID :"), w);
             frame->setGeometry(8, 8, 150, 80);
             (new QComboBox(frame))->setGeometry(30, 0, 60, 20);
         },
         "covered by QComboBox"},
        {"frame narrower than its caption",
         [](QWidget *w) {
             (new QGroupBox(QStringLiteral("Connection Parameters"), w))->setGeometry(8, 8, 60, 80);
         },
         "needs"},
        {"control cut off by the panel that holds it",
         [](QWidget *w) {
             auto *panel = new QWidget(w);
             panel->setGeometry(8, 8, 50, 40);
             (new QLabel(QStringLiteral("Command :"), panel))->setGeometry(0, 0, 80, 17);
         },
         "cut off by its parent"},
        {"hidden control", [](QWidget *w) { (new QLabel(QStringLiteral("Command :"), w))->hide(); }, ""},
        {"tab shortened by its bar",
         [](QWidget *w) {
             auto *bar = new QTabBar(w);
             bar->setElideMode(Qt::ElideRight);
             bar->setExpanding(false);
             bar->setUsesScrollButtons(false);
             bar->addTab(QStringLiteral("Contours"));
             bar->addTab(QStringLiteral("Histogram"));
             bar->setGeometry(8, 8, 90, 24);
         },
         "needs"},
        // Tabs out of sight are reached by the bar's arrows: only the shown ones are read.
        {"tabs scrolled under the arrows",
         [](QWidget *w) {
             auto *bar = new QTabBar(w);
             bar->setUsesScrollButtons(true);
             bar->setExpanding(false);
             for (const char *tab : {"General", "Edit", "Filter", "Mask", "Draw", "Contours"})
                 bar->addTab(QString::fromLatin1(tab));
             bar->setGeometry(8, 8, 180, 24);
         },
         ""},
    };
    for (const Case &c : cases) {
        QWidget window;
        window.setObjectName(QStringLiteral("window"));
        QFont font(QStringLiteral("DejaVu Sans"));
        font.setPointSize(9);
        window.setFont(font);
        window.resize(300, 120);
        c.place(&window);
        window.show();
        const QStringList faults = window_layout::textFaults(&window);
        if (QByteArray(c.fault).isEmpty()) {
            EXPECT_TRUE(faults.isEmpty()) << c.what << listed(faults);
        } else {
            ASSERT_EQ(faults.size(), 1) << c.what << listed(faults);
            EXPECT_TRUE(faults[0].startsWith(QStringLiteral("window/"))) << faults[0].toStdString();
            EXPECT_TRUE(faults[0].contains(QString::fromLatin1(c.fault))) << c.what << listed(faults);
        }
    }
}

// --- The image window in the frame, on a screen of a given size ------------------------------------------

// What a start on a screen of the row's size must give.
struct Screen {
    QSize size;
    // "inside": a new image window lies wholly in the frame's child area; "maximised": the frame is.
    const char *expect;
};

void PrintTo(const Screen &s, std::ostream *os) {
    *os << s.size.width() << "x" << s.size.height();
}

class FrameOnScreen : public FrameFixture {};

// Runs in a test program of its own, started by the test below on an offscreen screen of the row's size:
// the frame shown at its opening size, then an image window opened by Go.
TEST_F(FrameOnScreen, DISABLED_OpensAtItsSizeAndHoldsAnImageWindow) {
    const QByteArray expect = qgetenv("GRAYLOOM_FIT_EXPECT");
    ASSERT_FALSE(expect.isEmpty()) << "started without the expectation of its screen";
    QScreen *screen = QGuiApplication::primaryScreen();
    const QString size = QStringLiteral("%1x%2").arg(screen->size().width()).arg(screen->size().height());
    ASSERT_EQ(size, qEnvironmentVariable("GRAYLOOM_FIT_SCREEN")) << "the screen was not set up";
    frmMDI *frame = load(true);
    ASSERT_TRUE(frame->m_bInitialized);
    frame->ShowAtOpeningSize();
    QCoreApplication::sendPostedEvents();
    if (expect == "maximised") {
        EXPECT_TRUE(frame->isMaximized());
        return;
    }
    const QRect available = screen->availableGeometry();
    EXPECT_TRUE(available.contains(frame->frameGeometry()))
        << "frame at " << frame->frameGeometry().x() << "," << frame->frameGeometry().y() << " "
        << frame->frameGeometry().width() << " x " << frame->frameGeometry().height();
    frmImage *image = openImage(frame, 11);
    ASSERT_NE(image, nullptr);
    QCoreApplication::sendPostedEvents();
    const QRect area = frame->mdiArea->viewport()->rect();
    const QRect sub = image->parentWidget()->geometry();
    EXPECT_TRUE(area.contains(sub)) << "child area " << area.width() << " x " << area.height()
                                    << ", image window at " << sub.x() << "," << sub.y() << " " << sub.width()
                                    << " x " << sub.height();
}

class FrameOnScreenOfSize : public ::testing::TestWithParam<Screen> {};

// The frame opens where a whole image window fits beside its panes, on a 1280 x 1024 screen as on any
// screen large enough; on a smaller screen it opens maximised. Each screen needs a program start of its
// own: the test program runs its disabled case on an offscreen screen of that size.
TEST_P(FrameOnScreenOfSize, ANewImageWindowFitsTheFrameAtItsOpeningSize) {
    const Screen &s = GetParam();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QFile config(dir.filePath(QStringLiteral("screen.json")));
    ASSERT_TRUE(config.open(QIODevice::WriteOnly));
    config.write(QStringLiteral(R"({"screens": [{"name": "screen", "x": 0, "y": 0, "width": %1, "height": %2,
                                    "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})")
                     .arg(s.size.width())
                     .arg(s.size.height())
                     .toUtf8());
    config.close();
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("GRAYLOOM_FIT_EXPECT"), QString::fromLatin1(s.expect));
    env.insert(QStringLiteral("GRAYLOOM_FIT_SCREEN"),
               QStringLiteral("%1x%2").arg(s.size.width()).arg(s.size.height()));
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("-platform"), QStringLiteral("offscreen:configfile=") + config.fileName(),
                 QStringLiteral("--gtest_filter=FrameOnScreen.DISABLED_OpensAtItsSizeAndHoldsAnImageWindow"),
                 QStringLiteral("--gtest_also_run_disabled_tests")});
    ASSERT_TRUE(child.waitForFinished(300000)) << "the test program did not end";
    const std::string output = child.readAll().toStdString();
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit) << output;
    EXPECT_EQ(child.exitCode(), 0) << output;
    EXPECT_NE(output.find("[  PASSED  ] 1 test."), std::string::npos) << output;
}

INSTANTIATE_TEST_SUITE_P(Screens, FrameOnScreenOfSize,
                         ::testing::Values(Screen{{1280, 1024}, "inside"}, Screen{{1024, 768}, "maximised"}),
                         [](const ::testing::TestParamInfo<Screen> &row) {
                             return std::to_string(row.param.size.width()) + "x" +
                                    std::to_string(row.param.size.height());
                         });

} // namespace
