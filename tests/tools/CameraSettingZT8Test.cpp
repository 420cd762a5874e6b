// The ZT8 USB camera tool: the reading of the provider's camera answers as plain functions, then the
// window on a remote frame, checked on the image provider's call journal (with the types of the
// parameter elements), the simulated camera, the controls and the boxes shown.
#include "core/Forms.h"
#include "platform/ozar/sim/SimWorld.h"
#include "tests/support/FrameFixture.h"
#include "tests/support/WindowLayout.h"
#include "tools/CameraPropertyRows.h"
#include "tools/frmCameraSettingZT8.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QTest>
#include <QTimer>

namespace {

const QString kServer = QStringLiteral("10.0.0.7");

Variant arr(const QList<Variant> &values) {
    return Variant(VariantArray::fromList(VT_VARIANT, values));
}

// The types of a parameter's elements.
QList<int> elementTypes(const Variant &param) {
    QList<int> out;
    if (param.isArray()) {
        for (const Variant &v : param.array().toList())
            out.append(v.vt());
    }
    return out;
}

// --- Plain parts -------------------------------------------------------------------------------------

TEST(CameraPropertyRows, AutoFlagAndTheBoxOfAFlag) {
    EXPECT_EQ(AutoFlag(0), 2);
    EXPECT_EQ(AutoFlag(1), 1);
    EXPECT_EQ(AutoFlag(2), 1); // a grey box counts as ticked
    // Camera control ticks for every flag but manual; video processing only for automatic.
    const struct {
        qint32 flag;
        bool control;
        bool procAmp;
    } cases[] = {{0, true, false}, {1, true, true}, {2, false, false}, {3, true, false}, {-1, true, false}};
    for (const auto &c : cases) {
        EXPECT_EQ(autoBoxTicked(CameraFamily::Control, c.flag), c.control) << c.flag;
        EXPECT_EQ(autoBoxTicked(CameraFamily::ProcAmp, c.flag), c.procAmp) << c.flag;
    }
    EXPECT_EQ(cameraFamilyInfo(CameraFamily::Control).count(), 7);
    EXPECT_EQ(cameraFamilyInfo(CameraFamily::ProcAmp).count(), 10);
    EXPECT_EQ(cameraFamilyInfo(CameraFamily::ProcAmp).labels[7], QStringLiteral("WhiteBalance : "));
}

// Answers of the wrong shape raise the conversion's error; right ones read as the rows need them.
TEST(CameraPropertyRows, AnswersAreReadWithTheirShapeChecked) {
    const Variant twoDims(VariantArray(VT_VARIANT, QList<ArrayBound>{{0, 5}, {0, 1}}));
    const struct {
        const char *what;
        std::function<void()> read;
        qint32 error; // 0: read without error
    } cases[] = {
        {"range",
         [] {
             readCameraRange(arr({1, 5, 1, 0, 3}));
         },
         0},
        {"range as numeric texts",
         [] {
             readCameraRange(arr({"1", "5", "1", "0", "3"}));
         },
         0},
        // Equal bounds end the reading: the other elements are not needed.
        {"unsupported range of two",
         [] {
             EXPECT_FALSE(readCameraRange(arr({4, 4})).supported);
         },
         0},
        {"range without capability",
         [] {
             readCameraRange(arr({1, 5, 1, 0}));
         },
         ErrNo::SubscriptOutOfRange},
        {"range with a text",
         [] {
             readCameraRange(arr({"low", 5, 1, 0, 3}));
         },
         ErrNo::TypeMismatch},
        {"range beyond 32 bits",
         [] {
             readCameraRange(arr({1, 5e10, 1, 0, 3}));
         },
         ErrNo::Overflow},
        {"range of another shape", [twoDims] { readCameraRange(twoDims); }, ErrNo::SubscriptOutOfRange},
        {"range that is a number", [] { readCameraRange(Variant(qint32(5))); }, ErrNo::TypeMismatch},
        {"value",
         [] {
             readCameraValue(arr({10, 2}));
         },
         0},
        {"value alone", [] { readCameraValue(arr({10})); }, ErrNo::SubscriptOutOfRange},
        {"value as a text",
         [] {
             readCameraValue(arr({"ten", 2}));
         },
         ErrNo::TypeMismatch},
        {"flag as Null",
         [] {
             readCameraValue(arr({10, Variant::null()}));
         },
         ErrNo::InvalidUseOfNull},
        {"format entry of two",
         [] {
             cameraFormatLine(arr({"A", 640}));
         },
         ErrNo::SubscriptOutOfRange},
        {"format entry not an array", [] { cameraFormatLine(Variant("A")); }, ErrNo::TypeMismatch},
        {"format list not an array", [] { cameraFormatLines(Variant()); }, ErrNo::TypeMismatch},
        {"format position outside", [] { cameraFormatPosition(Variant(qint32(3)), 3); },
         ErrNo::InvalidPropertyValue},
        {"format position -1", [] { cameraFormatPosition(Variant(qint32(-1)), 3); },
         ErrNo::InvalidPropertyValue},
        {"format position above 16 bits", [] { cameraFormatPosition(Variant(qint32(70000)), 3); },
         ErrNo::Overflow},
        {"format position as a word", [] { cameraFormatPosition(Variant("two"), 3); }, ErrNo::TypeMismatch},
    };
    for (const auto &c : cases) {
        qint32 error = 0;
        try {
            c.read();
        } catch (const AutomationError &e) {
            error = e.number();
        }
        EXPECT_EQ(error, c.error) << c.what;
    }
    const CameraRange range = readCameraRange(arr({"-13", -1, 1, -6, 3}));
    EXPECT_TRUE(range.supported);
    EXPECT_EQ(range.min, -13);
    EXPECT_EQ(range.max, -1);
    EXPECT_TRUE(range.autoOffered());
    EXPECT_FALSE(readCameraRange(arr({0, 1, 1, 0, 2})).autoOffered());
    // The value keeps the type it came with.
    EXPECT_EQ(readCameraValue(arr({qint16(7), 1})).value.vt(), VT_I2);
    EXPECT_EQ(cameraFormatPosition(Variant("1"), 3), 1);
}

TEST(CameraPropertyRows, FormatLines) {
    EXPECT_EQ(cameraFormatLine(arr({"A", 640, 480})), QStringLiteral("A : (640, 480)"));
    EXPECT_EQ(cameraFormatLine(arr({"RGB24", 2.5, Variant::null()})), QStringLiteral("RGB24 : (2.5, )"));
    // The list's entries from index 0 to its upper bound; extra elements of an entry are not shown.
    EXPECT_EQ(cameraFormatLines(arr({arr({"YUY2", 640, 480, 30}), arr({"MJPG", 1920, 1080})})),
              (QStringList{QStringLiteral("YUY2 : (640, 480)"), QStringLiteral("MJPG : (1920, 1080)")}));
    EXPECT_EQ(cameraFormatLines(arr({})), QStringList());
}

// --- The window --------------------------------------------------------------------------------------

class ZT8Frame : public FrameFixture {
protected:
    void SetUp() override {
        FrameFixture::SetUp();
        frame = load(false, kServer);
        world->clearJournal();
    }
    ozarsim::RemoteController &remote() { return world->remote(kServer); }
    ozarsim::ImageProvider &vexa() { return *remote().vexa; }
    ozarsim::CameraState &camera(int id = 1) { return vexa().camera(id); }
    static bool workspaceHas(const QString &controller) {
        return g_oEngine->Workspaces()->Item(Variant(qint32(0)))->Controllers()->IsMember(controller);
    }

