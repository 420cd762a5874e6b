// The local camera settings: the registry text read and written as plain functions, the checks of the
// three boxes, and the dialog on a loaded local frame with a registry of the test's own.
#include "platform/Registry.h"
#include "tests/propgrid/GridTestSupport.h"
#include "tests/support/FrameFixture.h"
#include "tests/support/WindowLayout.h"
#include "tools/CameraParameter.h"
#include "tools/frmCameraSetting.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionGroupBox>
#include <QTest>

#include <functional>
#include <optional>

namespace {

const QString kExample = QStringLiteral(
    "ImgMax=200,ImgDBMax=100,DefaultCamera=1,CameraDisable=514,FormatType=0:0:0:0:0:0:0:0:0:0");

// The whole parse result on one line, so a failing row shows every field.
QString describe(const CameraParameter &p) {
    QString disabled;
    for (bool flag : p.cameraDisable)
        disabled += flag ? QLatin1Char('x') : QLatin1Char('.');
    QStringList types;
    for (qint32 type : p.formatType)
        types.append(QString::number(type));
    return QStringLiteral("[%1|%2|%3] saved %4,%5,%6 disabled %7 types %8")
        .arg(p.imgMax, p.imgDbMax, p.defaultCamera)
        .arg(p.savedImgMax)
        .arg(p.savedImgDbMax)
        .arg(p.savedDefaultCamera)
        .arg(disabled, types.join(QLatin1Char(':')));
}

// --- The registry text -------------------------------------------------------------------------------

struct ParseCase {
    const char *value;
    const char *parsed; // describe() of the result
    qint32 error;       // the conversion's error number, 0 when the whole value was read
};

TEST(CameraParameterText, ParsingFollowsTheEntriesRules) {
    const ParseCase cases[] = {
        {"ImgMax=200,ImgDBMax=100,DefaultCamera=1,CameraDisable=514,FormatType=0:0:0:0:0:0:0:0:0:0",
         "[200|100|1] saved 200,100,1 disabled .x.......x types 0:0:0:0:0:0:0:0:0:0", 0},
        {"", "[200|100|1] saved 0,0,0 disabled .......... types 0:0:0:0:0:0:0:0:0:0", 0},
        // The other saved numbers stay 0, so OK without edits still asks.
        {"ImgMax=300", "[300|100|1] saved 300,0,0 disabled .......... types 0:0:0:0:0:0:0:0:0:0", 0},
        // Keys match exactly: lower case, a blank after the comma, unknown keys are passed over.
        {"imgmax=300, ImgDBMax=50,Other=1",
         "[200|100|1] saved 0,0,0 disabled .......... types 0:0:0:0:0:0:0:0:0:0", 0},
        // Empty entries, entries without "=", and what follows a second "=".
        {",,ImgMax,DefaultCamera=4=junk,",
         "[200|100|4] saved 0,0,4 disabled .......... types 0:0:0:0:0:0:0:0:0:0", 0},
        // The last occurrence wins; disabled flags only add up.
        {"ImgMax=300,ImgMax=400,CameraDisable=1,CameraDisable=4",
         "[400|100|1] saved 400,0,0 disabled x.x....... types 0:0:0:0:0:0:0:0:0:0", 0},
        {"CameraDisable=1024", "[200|100|1] saved 0,0,0 disabled .......... types 0:0:0:0:0:0:0:0:0:0", 0},
        {"CameraDisable=-1", "[200|100|1] saved 0,0,0 disabled xxxxxxxxxx types 0:0:0:0:0:0:0:0:0:0", 0},
        // Bit 1 of -3 is clear; bits above 9 are ignored.
        {"CameraDisable=-3", "[200|100|1] saved 0,0,0 disabled x.xxxxxxxx types 0:0:0:0:0:0:0:0:0:0", 0},
        {"FormatType=3:1", "[200|100|1] saved 0,0,0 disabled .......... types 3:1:0:0:0:0:0:0:0:0", 0},
        // Texts go into the boxes as found; the numbers round halves to even.
        {"ImgMax=2.5,ImgDBMax=3.5,DefaultCamera= 7 ",
         "[2.5|3.5| 7 ] saved 2,4,7 disabled .......... types 0:0:0:0:0:0:0:0:0:0", 0},
        // An eleventh part joins the tenth, which then is no number; the nine before it are kept.
        {"FormatType=1:2:3:4:5:6:7:8:9:10:11",
         "[200|100|1] saved 0,0,0 disabled .......... types 1:2:3:4:5:6:7:8:9:0", ErrNo::TypeMismatch},
        // An empty value: its box is already empty when the reading fails; later entries are not read.
        {"DefaultCamera=3,ImgMax=,ImgDBMax=7",
         "[|100|3] saved 0,0,3 disabled .......... types 0:0:0:0:0:0:0:0:0:0", ErrNo::TypeMismatch},
        {"ImgDBMax=abc", "[200|abc|1] saved 0,0,0 disabled .......... types 0:0:0:0:0:0:0:0:0:0",
         ErrNo::TypeMismatch},
        {"CameraDisable=5,ImgMax=3000000000",
         "[3000000000|100|1] saved 0,0,0 disabled x.x....... types 0:0:0:0:0:0:0:0:0:0", ErrNo::Overflow},
        {"FormatType=4:", "[200|100|1] saved 0,0,0 disabled .......... types 4:0:0:0:0:0:0:0:0:0",
         ErrNo::TypeMismatch},
    };
    for (const ParseCase &c : cases) {
        CameraParameter p;
        qint32 error = 0;
        try {
            ParseCameraParameter(QString::fromLatin1(c.value), p);
        } catch (const AutomationError &e) {
            error = e.number();
        }
        EXPECT_EQ(describe(p), QString::fromLatin1(c.parsed)) << c.value;
        EXPECT_EQ(error, c.error) << c.value;
    }
}

TEST(CameraParameterText, ComposingWritesAllFiveKeysInOrder) {
    std::array<bool, kCameraCount> none{};
    std::array<bool, kCameraCount> twoAndTen{};
    twoAndTen[1] = twoAndTen[9] = true;
    std::array<bool, kCameraCount> all;
    all.fill(true);
    std::array<qint32, kCameraCount> zeros{};
    const std::array<qint32, kCameraCount> types{3, 1, 0, 0, 0, 0, 0, 0, 0, -2};
    const struct {
        QString imgMax, dbMax, defCam;
        std::array<bool, kCameraCount> disable;
        std::array<qint32, kCameraCount> types;
        const char *composed;
    } cases[] = {
        {QStringLiteral("200"), QStringLiteral("100"), QStringLiteral("1"), twoAndTen, zeros,
         "ImgMax=200,ImgDBMax=100,DefaultCamera=1,CameraDisable=514,FormatType=0:0:0:0:0:0:0:0:0:0"},
        {QStringLiteral("0"), QStringLiteral("-5"), QStringLiteral("10"), all, types,
         "ImgMax=0,ImgDBMax=-5,DefaultCamera=10,CameraDisable=1023,FormatType=3:1:0:0:0:0:0:0:0:-2"},
        // The texts are written as they stand.
        {QStringLiteral(" 1e3"), QString(), QStringLiteral("x"), none, zeros,
         "ImgMax= 1e3,ImgDBMax=,DefaultCamera=x,CameraDisable=0,FormatType=0:0:0:0:0:0:0:0:0:0"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ComposeCameraParameter(c.imgMax, c.dbMax, c.defCam, c.disable, c.types),
                  QString::fromLatin1(c.composed));

    // What is written reads back the same.
    CameraParameter back;
    ParseCameraParameter(ComposeCameraParameter(QStringLiteral("300"), QStringLiteral("50"),
                                                QStringLiteral("4"), twoAndTen, types),
                         back);
    EXPECT_EQ(describe(back),
              QStringLiteral("[300|50|4] saved 300,50,4 disabled .x.......x types 3:1:0:0:0:0:0:0:0:-2"));
}

struct CheckCase {
    const char *text;
    const char *rewritten; // nullptr when the box is invalid
};

void expectChecks(const std::function<std::optional<QString>(const QString &)> &check,
                  std::initializer_list<CheckCase> cases) {
    for (const CheckCase &c : cases) {
        const std::optional<QString> result = check(QString::fromLatin1(c.text));
        if (c.rewritten)
            EXPECT_EQ(result, std::optional<QString>(QString::fromLatin1(c.rewritten))) << c.text;
        else
            EXPECT_EQ(result, std::nullopt) << c.text;
    }
}

// The default camera takes the number the text begins with.
TEST(CameraParameterText, TheDefaultCameraBoxTakesItsLeadingNumberWithin1To10) {
    expectChecks(CheckDefaultCameraText, {
                                             {"3abc", "3"},
                                             {"2.5", "2"},
                                             {"3.5", "4"},
                                             {" 7", "7"},
                                             {"10.5", "10"},
                                             {"0.6", "1"},
                                             {"11", nullptr},
                                             {"0", nullptr},
                                             {"abc", nullptr},
                                             {"", nullptr},
                                             {"-1", nullptr},
                                             // Beyond 16 bits, and beyond a double: invalid, not a crash.
                                             {"65537", nullptr},
                                             {"1e400", nullptr},
                                             {"&HFFFFFFFFF", nullptr},
                                         });
}

// A memory maximum must be a number as a whole, rounding into 16 bits.
TEST(CameraParameterText, AMemoryMaximumBoxTakesAWholeNumberWithin16Bits) {
    expectChecks(CheckMemoryMaxText, {
                                         {"1e3", "1000"},
                                         {" 300 ", "300"},
                                         {"2.5", "2"},
                                         {"0", "0"},
                                         {"-5", "-5"},
                                         {"32767", "32767"},
                                         {"-32768.5", "-32768"},
                                         {"&H10", "16"},
                                         {"40000", nullptr},
                                         {"32767.5", nullptr},
                                         {"3abc", nullptr},
                                         {"", nullptr},
                                         {"True", nullptr},
                                         {"1e400", nullptr},
                                     });
    // The decimal point of the regional settings.
    RegionalSettings::setDecimalPoint(QLatin1Char(','));
    expectChecks(CheckMemoryMaxText, {{"2,5", "2"}, {"3,5", "4"}});
    RegionalSettings::setDecimalPoint(QLatin1Char('.'));
}

// --- The dialog --------------------------------------------------------------------------------------

QString errorBoxText(qint32 number, const QString &description) {
    return QStringLiteral("ERROR 0x") + QString::number(quint32(number), 16).toUpper() +
           QStringLiteral(" : ") + description;
}

class CameraSetting : public FrameFixture {
protected:
    void SetUp() override {
        FrameFixture::SetUp();
        // In place before the engine is made, which makes the provider's key in it.
        Registry::setService(&reg);
        frame = load(true);
        world->clearJournal();
    }
    void TearDown() override {
        // A store a test made of its own may be gone already.
        Registry::reset();
        FrameFixture::TearDown();
    }

    void store(const QString &value) {
        RegHandle key = 0;
        ASSERT_EQ(reg.openKey(HKEY_CLASSES_ROOT, ozarProviderKeyPath(), RegAccess::AllAccess, &key), 0);
        ASSERT_EQ(reg.setValue(key, QStringLiteral("Parameter"), RegType::Sz, value.toUtf8()), 0);
        reg.closeKey(key);
    }
    // The value, or nothing when the key or the value is missing.
    std::optional<QString> stored() {
        RegHandle key = 0;
        if (reg.openKey(HKEY_CLASSES_ROOT, ozarProviderKeyPath(), RegAccess::Read, &key) != 0)
            return std::nullopt;
        quint32 type = 0;
        QByteArray data;
        const qint32 result = reg.queryValue(key, QStringLiteral("Parameter"), &type, &data);
        reg.closeKey(key);
        if (result != 0)
            return std::nullopt;
        return QString::fromUtf8(data);
    }
    void removeKey() {
        RegHandle key = 0;
        ASSERT_EQ(reg.openKey(HKEY_CLASSES_ROOT,
                              QStringLiteral("CLSID\\") + QLatin1String(kOzarProviderClsid),
                              RegAccess::AllAccess, &key),
                  0);
        ASSERT_EQ(reg.deleteKey(key, QStringLiteral("Ozar Provider")), 0);
        reg.closeKey(key);
    }

    frmCameraSetting *open() {
        auto *d = new frmCameraSetting(frame);
        d->show();
        return d;
    }
    static bool loaded() { return Forms::Find(QStringLiteral("frmCameraSetting")) != nullptr; }
    static QString text(int id) { return ResStr(Variant(qint32(id))); }
    QStringList shownTexts() const {
        QStringList out;
        for (const auto &box : boxes.shown)
            out.append(box.text);
        return out;
    }
    void expectQuestion(int index) {
        ASSERT_GT(boxes.shown.size(), index);
        EXPECT_EQ(boxes.shown[index].text, text(1097));
        EXPECT_EQ(boxes.shown[index].style, MsgBox::YesNoCancel | MsgBox::Question);
        EXPECT_EQ(boxes.shown[index].title, g_strAppTitle);
    }
    static QString shownDisabled(frmCameraSetting *d) {
        QString out;
        for (bool flag : d->m_bCameraDisable)
            out += flag ? QLatin1Char('x') : QLatin1Char('.');
        return out;
    }

    MemoryRegistry reg;
    frmMDI *frame = nullptr;
};

// With no value the defaults show, and OK asks at once because nothing was saved yet. Cancel keeps the
// dialog, No closes it unwritten, Yes writes the value, which the next showing reads back.
TEST_F(CameraSetting, WithNoValueOkAsksAndTheAnswerDecides) {
    const struct {
        int answer;
        bool staysOpen;
        std::optional<QString> written;
    } cases[] = {
        {MsgBox::Cancel, true, std::nullopt},
        {MsgBox::No, false, std::nullopt},
        {MsgBox::Yes, false,
         QStringLiteral(
             "ImgMax=200,ImgDBMax=100,DefaultCamera=1,CameraDisable=0,FormatType=0:0:0:0:0:0:0:0:0:0")},
    };
    for (const auto &c : cases) {
        boxes.shown.clear();
        frmCameraSetting *d = open();
        EXPECT_EQ(d->txtImgMax->text(), QStringLiteral("200"));
        EXPECT_EQ(d->txtDBMax->text(), QStringLiteral("100"));
        EXPECT_EQ(d->txtDefCam->text(), QStringLiteral("1"));
        EXPECT_EQ(shownDisabled(d), QStringLiteral(".........."));
        EXPECT_EQ(d->m_lFormatType, (std::array<qint32, kCameraCount>{}));
        EXPECT_EQ(d->cmbCamID->currentText(), QStringLiteral("1"));
        EXPECT_FALSE(d->m_bModified);

        boxes.answers = {c.answer};
        d->OKButton_Click();
        ASSERT_EQ(boxes.shown.size(), 1) << c.answer;
        expectQuestion(0);
        EXPECT_EQ(loaded(), c.staysOpen) << c.answer;
        EXPECT_EQ(stored(), c.written) << c.answer;
        if (c.staysOpen)
            d->CancelButton_Click();
        EXPECT_FALSE(loaded());
    }

    // Read back: the saved numbers now match the boxes, so OK closes without a question.
    boxes.shown.clear();
    frmCameraSetting *d = open();
    EXPECT_EQ(d->m_lSavedImgMax, 200);
    EXPECT_EQ(d->m_lSavedImgDBMax, 100);
    EXPECT_EQ(d->m_lSavedDefaultCamera, 1);
    d->OKButton_Click();
    EXPECT_FALSE(loaded());
    EXPECT_TRUE(boxes.shown.isEmpty());
    // The provider was never asked anything.
    EXPECT_EQ(world->journalTexts(), QStringList());
}

// The example value shows per camera; OK without edits closes unasked and writes nothing.
TEST_F(CameraSetting, AStoredValueShowsPerCameraAndOkWithoutEditsWritesNothing) {
    const QString value = QStringLiteral(
        "ImgMax=300,ImgDBMax=50,DefaultCamera=4,CameraDisable=514,FormatType=3:1:0:0:0:0:0:0:0:0,Extra=1");
    store(value);
    frmCameraSetting *d = open();
    EXPECT_EQ(d->windowTitle(), text(7000));
    EXPECT_EQ(d->txtImgMax->text(), QStringLiteral("300"));
    EXPECT_EQ(d->txtDBMax->text(), QStringLiteral("50"));
    EXPECT_EQ(d->txtDefCam->text(), QStringLiteral("4"));
    EXPECT_EQ(shownDisabled(d), QStringLiteral(".x.......x"));
    EXPECT_EQ(d->m_lFormatType, (std::array<qint32, kCameraCount>{3, 1, 0, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_FALSE(d->chkDisable->isChecked());
    d->cmbCamID->setCurrentIndex(1);
    EXPECT_TRUE(d->chkDisable->isChecked());
    d->cmbCamID->setCurrentIndex(9);
    EXPECT_TRUE(d->chkDisable->isChecked());
    d->cmbCamID->setCurrentIndex(2);
    EXPECT_FALSE(d->chkDisable->isChecked());
    // Showing a flag in the box is no change.
    EXPECT_FALSE(d->m_bModified);
    d->OKButton_Click();
    EXPECT_FALSE(loaded());
    EXPECT_TRUE(boxes.shown.isEmpty());
    EXPECT_EQ(stored(), value);
}

// Camera 1 is shown on every showing even when its flag is set: choosing index 0 again raises nothing.
TEST_F(CameraSetting, CameraOnesFlagShowsAtOnce) {
    store(QStringLiteral("CameraDisable=1"));
    frmCameraSetting *d = open();
    EXPECT_TRUE(d->chkDisable->isChecked());
    EXPECT_FALSE(d->m_bModified);
}

// A changed tick sets the modified flag for good: taking it back does not clear it.
TEST_F(CameraSetting, ATickTakenBackStillCountsAsAChange) {
    store(kExample);
    frmCameraSetting *d = open();
    d->cmbCamID->setCurrentIndex(3);
    d->chkDisable->click();
    EXPECT_TRUE(d->m_bModified);
    d->cmbCamID->setCurrentIndex(4);
    EXPECT_FALSE(d->chkDisable->isChecked());
    d->cmbCamID->setCurrentIndex(3);
    EXPECT_TRUE(d->chkDisable->isChecked());
    d->chkDisable->click();
    EXPECT_EQ(shownDisabled(d), QStringLiteral(".x.......x"));
    boxes.answers = {MsgBox::No};
    d->OKButton_Click();
    expectQuestion(0);
    EXPECT_FALSE(loaded());
    EXPECT_EQ(stored(), kExample);
}

// Pin asks the provider for the chosen camera's format type: the same type is no change, another one is
// kept and written.
TEST_F(CameraSetting, PinTakesTheProvidersFormatType) {
    store(QStringLiteral("ImgMax=200,ImgDBMax=100,DefaultCamera=1,CameraDisable=0,FormatType=0:0:7"));
    world->localVexa().camera(3).formatType = 7;
    world->localVexa().camera(2).formatType = 5;
    frmCameraSetting *d = open();
    const QString handle = QString::number(static_cast<qint32>(d->winId()));
    d->cmbCamID->setCurrentIndex(2);
    d->cmdSetPin_Click();
    EXPECT_FALSE(d->m_bModified);
    d->cmdSetFilter_Click();
    EXPECT_FALSE(d->m_bModified);
    EXPECT_EQ(
        world->journalTexts(),
        (QStringList{QStringLiteral("ipr.Execute(\"OpenPinProperty\", Array(\"3\", %1))").arg(handle),
                     QStringLiteral("ipr.Execute(\"OpenFilterProperty\", Array(\"3\", %1))").arg(handle)}));

    d->cmbCamID->setCurrentIndex(1);
    d->cmdSetPin_Click();
    EXPECT_TRUE(d->m_bModified);
    EXPECT_EQ(d->m_lFormatType, (std::array<qint32, kCameraCount>{0, 5, 7, 0, 0, 0, 0, 0, 0, 0}));
    boxes.answers = {MsgBox::Yes};
    d->OKButton_Click();
    EXPECT_FALSE(loaded());
    EXPECT_EQ(stored(),
              QStringLiteral(
                  "ImgMax=200,ImgDBMax=100,DefaultCamera=1,CameraDisable=0,FormatType=0:5:7:0:0:0:0:0:0:0"));
}

// A refused Filter or Pin, or a Pin answer that is no number: the box, and nothing changes.
TEST_F(CameraSetting, ARefusedFilterOrPinShowsTheBoxAndChangesNothing) {
    const struct {
        const char *what;
        std::function<void()> arrange;
        std::function<void(frmCameraSetting *)> click;
        QString box;
    } cases[] = {
        {"Filter refused",
         [this] {
             world->injectFault({QStringLiteral("Execute"), QStringLiteral("OpenFilterProperty"),
                                 qint32(0x80040201), QStringLiteral("no filter dialog")});
         },
         [](frmCameraSetting *d) { d->cmdSetFilter_Click(); },
         errorBoxText(qint32(0x80040201), QStringLiteral("no filter dialog"))},
        {"Pin refused",
         [this] {
             world->injectFault({QStringLiteral("Execute"), QStringLiteral("OpenPinProperty"),
                                 qint32(0x80040202), QStringLiteral("no pin dialog")});
         },
         [](frmCameraSetting *d) { d->cmdSetPin_Click(); },
         errorBoxText(qint32(0x80040202), QStringLiteral("no pin dialog"))},
        {"Pin answering no number",
         [this] { world->localVexa().setCannedResult(QStringLiteral("OpenPinProperty"), Variant("wide")); },
         [](frmCameraSetting *d) { d->cmdSetPin_Click(); },
         errorBoxText(ErrNo::TypeMismatch, classicErrorDescription(ErrNo::TypeMismatch))},
    };
    world->localVexa().camera(2).formatType = 5;
    for (const auto &c : cases) {
        boxes.shown.clear();
        frmCameraSetting *d = open();
        d->cmbCamID->setCurrentIndex(1);
        c.arrange();
        c.click(d);
        ASSERT_EQ(boxes.shown.size(), 1) << c.what;
        EXPECT_EQ(boxes.shown[0].text, c.box) << c.what;
        EXPECT_EQ(boxes.shown[0].style, MsgBox::Exclamation) << c.what;
        EXPECT_EQ(boxes.shown[0].title, g_strAppTitle) << c.what;
        EXPECT_FALSE(d->m_bModified) << c.what;
        EXPECT_EQ(d->m_lFormatType, (std::array<qint32, kCameraCount>{})) << c.what;
        EXPECT_TRUE(d->isVisible()) << c.what;
        d->CancelButton_Click();
        EXPECT_FALSE(loaded()) << c.what;
    }
    EXPECT_EQ(stored(), std::nullopt);
}

// OK checks the three boxes first: the first invalid one takes the focus with its text selected and
// nothing is asked; valid ones are written as rewritten.
TEST_F(CameraSetting, OkChecksEveryBoxBeforeAskingAndWritesTheRewrittenTexts) {
    store(kExample);
    frmCameraSetting *d = open();
    showActive(d);
    d->txtDBMax->setFocus();
    d->txtDefCam->setText(QStringLiteral("11"));
    d->txtImgMax->setText(QStringLiteral("1e3"));
    d->OKButton_Click();
    EXPECT_TRUE(boxes.shown.isEmpty());
    EXPECT_TRUE(d->isVisible());
    EXPECT_TRUE(d->txtDefCam->hasFocus());
    EXPECT_EQ(d->txtDefCam->selectedText(), QStringLiteral("11"));
    EXPECT_EQ(d->txtImgMax->text(), QStringLiteral("1e3"));

    // Enter presses OK the same way.
    d->txtDefCam->setText(QStringLiteral("2.5"));
    d->txtDBMax->setText(QStringLiteral("40000"));
    QTest::keyClick(d->txtDefCam, Qt::Key_Return);
    EXPECT_TRUE(boxes.shown.isEmpty());
    EXPECT_TRUE(d->txtDBMax->hasFocus());
    EXPECT_EQ(d->txtDBMax->selectedText(), QStringLiteral("40000"));
    EXPECT_EQ(d->txtDefCam->text(), QStringLiteral("2"));
    EXPECT_EQ(d->txtImgMax->text(), QStringLiteral("1000"));

    d->txtDBMax->setText(QStringLiteral("100"));
    boxes.answers = {MsgBox::Yes};
    QTest::keyClick(d->txtDBMax, Qt::Key_Return);
    expectQuestion(0);
    EXPECT_FALSE(loaded());
    EXPECT_EQ(
        stored(),
        QStringLiteral(
            "ImgMax=1000,ImgDBMax=100,DefaultCamera=2,CameraDisable=514,FormatType=0:0:0:0:0:0:0:0:0:0"));
}

// A save that fails says why, and the dialog stays open with its edits.
TEST_F(CameraSetting, AFailedSaveShowsTheRegistrysCodeAndKeepsTheDialog) {
    const QString path = file(QStringLiteral("store/Registry.json"));
    FileRegistry fileStore(path);
    const struct {
        const char *what;
        std::function<void()> arrange; // after the dialog has read the value
        qint32 code;
        QString description;
    } cases[] = {
        {"key removed", [this] { removeKey(); }, RegResult::FileNotFound,
         registryResultText(RegResult::FileNotFound)},
        {"key refusing writing", [this] { reg.refuseWriting(HKEY_CLASSES_ROOT, ozarProviderKeyPath()); },
         RegResult::AccessDenied, registryResultText(RegResult::AccessDenied)},
        {"store file that cannot be read",
         [&] {
             Registry::setService(&fileStore);
             ASSERT_TRUE(QDir().mkpath(path));
         },
         RegResult::IoFailed, QString()},
    };
    for (const auto &c : cases) {
        boxes.shown.clear();
        frmCameraSetting *d = open();
        d->txtImgMax->setText(QStringLiteral("300"));
        d->cmbCamID->setCurrentIndex(4);
        d->chkDisable->click();
        c.arrange();
        boxes.answers = {MsgBox::Yes};
        d->OKButton_Click();
        ASSERT_EQ(boxes.shown.size(), 2) << c.what;
        expectQuestion(0);
        const QString description =
            c.description.isEmpty() ? Registry::service().lastErrorDescription() : c.description;
        EXPECT_EQ(boxes.shown[1].text, errorBoxText(c.code, description)) << c.what;
        EXPECT_EQ(boxes.shown[1].style, MsgBox::Exclamation) << c.what;
        if (c.code == RegResult::IoFailed) {
            EXPECT_TRUE(description.contains(path)) << qPrintable(description);
        }
        EXPECT_TRUE(loaded()) << c.what;
        EXPECT_EQ(d->txtImgMax->text(), QStringLiteral("300")) << c.what;
        EXPECT_EQ(shownDisabled(d), QStringLiteral("....x.....")) << c.what;
        EXPECT_TRUE(d->m_bModified) << c.what;
        d->CancelButton_Click();
        EXPECT_FALSE(loaded());
    }
    Registry::setService(&reg);
    EXPECT_EQ(stored(), std::nullopt);
}

// A store file that cannot be read as a registry is reported by name while showing; the defaults stand
// and the dialog stays usable.
TEST_F(CameraSetting, ABadStoreFileIsReportedWhileShowing) {
    const QString path = file(QStringLiteral("Registry.json"));
    QFile out(path);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write("{\"HKEY_CLASSES_ROOT\": {\"keys\": ");
    out.close();
    FileRegistry fileStore(path);
    Registry::setService(&fileStore);
    frmCameraSetting *d = open();
    ASSERT_EQ(boxes.shown.size(), 1);
    const QString description = fileStore.lastErrorDescription();
    EXPECT_TRUE(description.contains(path)) << qPrintable(description);
    EXPECT_EQ(boxes.shown[0].text, errorBoxText(RegResult::Corrupt, description));
    EXPECT_EQ(boxes.shown[0].style, MsgBox::Exclamation);
    EXPECT_EQ(d->txtImgMax->text(), QStringLiteral("200"));
    EXPECT_EQ(d->txtDBMax->text(), QStringLiteral("100"));
    EXPECT_EQ(d->txtDefCam->text(), QStringLiteral("1"));
    EXPECT_EQ(d->cmbCamID->currentIndex(), 0);
    EXPECT_TRUE(d->isVisible());
    d->CancelButton_Click();
    EXPECT_FALSE(loaded());
}

// A value that fails half-way is reported; what was read before stays and camera 1 is chosen.
TEST_F(CameraSetting, AValueThatFailsHalfWayKeepsWhatWasRead) {
    store(QStringLiteral("DefaultCamera=3,CameraDisable=1,ImgMax=,ImgDBMax=7"));
    frmCameraSetting *d = open();
    ASSERT_EQ(boxes.shown.size(), 1);
    EXPECT_EQ(boxes.shown[0].text,
              errorBoxText(ErrNo::TypeMismatch, classicErrorDescription(ErrNo::TypeMismatch)));
    EXPECT_EQ(d->txtDefCam->text(), QStringLiteral("3"));
    EXPECT_EQ(d->txtImgMax->text(), QString());
    EXPECT_EQ(d->txtDBMax->text(), QStringLiteral("100"));
    EXPECT_EQ(d->m_lSavedDefaultCamera, 3);
    EXPECT_EQ(d->cmbCamID->currentIndex(), 0);
    EXPECT_TRUE(d->chkDisable->isChecked());
    EXPECT_TRUE(d->isVisible());
}

// Leaving a box by the focus checks it: a valid one is rewritten, an invalid one keeps the focus.
TEST_F(CameraSetting, LeavingABoxChecksIt) {
    frmCameraSetting *d = open();
    showActive(d);
    d->txtImgMax->setFocus();
    d->txtImgMax->setText(QStringLiteral("1e3"));
    QTest::keyClick(d->txtImgMax, Qt::Key_Tab);
    EXPECT_EQ(d->txtImgMax->text(), QStringLiteral("1000"));
    EXPECT_TRUE(d->txtDBMax->hasFocus());

    d->txtDefCam->setFocus();
    d->txtDefCam->setText(QStringLiteral("3abc"));
    QTest::keyClick(d->txtDefCam, Qt::Key_Backtab);
    EXPECT_EQ(d->txtDefCam->text(), QStringLiteral("3"));

    d->txtDefCam->setFocus();
    d->txtDefCam->setText(QStringLiteral("11"));
    QTest::keyClick(d->txtDefCam, Qt::Key_Tab);
    EXPECT_TRUE(d->txtDefCam->hasFocus());
    EXPECT_EQ(d->txtDefCam->selectedText(), QStringLiteral("11"));
    // A click on another control neither takes the focus nor acts.
    QTest::mouseClick(d->chkDisable, Qt::LeftButton);
    EXPECT_TRUE(d->txtDefCam->hasFocus());
    EXPECT_FALSE(d->chkDisable->isChecked());
    QTest::mouseClick(d->cmdSetPin, Qt::LeftButton);
    EXPECT_TRUE(d->txtDefCam->hasFocus());
    EXPECT_EQ(world->journalTexts(), QStringList());
    // A move by other means brings the focus back once it is done.
    d->cmbCamID->setFocus(Qt::ShortcutFocusReason);
    EXPECT_TRUE(QTest::qWaitFor([&] { return d->txtDefCam->hasFocus(); }));
    EXPECT_EQ(d->txtDefCam->selectedText(), QStringLiteral("11"));
    EXPECT_TRUE(boxes.shown.isEmpty());
}

// Counts the times a widget takes the focus.
class FocusCounter : public QObject {
public:
    explicit FocusCounter(QWidget *w) { w->installEventFilter(this); }
    int count = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override {
        if (event->type() == QEvent::FocusIn)
            ++count;
        return false;
    }
};

// Two invalid boxes: the focus goes back to the one left first and stays there; the other is not
// checked on the way back.
TEST_F(CameraSetting, TwoInvalidBoxesDoNotBounceTheFocus) {
    frmCameraSetting *d = open();
    showActive(d);
    d->txtImgMax->setText(QStringLiteral("abc"));
    d->txtDefCam->setFocus();
    d->txtDefCam->setText(QStringLiteral("0"));
    FocusCounter intoDefCam(d->txtDefCam);
    FocusCounter intoImgMax(d->txtImgMax);
    const auto settle = [] {
        for (int i = 0; i < 20; ++i)
            QCoreApplication::processEvents();
    };

    // A click: the press is taken back at once.
    QTest::mouseClick(d->txtImgMax, Qt::LeftButton);
    settle();
    EXPECT_TRUE(d->txtDefCam->hasFocus());
    EXPECT_EQ(intoImgMax.count, 1);

    // Any other move: the focus comes back once, and stays.
    d->txtImgMax->setFocus(Qt::ShortcutFocusReason);
    EXPECT_TRUE(QTest::qWaitFor([&] { return d->txtDefCam->hasFocus(); }));
    settle();
    EXPECT_TRUE(d->txtDefCam->hasFocus());
    EXPECT_EQ(intoImgMax.count, 2);
    EXPECT_EQ(intoDefCam.count, 2);
    EXPECT_EQ(d->txtDefCam->selectedText(), QStringLiteral("0"));
    EXPECT_EQ(d->txtImgMax->text(), QStringLiteral("abc"));
}

// A change of the active window (a message box, the provider's dialog) checks nothing: the invalid box
// neither takes the focus back nor has its text selected.
TEST_F(CameraSetting, AnotherActiveWindowChecksNothing) {
    frmCameraSetting *d = open();
    showActive(d);
    d->txtDefCam->setFocus();
    d->txtDefCam->setText(QStringLiteral("11"));
    d->txtDefCam->deselect();
    frame->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(frame));
    for (int i = 0; i < 10; ++i)
        QCoreApplication::processEvents();
    EXPECT_EQ(d->focusWidget(), d->txtDefCam);
    EXPECT_EQ(d->txtDefCam->selectedText(), QString());
    EXPECT_EQ(d->txtDefCam->text(), QStringLiteral("11"));
    EXPECT_TRUE(frame->isActiveWindow());
    EXPECT_TRUE(boxes.shown.isEmpty());
}

// Cancel, Esc and the close box close at once, unchecked and unasked, even with an invalid box.
TEST_F(CameraSetting, CancelEscAndTheCloseBoxCloseWithoutChecking) {
    store(kExample);
    const struct {
        const char *what;
        std::function<void(frmCameraSetting *)> close;
    } cases[] = {
        {"Cancel click", [](frmCameraSetting *d) { QTest::mouseClick(d->CancelButton, Qt::LeftButton); }},
        {"Esc", [](frmCameraSetting *d) { QTest::keyClick(d->txtDefCam, Qt::Key_Escape); }},
        {"close box", [](frmCameraSetting *d) { d->close(); }},
    };
    for (const auto &c : cases) {
        frmCameraSetting *d = open();
        showActive(d);
        d->txtDefCam->setFocus();
        d->txtDefCam->setText(QStringLiteral("abc"));
        d->chkDisable->click();
        d->txtDefCam->setFocus();
        c.close(d);
        EXPECT_FALSE(loaded()) << c.what;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
    EXPECT_TRUE(boxes.shown.isEmpty());
    EXPECT_EQ(stored(), kExample);
}

// Shown from the frame it is modal and centred on it; closing unloads it.
TEST_F(CameraSetting, ShownModallyOverTheFrame) {
    QPoint offset;
    bool modal = false;
    whenModal([&](QWidget *w) {
        modal = w->objectName() == QLatin1String("frmCameraSetting") && w->isModal();
        offset = w->frameGeometry().center() - frame->frameGeometry().center();
        QTest::keyClick(w, Qt::Key_Escape);
    });
    frmCameraSetting::ShowModal(frame);
    EXPECT_TRUE(modal);
    EXPECT_LE(offset.manhattanLength(), 2);
    EXPECT_FALSE(loaded());
}

// The window as designed: size and places in twips, texts localised and whole, nothing overlapping but
// the camera list on its frame's caption line.
TEST_F(CameraSetting, TheDialogKeepsItsDesignAndItsTextsFit) {
    frmCameraSetting *d = open();
    EXPECT_EQ(d->size(), QSize(319, 181));
    EXPECT_EQ(d->minimumSize(), d->maximumSize());
    EXPECT_FALSE(d->windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
    EXPECT_EQ(d->txtDefCam->geometry(), QRect(108, 10, 67, 20));
    EXPECT_EQ(d->txtImgMax->parentWidget(), d->fraMem);
    EXPECT_EQ(d->txtImgMax->geometry(), QRect(100, 20, 67, 20));
    EXPECT_EQ(d->cmbCamID->parentWidget(), d);
    EXPECT_EQ(d->cmbCamID->pos(), QPoint(262, 10));
    EXPECT_EQ(d->fraSetting->geometry(), QRect(188, 12, 123, 103));
    EXPECT_EQ(d->OKButton->geometry(), QRect(142, 152, 81, 23));
    EXPECT_EQ(d->cmbCamID->count(), kCameraCount);
    EXPECT_EQ(d->cmbCamID->itemText(9), QStringLiteral("10"));
    EXPECT_TRUE(d->OKButton->isDefault());
    EXPECT_EQ(d->txtDefCam->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignRight);

    const struct {
        QString actual;
        int id;
    } texts[] = {
        {d->windowTitle(), 7000},       {d->fraMem->title(), 7001},      {d->Label5->text(), 7002},
        {d->Label4->text(), 7003},      {d->CancelButton->text(), 7004}, {d->OKButton->text(), 7005},
        {d->fraSetting->title(), 7006}, {d->chkDisable->text(), 7007},   {d->cmdSetFilter->text(), 7008},
        {d->cmdSetPin->text(), 7009},   {d->Label3->text(), 7010},       {d->Label1->text(), 7011},
    };
    for (const auto &t : texts)
        EXPECT_EQ(t.actual, text(t.id)) << t.id;

    const QStringList names{
        QStringLiteral("Label1"),     QStringLiteral("txtDefCam"),    QStringLiteral("fraMem"),
        QStringLiteral("Label4"),     QStringLiteral("txtImgMax"),    QStringLiteral("Label5"),
        QStringLiteral("txtDBMax"),   QStringLiteral("fraSetting"),   QStringLiteral("cmbCamID"),
        QStringLiteral("chkDisable"), QStringLiteral("cmdSetFilter"), QStringLiteral("cmdSetPin"),
        QStringLiteral("Label3"),     QStringLiteral("OKButton"),     QStringLiteral("CancelButton")};
    for (const QString &name : names)
        EXPECT_NE(d->findChild<QWidget *>(name), nullptr) << qPrintable(name);

    EXPECT_EQ(window_layout::layoutFaults(d, {{QStringLiteral("cmbCamID"), QStringLiteral("fraSetting")}}),
              QStringList());
    // Whole texts: one line each, the note in its two lines, the frame's caption before the list.
    for (QWidget *w : d->findChildren<QWidget *>()) {
        const bool oneLine = qobject_cast<QAbstractButton *>(w) || qobject_cast<QComboBox *>(w) ||
                             (qobject_cast<QLabel *>(w) && w != d->Label3);
        if (oneLine) {
            EXPECT_LE(w->sizeHint().width(), w->width()) << qPrintable(w->objectName());
        }
    }
    EXPECT_LE(d->Label3->heightForWidth(d->Label3->width()), d->Label3->height());
    QStyleOptionGroupBox caption;
    caption.initFrom(d->fraSetting);
    caption.text = d->fraSetting->title();
    caption.textAlignment = d->fraSetting->alignment();
    caption.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
    caption.lineWidth = 1;
    const QRect label = d->fraSetting->style()->subControlRect(QStyle::CC_GroupBox, &caption,
                                                               QStyle::SC_GroupBoxLabel, d->fraSetting);
    EXPECT_LT(d->fraSetting->x() + label.right(), d->cmbCamID->x());
    EXPECT_FALSE(window_layout::saveScreenshot(d, QStringLiteral("frmCameraSetting")).isEmpty());
}

} // namespace
