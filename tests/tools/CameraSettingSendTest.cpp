// Send of the ZT8 USB camera tool: the program text and the 37 static values as plain functions, then
// Send on a connected tool, checked on the calls of "Xelt_CAM" and on what the simulated controller stored.
#include "core/Forms.h"
#include "platform/ozar/sim/SimWorld.h"
#include "tests/support/ErrorOf.h"
#include "tests/support/FrameFixture.h"
#include "tests/support/NotAFile.h"
#include "tools/CameraSettingTransfer.h"
#include "tools/frmCameraSettingZT8.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QTemporaryDir>

#include <optional>

namespace {

// Passed to load() in SetUp and used by remote() to find the simulated controller that the tool
// connects to.
const QString kServer = QStringLiteral("10.0.0.7");

// --- Plain parts -------------------------------------------------------------------------------------

// Lines end at CR or CR LF and each is sent with CR LF; a lone LF stays inside its line.
TEST(CameraSettingProgram, LinesEndWithCrLf) {
    // Each row pairs file bytes with the expected text. For example, "A\r\r\nB" splits at the lone
    // CR and then at CR LF, giving "A", an empty line and "B", hence "A\r\n\r\nB\r\n". Empty input
    // gives empty text, with no CR LF added.
    const struct {
        QByteArray bytes;
        const char *text;
    } cases[] = {
        {"", ""},
        {"A", "A\r\n"},
        {"A\r\nB", "A\r\nB\r\n"},
        {"A\rB\r", "A\r\nB\r\n"},
        {"A\nB\n", "A\nB\n\r\n"},
        {"A\r\n\r\n", "A\r\n\r\n"},
        {"\r", "\r\n"},
        {"A\r\r\nB", "A\r\n\r\nB\r\n"},
        {"A\n\rB", "A\n\r\nB\r\n"},
    };
    // The failure output names the input bytes, since nothing else tells the rows apart.
    for (const auto &c : cases)
        EXPECT_EQ(CameraSettingProgramText(c.bytes), QLatin1String(c.text)) << c.bytes.toStdString();
}

// The first input is é as valid UTF-8. The second has a lone 0xE9 byte, which is not valid UTF-8,
// so it is read as Latin-1 and yields the same é.
TEST(CameraSettingProgram, Utf8WithLatin1AsTheFallback) {
    EXPECT_EQ(CameraSettingProgramText("x = \"caf\xc3\xa9\""), QStringLiteral("x = \"caf\u00e9\"\r\n"));
    EXPECT_EQ(CameraSettingProgramText("x = \"caf\xe9\""), QStringLiteral("x = \"caf\u00e9\"\r\n"));
}

// A program file that is no regular file is one that cannot be read, refused without waiting on it.
TEST(CameraSettingProgram, AFileThatIsNoRegularFileIsAnAccessError) {
    QTemporaryDir dir;
    // The program file is looked up in the directory this variable names, so each special file is
    // made there. The variable is unset at the end so later tests do not look in the removed
    // temporary directory.
    qputenv("GRAYLOOM_APP_DIR", dir.path().toUtf8());
    for (const NotAFileKind kind : kNotAFileKinds) {
        const NotAFile special(kind, dir.filePath(QString::fromLatin1(kCameraSettingProgram)));
        const std::string what = special.what();
        ASSERT_TRUE(special.made()) << what;
        // finishesWithin bounds the read, so a kind that would block on open (such as a pipe with
        // no writer) fails this check instead of hanging the run.
        EXPECT_EQ(finishesWithin(what, [] { return errorOf([] { ReadCameraSettingProgram(); }); }),
                  ErrNo::PathFileAccess)
            << what;
        EXPECT_FALSE(special.blocked()) << what;
        // Removed so that the next kind can be made at the same path.
        QFile::remove(dir.filePath(QString::fromLatin1(kCameraSettingProgram)));
    }
    qunsetenv("GRAYLOOM_APP_DIR");
}

// The frame rate's text: a decimal number with ".", rounded half to even.
TEST(CameraSettingProgram, FrameRateText) {
    // Rows give the text, the expected value and the expected error number (0 for none). 13 and 6
    // are the numbers this file later shows as "Type mismatch" and "Overflow". 2147483647.4 rounds
    // down to the largest qint32, while 2147483647.5 rounds to 2147483648 and overflows; "-0.5"
    // rounds to 0.
    const struct {
        const char *text;
        qint32 value;
        qint32 error;
    } cases[] = {
        {"30", 30, 0},
        {" 29.5 ", 30, 0},
        {"28.5", 28, 0},
        {"-0.5", 0, 0},
        {"1e3", 1000, 0},
        {"+15", 15, 0},
        {"2147483647.4", 2147483647, 0},
        {"2147483647.5", 0, 6},
        {"1e10", 0, 6},
        {"1e400", 0, 6},
        {"fast", 0, 13},
        {"", 0, 13},
        {"  ", 0, 13},
        {"30fps", 0, 13},
        {"29,5", 0, 13}, // not the decimal point here
        {"&H1E", 0, 13}, // no hexadecimal
        {"True", 0, 13},
    };
    for (const auto &c : cases) {
        // Reset for each row: when the conversion raises, the assignment never runs, so a failing
        // row must leave 0.
        qint32 value = 0;
        EXPECT_EQ(errorOf([&] { value = CameraFrameRateValue(QLatin1String(c.text)); }), c.error) << c.text;
        EXPECT_EQ(value, c.value) << c.text;
    }
}

// The 37 parameters: names, order, index and value types as the controller program expects them.
TEST(CameraSettingProgram, TheThirtySevenParameters) {
    // Every slot gets a distinct value so that a parameter out of place shows. For example,
    // cameraPosition 2 is sent as lCameraID 3, and "29.5" is sent as 30.
    CameraSettingSnapshot s;
    s.cameraPosition = 2;
    s.formatPosition = 1;
    s.frameRateText = QStringLiteral("29.5");
    for (int p = 0; p < 7; ++p) {
        s.controlValues[size_t(p)] = 100 + p;
        s.controlAuto[size_t(p)] = p % 2;
    }
    for (int p = 0; p < 10; ++p) {
        s.procAmpValues[size_t(p)] = -p;
        s.procAmpAuto[size_t(p)] = p == 3 ? 1 : 0;
    }
    const QList<Variant> params = CameraSettingParameters(s);
    // 37 is 3 single values plus 7 + 7 + 10 + 10 array entries, the counts the expected list below
    // is built from.
    ASSERT_EQ(params.size(), 37);

    struct Expected {
        QString variable;
        Variant index; // Empty, or the one index element
        Variant value;
    };
    // Only lCameraID has no index. The format and frame rate use a 16-bit index 2, the array
    // entries a 32-bit index p, and only the format value itself is 16-bit.
    QList<Expected> expected{
        {QStringLiteral("lCameraID"), Variant(), Variant(qint32(3))},
        {QStringLiteral("CAMFMT_PRMS"), Variant(qint16(2)), Variant(qint16(1))},
        {QStringLiteral("CAMFPS_PRMS"), Variant(qint16(2)), Variant(qint32(30))},
    };
    for (qint32 p = 0; p < 7; ++p)
        expected.append({QStringLiteral("CAMCTRL_PRMS"), Variant(p), Variant(qint32(100 + p))});
    // A set auto flag is sent as 1 and a clear one as 2, so odd p gives 1 here.
    for (qint32 p = 0; p < 7; ++p)
        expected.append({QStringLiteral("CAMCTRL_FLGS"), Variant(p), Variant(qint32(p % 2 ? 1 : 2))});
    for (qint32 p = 0; p < 10; ++p)
        expected.append({QStringLiteral("VIDEOPROCAMP_PRMS"), Variant(p), Variant(qint32(-p))});
    for (qint32 p = 0; p < 10; ++p)
        expected.append({QStringLiteral("VIDEOPROCAMP_FLGS"), Variant(p), Variant(qint32(p == 3 ? 1 : 2))});

    // Each parameter is a five-element variant array: the program name, an empty string, the
    // variable, the index array or Empty, and a two-element array of the value followed by
    // qint16(3).
    for (int i = 0; i < 37; ++i) {
        const Variant &param = params[i];
        ASSERT_EQ(param.vt(), VT_ARRAY | VT_VARIANT) << i;
        const VariantArray &a = param.array();
        ASSERT_EQ(a.size(), 5) << i;
        EXPECT_EQ(a.at(0), Variant(QStringLiteral("CameraSetting"))) << i;
        EXPECT_EQ(a.at(1), Variant(QString())) << i;
        EXPECT_EQ(a.at(2), Variant(expected[i].variable)) << i;
        if (expected[i].index.isEmpty())
            EXPECT_TRUE(a.at(3).isEmpty()) << i;
        else
            EXPECT_EQ(a.at(3), Variant(VariantArray::fromList(VT_VARIANT, {expected[i].index}))) << i;
        EXPECT_EQ(a.at(4),
                  Variant(VariantArray::fromList(VT_VARIANT, {expected[i].value, Variant(qint16(3))})))
            << i << " " << expected[i].variable.toStdString();
    }

    // A bad frame rate raises before anything exists.
    s.frameRateText = QStringLiteral("fast");
    // The frame rate conversion raises before any parameter list is returned.
    EXPECT_EQ(errorOf([&] { CameraSettingParameters(s); }), ErrNo::TypeMismatch);
}

// --- Send on the window ----------------------------------------------------------------------------------

class ZT8Send : public FrameFixture {
protected:
    void SetUp() override {
        FrameFixture::SetUp();
        // Connecting must enable Send. The journal is cleared afterwards so each test sees only
        // the calls it causes.
        load(false, kServer);
        tool = frmCameraSettingZT8::Instance();
        ASSERT_NE(tool, nullptr);
        tool->cmdConnect->click();
        ASSERT_TRUE(tool->cmdSendParam->isEnabled());
        world->clearJournal();
    }
    ozarsim::RemoteController &remote() { return world->remote(kServer); }
    void writeProgram(const QByteArray &bytes) {
        // Truncate, so a shorter program fully replaces an earlier one.
        QFile f(file(QString::fromLatin1(kCameraSettingProgram)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }
    // The calls on the tool's own controller and what it holds.
    QList<ozarsim::JournalEntry> xeltCalls() const {
        QList<ozarsim::JournalEntry> out;
        for (const ozarsim::JournalEntry &e : world->journal()) {
            // startsWith also matches the file object "Xelt_CAM/CameraSetting.tkm", so program
            // calls and value puts land in one list, in call order.
            if (e.object.startsWith(QLatin1String("Xelt_CAM")))
                out.append(e);
        }
        return out;
    }
    QList<ozarsim::JournalEntry> puts() const {
        QList<ozarsim::JournalEntry> out;
        for (const ozarsim::JournalEntry &e : xeltCalls()) {
            // Only Execute calls whose first argument is "PutStaticVarValue" count; their second
            // argument is the parameter array.
            if (e.member == QLatin1String("Execute") && e.args.value(0) == Variant("PutStaticVarValue"))
                out.append(e);
        }
        return out;
    }
    // Keys are lower case "program.variable[index]", with "[]" for the one unindexed value; a
    // missing key gives an empty Variant.
    Variant stored(const char *key) { return remote().statics.value(QLatin1String(key)); }
    bool programFileOnController() const {
        // Walks from the engine's first workspace to the file list of the "Xelt_CAM" controller,
        // which Send adds the program to and removes it from.
        return g_oEngine->Workspaces()
            ->Item(Variant(qint32(0)))
            ->Controllers()
            ->Item(Variant("Xelt_CAM"))
            ->Files()
            ->IsMember(QString::fromLatin1(kCameraSettingProgram));
    }

    frmCameraSettingZT8 *tool = nullptr;
};

// The program goes first, analysed and removed again, then the 37 values as the controls show them.
TEST_F(ZT8Send, SendsTheProgramThenTheValues) {
    // Mixes CR LF, a lone LF and a trailing lone CR, which the sent Value shows as CR LF, a kept
    // LF and CR LF.
    writeProgram("Program CameraSetting\r\nStatic lCameraID\nEnd\r");
    tool->chkCamCtrl[4]->setChecked(true);
    tool->cmbCameraFormat->setCurrentIndex(2);
    tool->txtCameraFrameRate->setText(QStringLiteral("15"));
    // Cleared again after editing the controls, so only the calls made by Send are counted.
    world->clearJournal();
    tool->cmdSendParam->click();
    ASSERT_TRUE(boxes.shown.isEmpty()) << boxes.shown.value(0).text.toStdString();
    EXPECT_TRUE(tool->cmdSendParam->isEnabled());

    const QList<ozarsim::JournalEntry> calls = xeltCalls();
    // Six calls for the program, then one put per parameter.
    ASSERT_EQ(calls.size(), 6 + 37);
    QStringList programCalls;
    for (int i = 0; i < 6; ++i)
        programCalls.append(calls[i].text());
    EXPECT_EQ(programCalls,
              (QStringList{
                  "Xelt_CAM.AddFile(\"CameraSetting.tkm\", \"@Create=1, @IfNotMember=True\")",
                  "Xelt_CAM/CameraSetting.tkm.Value = \"Program CameraSetting\r\nStatic lCameraID\nEnd\r\n\"",
                  "Xelt_CAM/CameraSetting.tkm.Execute(\"Analyze\", 0)", "Xelt_CAM.Files()",
                  "Xelt_CAM/CameraSetting.tkm.Index()", "Xelt_CAM.Files.Remove(0)"}));
    // The numeric argument of the Analyze call must be 16-bit (VT_I2).
    EXPECT_EQ(calls[2].args[1].vt(), VT_I2);
    // After Remove(0) the file is gone from the controller's list, yet the simulated controller
    // still holds the program text under the lower-case file name.
    EXPECT_FALSE(programFileOnController());
    EXPECT_EQ(remote().programs.value(QStringLiteral("camerasetting.tkm")),
              QStringLiteral("Program CameraSetting\r\nStatic lCameraID\nEnd\r\n"));

    // The values, exactly as built from the controls.
    const QList<Variant> expected = CameraSettingParameters(tool->settingSnapshot());
    const QList<ozarsim::JournalEntry> sent = puts();
    ASSERT_EQ(sent.size(), 37);
    for (int i = 0; i < 37; ++i)
        EXPECT_EQ(sent[i].args[1], expected[i]) << i;
    EXPECT_EQ(remote().statics.size(), 37);
    // camfmt 2 and camfps 15 come from the edits above, and flag 1 at index 4 comes from the
    // ticked box. The other values are what the tool shows after connecting.
    const struct {
        const char *key;
        Variant value;
    } values[] = {
        {"camerasetting.lcameraid[]", Variant(qint32(1))},
        {"camerasetting.camfmt_prms[0]", Variant(qint16(2))},
        {"camerasetting.camfps_prms[0]", Variant(qint32(15))},
        {"camerasetting.camctrl_prms[4]", Variant(qint32(-6))},
        {"camerasetting.camctrl_flgs[4]", Variant(qint32(1))},
        // Iris is not supported: its disabled row still sends what it shows.
        {"camerasetting.camctrl_prms[5]", Variant(qint32(0))},
        {"camerasetting.camctrl_flgs[5]", Variant(qint32(2))},
        {"camerasetting.videoprocamp_prms[7]", Variant(qint32(4600))},
        {"camerasetting.videoprocamp_flgs[9]", Variant(qint32(2))},
    };
    for (const auto &v : values)
        EXPECT_EQ(stored(v.key), v.value) << v.key;
}

// Each row sends the whole program and all values again; the stored frame rate is the trimmed text
// rounded half to even.
TEST_F(ZT8Send, TheFrameRateIsRoundedHalfToEven) {
    writeProgram("End\r\n");
    const struct {
        const char *typed;
        qint32 sent;
    } cases[] = {{"29.5", 30}, {"28.5", 28}, {" 7 ", 7}, {"30.49", 30}};
    for (const auto &c : cases) {
        tool->txtCameraFrameRate->setText(QLatin1String(c.typed));
        tool->cmdSendParam->click();
        EXPECT_EQ(stored("camerasetting.camfps_prms[0]"), Variant(c.sent)) << c.typed;
    }
    EXPECT_TRUE(boxes.shown.isEmpty());
}

// Nothing reaches the controller when the program file is missing or unreadable, or no regular file,
// or when the frame rate is no number: not even the values that come before the frame rate.
TEST_F(ZT8Send, ABadFileOrValueSendsNothing) {
    const QString programPath = file(QString::fromLatin1(kCameraSettingProgram));
    // Kept outside the rows so that the pipe outlives its row and can be checked for blocking
    // after the loop.
    std::optional<NotAFile> pipe;
    // Rows run in order and build on each other. The first has no program file, the second puts a
    // directory in its place, and the third removes it and writes a valid program. Each box gives
    // the description and the number in hexadecimal, such as D for 13.
    const struct {
        const char *what;
        std::function<void()> prepare;
        const char *box;
    } cases[] = {
        {"missing file", [] {}, "File not found : 35"},
        {"unreadable file", [this] { QDir(dir.path()).mkdir(QString::fromLatin1(kCameraSettingProgram)); },
         "Path/File access error : 4B"},
        {"frame rate no number",
         [this] {
             // The directory goes and a valid program comes, so that only the frame rate fails
             // here.
             QDir(dir.path()).rmdir(QString::fromLatin1(kCameraSettingProgram));
             writeProgram("End\r\n");
             tool->txtCameraFrameRate->setText(QStringLiteral("fast"));
         },
         "Type mismatch : D"},
        {"frame rate beyond 32 bits", [this] { tool->txtCameraFrameRate->setText(QStringLiteral("1e10")); },
         "Overflow : 6"},
        {"frame rate empty", [this] { tool->txtCameraFrameRate->clear(); }, "Type mismatch : D"},
        {"named pipe",
         [&] {
             // A valid frame rate is restored and the regular file is replaced by a named pipe, so
             // only the file kind fails.
             tool->txtCameraFrameRate->setText(QStringLiteral("30"));
             ASSERT_TRUE(QFile::remove(programPath));
             pipe.emplace(NotAFileKind::Pipe, programPath);
             ASSERT_TRUE(pipe->made());
         },
         "Path/File access error : 4B"},
    };
    for (const auto &c : cases) {
        c.prepare();
        world->clearJournal();
        boxes.shown.clear();
        QList<bool> sendEnabledWhileShown;
        // Records whether Send is enabled whenever a box is shown. A single false proves Send is
        // disabled during the box, and the check below shows it enabled again afterwards.
        boxes.whileShown = [&] { sendEnabledWhileShown.append(tool->cmdSendParam->isEnabled()); };
        tool->cmdSendParam->click();
        ASSERT_EQ(boxes.shown.size(), 1) << c.what;
        EXPECT_EQ(boxes.shown[0].text, QLatin1String(c.box)) << c.what;
        EXPECT_EQ(boxes.shown[0].style, MsgBox::OKOnly) << c.what;
        EXPECT_EQ(boxes.shown[0].title, QString()) << c.what;
        EXPECT_EQ(sendEnabledWhileShown, QList<bool>{false}) << c.what;
        // No Xelt_CAM call at all, so a bad frame rate is caught before the program is sent.
        EXPECT_TRUE(xeltCalls().isEmpty()) << c.what;
        EXPECT_TRUE(remote().statics.isEmpty()) << c.what;
        EXPECT_FALSE(remote().programs.contains(QStringLiteral("camerasetting.tkm"))) << c.what;
        EXPECT_TRUE(tool->cmdSendParam->isEnabled()) << c.what;
    }
    // Cleared because the callback captures a local of this test.
    boxes.whileShown = nullptr;
    ASSERT_TRUE(pipe);
    EXPECT_FALSE(pipe->blocked());
    // Still connected: a failed Send is no reason to disconnect.
    EXPECT_TRUE(tool->cmdDisconnect->isEnabled());
}

// A refused "Analyze" leaves the file on the controller; the next Send takes it over and removes it.
TEST_F(ZT8Send, AFailedAnalyzeLeavesTheFileForTheNextSend) {
    writeProgram("End\r\n");
    // Makes Execute on the program file object fail with number 5, which the box reports as
    // "Analyze failed : 5".
    world->injectFault({QStringLiteral("Execute"), QString::fromLatin1(kCameraSettingProgram), 5,
                        QStringLiteral("Analyze failed"), false});
    tool->cmdSendParam->click();
    ASSERT_EQ(boxes.shown.size(), 1);
    EXPECT_EQ(boxes.shown[0].text, QStringLiteral("Analyze failed : 5"));
    EXPECT_TRUE(programFileOnController());
    EXPECT_TRUE(puts().isEmpty());
    EXPECT_TRUE(tool->cmdSendParam->isEnabled());

    world->clearJournal();
    // The fault no longer applies on this Send. The boxes were not cleared, so a count of one
    // means no new box appeared.
    tool->cmdSendParam->click();
    EXPECT_EQ(boxes.shown.size(), 1);
    EXPECT_FALSE(programFileOnController());
    EXPECT_EQ(puts().size(), 37);
    EXPECT_EQ(remote().statics.size(), 37);

    // An empty program is sent as an empty text; the controller refuses to analyse it.
    writeProgram("");
    world->clearJournal();
    tool->cmdSendParam->click();
    ASSERT_EQ(boxes.shown.size(), 2);
    EXPECT_TRUE(boxes.shown[1].text.contains(QLatin1String("empty"))) << boxes.shown[1].text.toStdString();
    EXPECT_TRUE(world->journalTexts().contains(QStringLiteral("Xelt_CAM/CameraSetting.tkm.Value = \"\"")));
    EXPECT_TRUE(puts().isEmpty());
}

// A value the controller refuses ends the Send there; what was stored before it stays.
TEST_F(ZT8Send, ARefusedValueEndsTheSend) {
    writeProgram("End\r\n");
    // Refuses PutStaticVarValue, so the very first put fails: nothing is stored and the other 36
    // values are never sent.
    world->injectFault(
        {QStringLiteral("Execute"), QStringLiteral("PutStaticVarValue"), 5, QStringLiteral("full"), false});
    tool->cmdSendParam->click();
    ASSERT_EQ(boxes.shown.size(), 1);
    EXPECT_EQ(boxes.shown[0].text, QStringLiteral("full : 5"));
    EXPECT_EQ(puts().size(), 1);
    EXPECT_TRUE(remote().statics.isEmpty());
    EXPECT_TRUE(tool->cmdSendParam->isEnabled());
    // A refused value leaves the tool connected.
    EXPECT_TRUE(tool->cmdDisconnect->isEnabled());
}

} // namespace