    // The image provider's commands as "ipr" received them.
    QList<ozarsim::JournalEntry> commands(const QString &prefix = QString()) const {
        QList<ozarsim::JournalEntry> out;
        for (const ozarsim::JournalEntry &e : world->journal()) {
            if (e.object == QLatin1String("ipr") && e.member == QLatin1String("Execute") &&
                e.args.value(0).toBstr().startsWith(prefix))
                out.append(e);
        }
        return out;
    }
    QStringList commandTexts(const QString &prefix = QString()) const {
        QStringList out;
        for (const ozarsim::JournalEntry &e : commands(prefix))
            out.append(e.text().mid(int(qstrlen("ipr.Execute"))));
        return out;
    }

    frmMDI *frame = nullptr;
};

class ZT8Tool : public ZT8Frame {
protected:
    void SetUp() override {
        ZT8Frame::SetUp();
        tool = frmCameraSettingZT8::Instance();
        ASSERT_NE(tool, nullptr);
        world->clearJournal();
    }
    void connectCamera(int number = 1) {
        tool->cmbCameraID->setCurrentIndex(number - 1);
        tool->cmdConnect->click();
    }
    bool connected() const {
        return !tool->cmdConnect->isEnabled() && tool->cmdDisconnect->isEnabled() &&
               tool->timerCameraCtrl->isActive();
    }
    // The disconnected state: nothing on the camera can be changed, the poll is off.
    void expectDisconnected() const {
        EXPECT_TRUE(tool->cmdConnect->isEnabled());
        for (QWidget *w :
             std::initializer_list<QWidget *>{tool->cmdDisconnect, tool->cmdSendParam,
                                              tool->cmdSetCameraFormat, tool->cmdSetCameraFrameRate})
            EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
        for (int p = 0; p < 7; ++p)
            EXPECT_FALSE(tool->sldCamCtrl[p]->isEnabled() || tool->txtCamCtrl[p]->isEnabled() ||
                         tool->chkCamCtrl[p]->isEnabled())
                << "camera control " << p;
        for (int p = 0; p < 10; ++p)
            EXPECT_FALSE(tool->sldVideoProcAmp[p]->isEnabled() || tool->txtVideoProcAmp[p]->isEnabled() ||
                         tool->chkVideoProcAmp[p]->isEnabled())
                << "video processing " << p;
        EXPECT_FALSE(tool->timerCameraCtrl->isActive());
        EXPECT_FALSE(tool->cmbCameraID->property("locked").toBool());
        EXPECT_TRUE(tool->cmbCameraID->isEnabled());
    }
    bool iprHasCameraFile(const QString &name = QStringLiteral("Cam1")) const {
        return g_oIpr->Files()->IsMember(name);
    }

    frmCameraSettingZT8 *tool = nullptr;
};

// The load adds "Xelt_CAM" with the frame's address and leaves everything disconnected; the window
// comes back as it is when shown again.
TEST_F(ZT8Tool, TheLoadConnectsXeltCamAndWaitsForACamera) {
    // Shown again: the same window, no second load.
    ASSERT_EQ(frmCameraSettingZT8::Instance(), tool);
    EXPECT_EQ(world->journalTexts(), QStringList());
    ASSERT_EQ(Forms::Find(QStringLiteral("frmCameraSettingZT8")), tool);
    EXPECT_EQ(tool->parentWidget(), nullptr);
    EXPECT_TRUE(workspaceHas(QStringLiteral("Xelt_CAM")));
    EXPECT_EQ(tool->windowTitle(), QStringLiteral("ZT8 USB Camera Setting Tool"));
    expectDisconnected();
    QStringList ids;
    for (int i = 0; i < tool->cmbCameraID->count(); ++i)
        ids.append(tool->cmbCameraID->itemText(i));
    EXPECT_EQ(ids, (QStringList{"1", "2", "3", "4", "5", "6", "7", "8", "9", "10"}));
    EXPECT_EQ(tool->cmbCameraID->currentIndex(), 0);
    EXPECT_FALSE(tool->cmbCameraID->isEditable());
    EXPECT_EQ(tool->cmbCameraFormat->count(), 0);
    EXPECT_EQ(tool->cmbCameraFormat->currentIndex(), -1);
    EXPECT_TRUE(tool->cmbCameraFormat->isEditable());
    EXPECT_EQ(tool->cmbCameraFormat->insertPolicy(), QComboBox::NoInsert);
    EXPECT_EQ(tool->labCameraName->text(), QStringLiteral("Camera : "));
    for (int p = 0; p < 7; ++p) {
        EXPECT_EQ(tool->sldCamCtrl[p]->value(), 0);
        EXPECT_EQ(tool->txtCamCtrl[p]->text(), QStringLiteral("0"));
        EXPECT_FALSE(tool->sldCamCtrl[p]->hasTracking());
    }
    EXPECT_EQ(tool->timerCameraCtrl->interval(), 100);
}

TEST_F(ZT8Frame, TheLoadAddsTheControllerWithTheFramesAddress) {
    frmCameraSettingZT8 *tool = frmCameraSettingZT8::Instance();
    ASSERT_NE(tool, nullptr);
    EXPECT_EQ(world->journalTexts().filter(QStringLiteral("AddController")),
              QStringList{QStringLiteral("Ozar.Workspaces(0).AddController(\"Xelt_CAM\", "
                                         "\"ozarProv.Torvane.ZT8\", \"\", \"Server=10.0.0.7\")")});
}

// A load that fails shows the tool box, and no window stays loaded.
TEST_F(ZT8Frame, AFailedLoadShowsTheToolBoxAndNoWindow) {
    world->injectFault({QStringLiteral("AddController"), QStringLiteral("Xelt_CAM"), 432,
                        QStringLiteral("No such provider"), false});
    EXPECT_EQ(frmCameraSettingZT8::Instance(), nullptr);
    ASSERT_EQ(boxes.shown.size(), 1);
    EXPECT_EQ(boxes.shown[0].text, QStringLiteral("No such provider : 1B0"));
    EXPECT_EQ(boxes.shown[0].style, MsgBox::OKOnly);
    EXPECT_EQ(boxes.shown[0].title, QString());
    EXPECT_EQ(Forms::Find(QStringLiteral("frmCameraSettingZT8")), nullptr);
    EXPECT_FALSE(workspaceHas(QStringLiteral("Xelt_CAM")));
    // The next showing loads afresh.
    frmCameraSettingZT8 *tool = frmCameraSettingZT8::Instance();
    ASSERT_NE(tool, nullptr);
    EXPECT_TRUE(workspaceHas(QStringLiteral("Xelt_CAM")));
}

// Connecting camera 1 of the simulated controller: every read in order with p as I4, and the sets that
// the loaded values start through the row handlers with p as I2.
TEST_F(ZT8Tool, ConnectReadsEveryPropertyInOrder) {
    connectCamera(1);
    ASSERT_TRUE(boxes.shown.isEmpty()) << boxes.shown.value(0).text.toStdString();
    EXPECT_TRUE(connected());
    const QStringList expected{
        // Camera control: exposure is the only property whose value moves its slider.
        "(\"GetRangeCameraCtrl\", Array(1, 0))",
        "(\"GetCameraCtrl\", Array(1, 0))",
        "(\"GetRangeCameraCtrl\", Array(1, 1))",
        "(\"GetCameraCtrl\", Array(1, 1))",
        "(\"GetRangeCameraCtrl\", Array(1, 2))",
        "(\"GetCameraCtrl\", Array(1, 2))",
        "(\"GetRangeCameraCtrl\", Array(1, 3))",
        "(\"GetCameraCtrl\", Array(1, 3))",
        "(\"GetRangeCameraCtrl\", Array(1, 4))",
        "(\"GetCameraCtrl\", Array(1, 4))",
        "(\"SetCameraCtrl\", Array(1, 4, -6, 2))",
        "(\"GetRangeCameraCtrl\", Array(1, 5))", // iris: equal bounds, no value read
        "(\"GetRangeCameraCtrl\", Array(1, 6))",
        "(\"GetCameraCtrl\", Array(1, 6))",
        // Video processing sends every value that moves its slider.
        "(\"GetRangeVideoProcAmp\", Array(1, 0))",
        "(\"GetVideoProcAmp\", Array(1, 0))",
        "(\"GetRangeVideoProcAmp\", Array(1, 1))",
        "(\"GetVideoProcAmp\", Array(1, 1))",
        "(\"SetVideoProcAmp\", Array(1, 1, 32, 2))",
        "(\"GetRangeVideoProcAmp\", Array(1, 2))",
        "(\"GetVideoProcAmp\", Array(1, 2))",
        "(\"GetRangeVideoProcAmp\", Array(1, 3))",
        "(\"GetVideoProcAmp\", Array(1, 3))",
        "(\"SetVideoProcAmp\", Array(1, 3, 64, 2))",
        "(\"GetRangeVideoProcAmp\", Array(1, 4))",
        "(\"GetVideoProcAmp\", Array(1, 4))",
        "(\"SetVideoProcAmp\", Array(1, 4, 3, 2))",
        "(\"GetRangeVideoProcAmp\", Array(1, 5))",
        "(\"GetVideoProcAmp\", Array(1, 5))",
        "(\"SetVideoProcAmp\", Array(1, 5, 100, 2))",
        "(\"GetRangeVideoProcAmp\", Array(1, 6))",
        "(\"GetVideoProcAmp\", Array(1, 6))",
        "(\"SetVideoProcAmp\", Array(1, 6, 1, 2))",
        "(\"GetRangeVideoProcAmp\", Array(1, 7))",
        "(\"GetVideoProcAmp\", Array(1, 7))",
        "(\"SetVideoProcAmp\", Array(1, 7, 4600, 2))",
        "(\"GetRangeVideoProcAmp\", Array(1, 8))",
        "(\"GetVideoProcAmp\", Array(1, 8))",
        "(\"SetVideoProcAmp\", Array(1, 8, 1, 2))",
        "(\"GetRangeVideoProcAmp\", Array(1, 9))",
        "(\"GetVideoProcAmp\", Array(1, 9))",
        "(\"GetCameraFormatList\", 1)",
        "(\"GetCameraFormat\", 1)",
        "(\"GetCameraFrameRate\", Array(1, Empty))",
    };
    EXPECT_EQ(commandTexts(), expected);
    for (const ozarsim::JournalEntry &e : commands()) {
        const QString name = e.args[0].toBstr();
        const QList<int> types = elementTypes(e.args[1]);
        if (name.startsWith(QLatin1String("Set"))) {
            EXPECT_EQ(types, (QList<int>{VT_I4, VT_I2, VT_I4, VT_I4})) << name.toStdString();
        } else if (name.contains(QLatin1String("Ctrl")) || name.contains(QLatin1String("ProcAmp"))) {
            EXPECT_EQ(types, (QList<int>{VT_I4, VT_I4})) << name.toStdString();
        }
    }
    EXPECT_EQ(world->journalTexts().filter(QStringLiteral("AddFile")),
              QStringList{QStringLiteral("ipr.AddFile(\"Cam1\", \"ID=1\")")});

    EXPECT_EQ(tool->labCameraName->text(), QStringLiteral("Camera : Camera 1"));
    // Rows: enabled when supported, Auto usable where both modes are offered; values as read, also where
    // the new bounds moved the slider before the value came (zoom).
    const char *controlValues[] = {"0", "0", "0", "100", "-6", "0", "0"};
    for (int p = 0; p < 7; ++p) {
        EXPECT_EQ(tool->sldCamCtrl[p]->isEnabled(), p != 5) << p;
        EXPECT_EQ(tool->txtCamCtrl[p]->isEnabled(), p != 5) << p;
        EXPECT_EQ(tool->chkCamCtrl[p]->isEnabled(), p == 4 || p == 6) << p;
        EXPECT_EQ(tool->txtCamCtrl[p]->text(), QLatin1String(controlValues[p])) << p;
        EXPECT_FALSE(tool->chkCamCtrl[p]->isChecked()) << p;
    }
    EXPECT_EQ(tool->sldCamCtrl[4]->minimum(), -13);
    EXPECT_EQ(tool->sldCamCtrl[4]->maximum(), -1);
    EXPECT_EQ(tool->sldCamCtrl[6]->singleStep(), 5);
    const char *procValues[] = {"0", "32", "0", "64", "3", "100", "1", "4600", "1", "0"};
    for (int p = 0; p < 10; ++p) {
        EXPECT_TRUE(tool->sldVideoProcAmp[p]->isEnabled()) << p;
        EXPECT_EQ(tool->chkVideoProcAmp[p]->isEnabled(), p == 7) << p;
        EXPECT_EQ(tool->txtVideoProcAmp[p]->text(), QLatin1String(procValues[p])) << p;
        EXPECT_EQ(tool->sldVideoProcAmp[p]->value(), QString::fromLatin1(procValues[p]).toInt()) << p;
    }
    EXPECT_EQ(tool->sldVideoProcAmp[7]->minimum(), 2800);
    EXPECT_EQ(tool->sldVideoProcAmp[7]->singleStep(), 10);

    QStringList lines;
    for (int i = 0; i < tool->cmbCameraFormat->count(); ++i)
        lines.append(tool->cmbCameraFormat->itemText(i));
    EXPECT_EQ(lines, (QStringList{"YUY2 : (640, 480)", "YUY2 : (1280, 720)", "MJPG : (1920, 1080)"}));
    EXPECT_EQ(tool->cmbCameraFormat->currentIndex(), 0);
    EXPECT_EQ(tool->txtCameraFrameRate->text(), QStringLiteral("30"));
    for (QWidget *w : std::initializer_list<QWidget *>{tool->cmdSendParam, tool->cmdSetCameraFormat,
                                                       tool->cmdSetCameraFrameRate, tool->cmbCameraFormat})
        EXPECT_TRUE(w->isEnabled()) << w->objectName().toStdString();
    // Locked, not greyed.
    EXPECT_TRUE(tool->cmbCameraID->property("locked").toBool());
    EXPECT_TRUE(tool->cmbCameraID->isEnabled());
}

// The Auto box of a row as the flag read ticks it, usable only for capability 3; a ticked box sets the
// automatic mode through the Auto handling (p as I2), and the slider stays enabled.
TEST_F(ZT8Tool, TheFlagReadSetsTheAutoBox) {
    const struct {
        CameraFamily family;
        qint32 caps;
        qint32 flag;
        bool ticked;
    } cases[] = {
        {CameraFamily::Control, 3, 0, true},  {CameraFamily::Control, 3, 1, true},
        {CameraFamily::Control, 3, 2, false}, {CameraFamily::Control, 3, 3, true},
        {CameraFamily::Control, 2, 1, true}, // shown, but not usable
        {CameraFamily::ProcAmp, 3, 0, false}, {CameraFamily::ProcAmp, 3, 1, true},
        {CameraFamily::ProcAmp, 3, 2, false}, {CameraFamily::ProcAmp, 3, 3, false},
        {CameraFamily::ProcAmp, 1, 1, true},
    };
    for (const auto &c : cases) {
        const bool control = c.family == CameraFamily::Control;
        const int p = control ? 0 : 7;
        ozarsim::CameraProperty &prop = control ? camera().control[size_t(p)] : camera().procAmp[size_t(p)];
        prop.caps = c.caps;
        prop.flag = c.flag;
        // Starting cleared, so that a ticked result is a change that runs the Auto handling.
        tool->cmdDisconnect_Click();
        QCheckBox *box = control ? tool->chkCamCtrl[p] : tool->chkVideoProcAmp[p];
        QSlider *slider = control ? tool->sldCamCtrl[p] : tool->sldVideoProcAmp[p];
        {
            const QSignalBlocker quiet(box);
            box->setChecked(false);
        }
        world->clearJournal();
        connectCamera(1);
        const std::string what = (control ? "camera control, caps " : "video processing, caps ") +
                                 std::to_string(c.caps) + ", flag " + std::to_string(c.flag);
        ASSERT_TRUE(boxes.shown.isEmpty()) << what;
        EXPECT_EQ(box->isChecked(), c.ticked) << what;
        EXPECT_EQ(box->isEnabled(), c.caps == 3) << what;
        EXPECT_TRUE(slider->isEnabled()) << what;
        const QString set = control ? QStringLiteral("SetCameraCtrl") : QStringLiteral("SetVideoProcAmp");
        const QList<ozarsim::JournalEntry> sets = commands(set);
        if (c.ticked) {
            ASSERT_FALSE(sets.isEmpty()) << what;
            EXPECT_EQ(sets[0].args[1].array().at(3), Variant(qint32(1))) << what;
            EXPECT_EQ(sets[0].args[1].array().at(1).vt(), VT_I2) << what;
            EXPECT_EQ(prop.flag, 1) << what;
        }
    }
}

// The user's Auto box: the current value goes back as read with flag 1 or 2, and the slider follows
// the accepted set only.
TEST_F(ZT8Tool, TheAutoBoxSetsTheModeWithTheValueRead) {
    connectCamera(1);
    world->clearJournal();
    tool->chkCamCtrl[4]->click();
    EXPECT_EQ(commandTexts(),
              (QStringList{"(\"GetCameraCtrl\", Array(1, 4))", "(\"SetCameraCtrl\", Array(1, 4, -6, 1))"}));
    EXPECT_EQ(elementTypes(commands()[0].args[1]), (QList<int>{VT_I4, VT_I2}));
    EXPECT_FALSE(tool->sldCamCtrl[4]->isEnabled());
    EXPECT_EQ(camera().control[4].flag, 1);

    world->clearJournal();
    tool->chkCamCtrl[4]->click();
    EXPECT_EQ(commandTexts(),
              (QStringList{"(\"GetCameraCtrl\", Array(1, 4))", "(\"SetCameraCtrl\", Array(1, 4, -6, 2))"}));
    EXPECT_TRUE(tool->sldCamCtrl[4]->isEnabled());

    // A refused set leaves the slider and does not put the box back.
    world->injectFault(
        {QStringLiteral("Execute"), QStringLiteral("SetCameraCtrl"), 5, QStringLiteral("no"), false});
    tool->chkCamCtrl[4]->click();
    EXPECT_TRUE(tool->chkCamCtrl[4]->isChecked());
    EXPECT_TRUE(tool->sldCamCtrl[4]->isEnabled());
    // A refused read sends nothing.
    world->injectFault(
        {QStringLiteral("Execute"), QStringLiteral("GetVideoProcAmp"), 5, QStringLiteral("no"), false});
    world->clearJournal();
    tool->chkVideoProcAmp[7]->click();
    EXPECT_EQ(commandTexts(), QStringList{"(\"GetVideoProcAmp\", Array(1, 7))"});
    EXPECT_TRUE(boxes.shown.isEmpty());

    // The value goes back with the type the provider gave it.
    vexa().setCannedResult(QStringLiteral("GetVideoProcAmp"), arr({qint16(5000), qint32(2)}));
    world->clearJournal();
    tool->chkVideoProcAmp[7]->setChecked(false);
    const QList<ozarsim::JournalEntry> sets = commands(QStringLiteral("SetVideoProcAmp"));
    ASSERT_EQ(sets.size(), 1);
    EXPECT_EQ(elementTypes(sets[0].args[1]), (QList<int>{VT_I4, VT_I2, VT_I2, VT_I4}));
    EXPECT_EQ(camera().procAmp[7].value, 5000);
}

// A slider's change: camera control sends only in manual mode, video processing always with the box's
// flag; the value box shows the slider either way.
TEST_F(ZT8Tool, SlidersSendTheirValue) {
    connectCamera(1);
    const struct {
        CameraFamily family;
        int p;
        bool ticked;
        int value;
        const char *sent; // nullptr: nothing
    } cases[] = {
        {CameraFamily::Control, 0, false, 50, "(\"SetCameraCtrl\", Array(1, 0, 50, 2))"},
        {CameraFamily::Control, 4, true, -2, nullptr},
        {CameraFamily::ProcAmp, 7, false, 5000, "(\"SetVideoProcAmp\", Array(1, 7, 5000, 2))"},
        {CameraFamily::ProcAmp, 7, true, 5100, "(\"SetVideoProcAmp\", Array(1, 7, 5100, 1))"},
    };
    for (const auto &c : cases) {
        const bool control = c.family == CameraFamily::Control;
        QCheckBox *box = control ? tool->chkCamCtrl[c.p] : tool->chkVideoProcAmp[c.p];
        QSlider *slider = control ? tool->sldCamCtrl[c.p] : tool->sldVideoProcAmp[c.p];
        QLineEdit *text = control ? tool->txtCamCtrl[c.p] : tool->txtVideoProcAmp[c.p];
        box->setChecked(c.ticked);
        world->clearJournal();
        slider->setValue(c.value);
        EXPECT_EQ(commandTexts(), c.sent ? QStringList{QLatin1String(c.sent)} : QStringList()) << c.p;
        if (c.sent) {
            EXPECT_EQ(elementTypes(commands()[0].args[1]), (QList<int>{VT_I4, VT_I2, VT_I4, VT_I4}));
        }
        EXPECT_EQ(text->text(), QString::number(c.value)) << c.p;
    }
    // The ticked camera-control slider is put back by the next poll, which sends nothing.
    world->clearJournal();
    tool->timerCameraCtrl_Timer();
    EXPECT_EQ(commandTexts(), QStringList{"(\"GetCameraCtrl\", Array(1, 4))"});
    EXPECT_EQ(tool->sldCamCtrl[4]->value(), -6);
    EXPECT_EQ(tool->txtCamCtrl[4]->text(), QStringLiteral("-6"));
    EXPECT_TRUE(boxes.shown.isEmpty());
}

// The poll reads the ticked camera-control rows only (p as I4) and shows what the camera does now.
TEST_F(ZT8Tool, ThePollFollowsAutomaticCameraControls) {
    connectCamera(1);
    tool->chkCamCtrl[4]->setChecked(true);
    tool->chkCamCtrl[6]->setChecked(true);
    tool->chkVideoProcAmp[7]->setChecked(true);
    camera().control[4].value = -3;
    camera().control[6].value = 120;
    world->clearJournal();
    tool->timerCameraCtrl_Timer();
    EXPECT_EQ(commandTexts(),
              (QStringList{"(\"GetCameraCtrl\", Array(1, 4))", "(\"GetCameraCtrl\", Array(1, 6))"}));
    for (const ozarsim::JournalEntry &e : commands())
        EXPECT_EQ(elementTypes(e.args[1]), (QList<int>{VT_I4, VT_I4}));
    EXPECT_EQ(tool->sldCamCtrl[4]->value(), -3);
    EXPECT_EQ(tool->txtCamCtrl[6]->text(), QStringLiteral("120"));
    // The timer drives it while connected.
    world->clearJournal();
    camera().control[4].value = -4;
    EXPECT_TRUE(QTest::qWaitFor([this] { return tool->sldCamCtrl[4]->value() == -4; }, 2000));
}

TEST_F(ZT8Tool, FormatAndFrameRateSets) {
    connectCamera(1);
    world->clearJournal();
    tool->cmbCameraFormat->setCurrentIndex(2);
    tool->cmdSetCameraFormat->click();
    EXPECT_EQ(commandTexts(), QStringList{"(\"SetCameraFormat\", Array(1, 2))"});
    EXPECT_EQ(elementTypes(commands()[0].args[1]), (QList<int>{VT_I4, VT_I2}));
    EXPECT_EQ(camera().formatIndex, 2);
    EXPECT_TRUE(tool->cmdSetCameraFormat->isEnabled());

    // The set's answer is ignored; the read-back shows the provider's rate, also after a refused text.
    const struct {
        const char *typed;
        const char *shown;
    } rates[] = {{"15", "15"}, {"fast", "15"}, {" 20 ", "20"}, {"", "20"}};
    for (const auto &r : rates) {
        world->clearJournal();
        tool->txtCameraFrameRate->setText(QLatin1String(r.typed));
        tool->cmdSetCameraFrameRate->click();
        const QString quoted = QLatin1Char('"') + QLatin1String(r.typed) + QLatin1Char('"');
        EXPECT_EQ(commandTexts(), (QStringList{"(\"SetCameraFrameRate\", Array(1, " + quoted + "))",
                                               "(\"GetCameraFrameRate\", Array(1, " + quoted + "))"}))
            << r.typed;
        EXPECT_EQ(tool->txtCameraFrameRate->text(), QLatin1String(r.shown)) << r.typed;
        EXPECT_TRUE(tool->cmdSetCameraFrameRate->isEnabled());
    }
    // A refused read empties the box.
    world->injectFault(
        {QStringLiteral("Execute"), QStringLiteral("GetCameraFrameRate"), 5, QStringLiteral("no"), false});
    tool->cmdSetCameraFrameRate->click();
    EXPECT_EQ(tool->txtCameraFrameRate->text(), QString());
    EXPECT_TRUE(boxes.shown.isEmpty());
    EXPECT_TRUE(connected());
}

// Disconnect removes the camera file and disables the camera's controls, which keep what they show.
TEST_F(ZT8Tool, DisconnectRemovesTheCameraFile) {
    connectCamera(1);
    ASSERT_TRUE(iprHasCameraFile());
    tool->cmdDisconnect->click();
    EXPECT_FALSE(iprHasCameraFile());
    expectDisconnected();
    EXPECT_EQ(tool->labCameraName->text(), QStringLiteral("Camera :"));
    EXPECT_FALSE(tool->cmbCameraFormat->isEnabled());
    EXPECT_EQ(tool->cmbCameraFormat->count(), 3);
    EXPECT_EQ(tool->txtCamCtrl[4]->text(), QStringLiteral("-6"));
    EXPECT_EQ(tool->txtCameraFrameRate->text(), QStringLiteral("30"));
    EXPECT_TRUE(workspaceHas(QStringLiteral("Xelt_CAM")));
    // Connecting again works on the same file name.
    connectCamera(2);
    EXPECT_TRUE(connected());
    EXPECT_TRUE(iprHasCameraFile(QStringLiteral("Cam2")));
    EXPECT_EQ(tool->labCameraName->text(), QStringLiteral("Camera : Camera 2"));
}

// Closing by the user or by the frame's exit removes "Xelt_CAM" and, when connected, the camera file;
// "@CAM_COUNT" stays on "ipr".
TEST_F(ZT8Tool, ClosingRemovesTheControllerAndTheCameraFile) {
    const struct {
        const char *how;
        bool connect;
        bool byFrame;
    } cases[] = {{"user, connected", true, false},
                 {"user, disconnected", false, false},
                 {"frame, connected", true, true}};
    for (const auto &c : cases) {
        if (!tool) {
            tool = frmCameraSettingZT8::Instance();
            ASSERT_NE(tool, nullptr) << c.how;
        }
        tool->show();
        if (c.connect)
            connectCamera(1);
        ASSERT_EQ(iprHasCameraFile(), c.connect) << c.how;
        QPointer<frmCameraSettingZT8> watched(tool);
        if (c.byFrame) {
            g_bScriptModified = false; // no exit question
            ASSERT_TRUE(Forms::Unload(frame, vbFormCode));
        } else {
            tool->close();
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(watched.isNull()) << c.how;
        EXPECT_EQ(Forms::Find(QStringLiteral("frmCameraSettingZT8")), nullptr) << c.how;
        EXPECT_FALSE(workspaceHas(QStringLiteral("Xelt_CAM"))) << c.how;
        EXPECT_FALSE(iprHasCameraFile()) << c.how;
        EXPECT_TRUE(g_oIpr->Variables()->IsMember(QStringLiteral("@CAM_COUNT"))) << c.how;
        tool = nullptr;
    }
    EXPECT_TRUE(boxes.shown.isEmpty()) << boxes.shown.value(0).text.toStdString();
}

// A camera beyond "@CAM_COUNT" is refused with only the variable added; the count is the controller's
// image provider's, which a scenario's "usbCameras" presets.
TEST_F(ZT8Tool, ACameraBeyondTheCountIsNotConnected) {
    vexa().setCamCount(2);
    connectCamera(3);
    ASSERT_EQ(boxes.shown.size(), 1);
    EXPECT_EQ(boxes.shown[0].text, QStringLiteral("Camera is not connected."));
    EXPECT_EQ(boxes.shown[0].style, MsgBox::OKOnly);
    EXPECT_EQ(boxes.shown[0].title, QString());
    EXPECT_EQ(world->journalTexts(), (QStringList{"ipr.AddVariable(\"@CAM_COUNT\", \"@IfNotMember=True\")",
                                                  "ipr/@CAM_COUNT.Value()"}));
    expectDisconnected();
    EXPECT_EQ(tool->labCameraName->text(), QStringLiteral("Camera : "));

    connectCamera(2);
    EXPECT_TRUE(connected());
    tool->cmdDisconnect_Click();

    QFile scenario(file(QStringLiteral("scenario.json")));
    ASSERT_TRUE(scenario.open(QIODevice::WriteOnly));
    scenario.write(R"({"remote": {"10.0.0.7": {"usbCameras": 3}}})");
    scenario.close();
    world->loadScenario(scenario.fileName());
    boxes.shown.clear();
    connectCamera(3);
    EXPECT_TRUE(boxes.shown.isEmpty());
    EXPECT_TRUE(connected());
}

// Answers of the wrong shape show the tool box once and disconnect; the window stays usable.
TEST_F(ZT8Tool, WrongShapedAnswersShowTheBoxThenDisconnect) {
    const struct {
        const char *command;
        Variant answer;
        const char *box;
    } cases[] = {
        {"GetRangeCameraCtrl", arr({1, 5, 1}), "Subscript out of range : 9"},
        {"GetRangeVideoProcAmp", arr({"low", "high", 1, 0, 3}), "Type mismatch : D"},
        {"GetCameraCtrl", arr({5}), "Subscript out of range : 9"},
        {"GetVideoProcAmp", Variant(qint32(5)), "Type mismatch : D"},
        {"GetVideoProcAmp", arr({5e10, 2}), "Overflow : 6"},
        {"GetCameraFormatList", arr({arr({"A", 640})}), "Subscript out of range : 9"},
        {"GetCameraFormat", Variant(qint32(3)), "Invalid property value : 17C"},
        {"GetCameraFormat", Variant(qint32(70000)), "Overflow : 6"},
        {"GetCameraFrameRate", Variant::null(), "Invalid use of Null : 5E"},
    };
    for (const auto &c : cases) {
        const QString command = QLatin1String(c.command);
        vexa().setCannedResult(command, c.answer);
        boxes.shown.clear();
        connectCamera(1);
        ASSERT_EQ(boxes.shown.size(), 1) << c.command;
        EXPECT_EQ(boxes.shown[0].text, QLatin1String(c.box)) << c.command;
        EXPECT_EQ(boxes.shown[0].style, MsgBox::OKOnly);
        expectDisconnected();
        EXPECT_FALSE(iprHasCameraFile()) << c.command;
        EXPECT_EQ(tool->labCameraName->text(), QStringLiteral("Camera :"));
        vexa().clearCannedResult(command);
    }

    // In the poll and in the Auto handling alike.
    boxes.shown.clear();
    connectCamera(1);
    ASSERT_TRUE(connected());
    tool->chkCamCtrl[4]->setChecked(true);
    vexa().setCannedResult(QStringLiteral("GetCameraCtrl"), arr({}));
    tool->timerCameraCtrl_Timer();
    ASSERT_EQ(boxes.shown.size(), 1);
    EXPECT_EQ(boxes.shown[0].text, QStringLiteral("Subscript out of range : 9"));
    expectDisconnected();

    vexa().clearCannedResult(QStringLiteral("GetCameraCtrl"));
    connectCamera(1);
    ASSERT_TRUE(connected());
    vexa().setCannedResult(QStringLiteral("GetCameraCtrl"), Variant("x"));
    boxes.shown.clear();
    tool->chkCamCtrl[6]->click();
    ASSERT_EQ(boxes.shown.size(), 1);
    EXPECT_EQ(boxes.shown[0].text, QStringLiteral("Type mismatch : D"));
    expectDisconnected();
}

// A failure that is not an answer (the file's ID cannot be read) ends the connect the same way.
TEST_F(ZT8Tool, AFailedFileReadEndsTheConnect) {
    world->injectFault({QStringLiteral("Help"), QStringLiteral("Cam1"), 91, QStringLiteral("gone"), false});
    connectCamera(1);
    ASSERT_EQ(boxes.shown.size(), 1);
    EXPECT_EQ(boxes.shown[0].text, QStringLiteral("gone : 5B"));
    expectDisconnected();
    EXPECT_FALSE(iprHasCameraFile());
}

TEST_F(ZT8Tool, LayoutAndPicture) {
    tool->show();
    connectCamera(1);
    EXPECT_EQ(tool->size(), QSize(776, 414));
    EXPECT_TRUE(tool->windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_TRUE(tool->windowFlags() & Qt::WindowMaximizeButtonHint);
    const struct {
        QWidget *control;
        QRect place;
    } places[] = {
        {tool->cmbCameraID, QRect(80, 8, 81, 20)},
        {tool->cmdSendParam, QRect(344, 8, 81, 23)},
        {tool->labCameraName, QRect(440, 16, 329, 17)},
        {tool->fraCameraFormat, QRect(8, 40, 377, 81)},
        {tool->fraCamCtrl[0], QRect(8, 128, 377, 281)},
        {tool->fraCamCtrl[1], QRect(392, 40, 377, 369)},
        {tool->labCamCtrl[1], QRect(8, 73, 67, 17)},
        {tool->sldCamCtrl[6], QRect(80, 233, 193, 25)},
        {tool->txtVideoProcAmp[9], QRect(288, 337, 33, 18)},
        {tool->chkVideoProcAmp[0], QRect(344, 37, 17, 17)},
    };
    for (const auto &p : places)
        EXPECT_EQ(p.control->geometry(), p.place) << p.control->objectName().toStdString();
    // The design's own overlaps: the camera label runs 15 twips into the list, and the video-processing
    // labels 10 twips into their sliders.
    QList<QPair<QString, QString>> designed{{QStringLiteral("labCameraID"), QStringLiteral("cmbCameraID")}};
    for (int p = 0; p < 10; ++p)
        designed.append(
            {QStringLiteral("labVideoProcAmp_%1").arg(p), QStringLiteral("sldVideoProcAmp_%1").arg(p)});
    EXPECT_EQ(window_layout::layoutFaults(tool, designed), QStringList());
    // Every caption reads whole, and a value box shows four digits.
    for (const QLabel *label : tool->findChildren<QLabel *>())
        EXPECT_LE(label->fontMetrics().horizontalAdvance(label->text()), label->width())
            << label->objectName().toStdString();
    EXPECT_LE(tool->txtVideoProcAmp[7]->fontMetrics().horizontalAdvance(tool->txtVideoProcAmp[7]->text()) + 8,
              tool->txtVideoProcAmp[7]->width());
    // Controls keep their places when the window grows.
    tool->resize(900, 500);
    EXPECT_EQ(tool->fraCamCtrl[1]->geometry(), QRect(392, 40, 377, 369));
    tool->resize(776, 414);
    EXPECT_FALSE(window_layout::saveScreenshot(tool, QStringLiteral("frmCameraSettingZT8")).isEmpty());
}

} // namespace
