/*
 * Exercises the simulated automation engine through the collections a real engine would expose:
 * Workspaces, Controllers, Variables, Files, Extensions and Commands. Each check covers names,
 * error numbers, descriptions and the state left after each call. The Sim fixture builds one
 * SimWorld, an engine over it and workspace 0. Each test can then drive the object model and also
 * look behind it through world->localVexa(), injected faults and the journal. The Scenario fixture
 * writes JSON scenario files into a temporary folder and loads them either straight into a
 * SimWorld or through CreateOzarEngine with GRAYLOOM_SIM set. Message tests use both explicit
 * deliverMessages calls and the event loop that QTest::qWaitFor spins.
 */
#include "platform/AutomationError.h"
#include "platform/BmpPicture.h"
#include "platform/ozar/sim/SimEngine.h"
#include "tests/support/BmpFiles.h"
#include "tests/support/NotAFile.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <limits>

using namespace ozarsim;

namespace {

// Each test gets a fresh world, engine and workspace. The members are initialised in declaration
// order, so world must stay above engine and engine above ws.
class Sim : public ::testing::Test {
protected:
    std::shared_ptr<SimWorld> world = std::make_shared<SimWorld>();
    // The engine works on this same world, so state set through the object model can be checked
    // through world, and the reverse.
    std::shared_ptr<OzarEngine> engine = CreateSimEngine(world);
    std::shared_ptr<OzarWorkspace> ws = engine->Workspaces()->Item(Variant(qint32(0)));

    // Adds a Vexa image provider under the key "ipr". A second call in the same test would reuse
    // that key, which the controller collection refuses as DuplicateKey.
    std::shared_ptr<OzarController>
    localIpr(const QString &option = QStringLiteral("OCREnabled=True, QREnabled=True")) {
        return ws->AddController(QStringLiteral("ipr"), QStringLiteral("ozarProv.Torvane.Vexa"), QString(),
                                 option);
    }
    // Returns the number of an AutomationError thrown by f, or 0 when f returns normally. Any
    // other exception type passes through to the test. lastDescription changes only on an
    // AutomationError, so after a 0 it still holds the previous failure's text.
    qint32 errorOf(const std::function<void()> &f) {
        try {
            f();
        } catch (const AutomationError &e) {
            lastDescription = e.description();
            return e.number();
        }
        return 0;
    }
    QString lastDescription;
};

// Prog IDs match without case, and controller names are keys compared without case, so "A"
// collides with "a". A failed add adds nothing: of the seven attempts, four controllers remain.
TEST_F(Sim, ProvidersAreChosenByProgIdWithoutRegardToCase) {
    EXPECT_NO_THROW(ws->AddController(QStringLiteral("a"), QStringLiteral("OZARPROV.TORVANE.VEXA"), QString(),
                                      QString()));
    // The t-MEX prog ID names another provider through its Provider= option, with that provider's
    // own options nested in parentheses.
    EXPECT_NO_THROW(ws->AddController(
        QStringLiteral("b"), QStringLiteral("OzarProv.t-MEX"), QString(),
        QStringLiteral("Server=10.0.0.1, Provider=ozarProv.Torvane.Vexa, Option=(OCREnabled=True, "
                       "QREnabled=True, ZT8Edit), Timeout=10000, WDT=1000")));
    EXPECT_NO_THROW(ws->AddController(QStringLiteral("c"), QStringLiteral("ozarProv.Torvane.ZT8"), QString(),
                                      QStringLiteral("Server=10.0.0.1")));
    EXPECT_NO_THROW(ws->AddController(QStringLiteral("d"), QStringLiteral("ozarProv.Torvane.Linkade"),
                                      QString(), QStringLiteral("conn=com:3:38400:N:8:1")));
    // An unknown prog ID fails with ClassNotFound, and the description names the prog ID.
    EXPECT_EQ(errorOf([&] {
                  ws->AddController(QStringLiteral("e"), QStringLiteral("Nope.Provider"), QString(),
                                    QString());
              }),
              ErrNo::ClassNotFound);
    EXPECT_TRUE(lastDescription.contains(QStringLiteral("Nope.Provider")));
    EXPECT_EQ(errorOf([&] {
                  ws->AddController(QStringLiteral("A"), QStringLiteral("ozarProv.Torvane.Vexa"), QString(),
                                    QString());
              }),
              ErrNo::DuplicateKey);
    EXPECT_EQ(errorOf([&] {
                  ws->AddController(QStringLiteral("f"), QStringLiteral("OzarProv.Torvane.ZT8"), QString(),
                                    QString());
              }),
              -2147467259);
    EXPECT_EQ(ws->Controllers()->Count(), 4);
}

TEST_F(Sim, TheImageProviderSizesItselfFromItsOptions) {
    // The Database value holds a comma, so it has to come last among the options. ImgMax and
    // ImgDBMax surface as the @Img_Max and @ImgDB_Max variables.
    auto ipr = localIpr(
        QStringLiteral("OCREnabled=True, QREnabled=True, ImgMax=300, ImgDBMax=120, Database=C:/a, b.mdb"));
    EXPECT_EQ(ipr->AddVariable(QStringLiteral("@Img_Max"))->Value().toI4(), 300);
    EXPECT_EQ(ipr->AddVariable(QStringLiteral("@ImgDB_Max"))->Value().toI4(), 120);
    const Variant ext = ipr->AddVariable(QStringLiteral("@Ext_Cam_Count"))->Value();
    ASSERT_TRUE(ext.isArray());
    // @Version answers a string.
    EXPECT_EQ(ipr->AddVariable(QStringLiteral("@Version"))->Value().vt(), VT_BSTR);
    // Names match without regard to case: one variable under two spellings.
    EXPECT_EQ(
        ipr->AddVariable(QStringLiteral("@CAM_COUNT"), QStringLiteral("@IfNotMember=True"))->Value().toI4(),
        ipr->AddVariable(QStringLiteral("@Cam_Count"), QStringLiteral("@IfNotMember=TRUE"))->Value().toI4());
    // An unknown system variable cannot be added at all.
    EXPECT_EQ(errorOf([&] { ipr->AddVariable(QStringLiteral("@Nothing")); }), -2147467259);
    // A second add of a known variable under any spelling is DuplicateKey unless @IfNotMember is
    // given.
    EXPECT_EQ(errorOf([&] { ipr->AddVariable(QStringLiteral("@IMG_MAX")); }), ErrNo::DuplicateKey);
    // @Img_Max is read-only: a put fails.
    EXPECT_EQ(errorOf([&] { ipr->Variables()->Item(Variant("@Img_Max"))->SetValue(Variant(qint32(5))); }),
              -2147467259);
}

TEST_F(Sim, OptionsParseFlagsParenthesesAndTheDatabasePath) {
    // Spaces around keys and values are trimmed. "Option" keeps its parentheses, so its inner
    // commas do not split it. Database takes the rest of the string, commas included.
    const Options o(
        QStringLiteral(" Server=1.2.3.4 , Option=(A=1, B), @IfNotMember, ID=-1, Database=C:/x, y.mdb"));
    EXPECT_EQ(o.value(QStringLiteral("server")), QStringLiteral("1.2.3.4"));
    EXPECT_EQ(o.value(QStringLiteral("Option")), QStringLiteral("(A=1, B)"));
    // A bare key reads as a true flag, and key lookup ignores case.
    EXPECT_TRUE(o.flag(QStringLiteral("@IFNOTMEMBER")));
    EXPECT_EQ(o.value(QStringLiteral("ID")), QStringLiteral("-1"));
    EXPECT_EQ(o.value(QStringLiteral("Database")), QStringLiteral("C:/x, y.mdb"));
    // An explicit FALSE value makes the flag false.
    EXPECT_FALSE(Options(QStringLiteral("@IfNotMember=FALSE")).flag(QStringLiteral("@IfNotMember")));
}

TEST_F(Sim, FilesAreBoundToMemoriesByIdOrToTheDefaultImage) {
    auto ipr = localIpr();
    // With no ID option, a file binds to memory 1.
    auto temp = ipr->AddFile(QStringLiteral("temp"));
    EXPECT_EQ(temp->ID(), 1);
    auto img5 = ipr->AddFile(QStringLiteral("img_5"), QStringLiteral("ID=5"));
    EXPECT_EQ(img5->ID(), 5);
    EXPECT_EQ(img5->Name(), QStringLiteral("img_5"));
    // File names are keys compared without case, so IMG_5 collides with img_5.
    EXPECT_EQ(errorOf([&] { ipr->AddFile(QStringLiteral("IMG_5"), QStringLiteral("ID=5")); }),
              ErrNo::DuplicateKey);
    // With @IfNotMember, an existing name returns the same object instead of failing.
    EXPECT_EQ(ipr->AddFile(QStringLiteral("img_5"), QStringLiteral("@IfNotMember, ID=7")), img5);
    // 99999 is outside the provider's memory IDs.
    EXPECT_EQ(errorOf([&] { ipr->AddFile(QStringLiteral("bad"), QStringLiteral("ID=99999")); }), -2147467259);

    // The screen and overlay memories always exist; an unbound file refuses its memory's members.
    auto screen = ipr->AddFile(QStringLiteral("MainScreen"), QStringLiteral("@IfNotMember, ID=0"));
    // Memory 0 can be bound but its value is refused. ID -1 reads as empty.
    EXPECT_EQ(errorOf([&] { screen->Value(); }), -2147467259);
    // The string "-1" is converted to a number, while "abc" later fails with TypeMismatch.
    screen->SetID(Variant("-1"));
    EXPECT_TRUE(screen->Value().isEmpty());
    screen->SetID(Variant(qint32(-2)));
    EXPECT_EQ(errorOf([&] { screen->SetID(Variant("abc")); }), ErrNo::TypeMismatch);
    // A refused ID leaves the previous binding, so the ID stays -2.
    EXPECT_EQ(errorOf([&] { screen->SetID(Variant(qint32(100000))); }), -2147467259);
    EXPECT_EQ(screen->ID(), -2);

    // Camera memories hold the test pattern as a whole BMP file.
    temp->SetID(Variant(qint32(3)));
    const Variant value = temp->Value();
    ASSERT_EQ(value.vt(), 8209);
    BmpHeaderInfo info;
    ASSERT_TRUE(ReadBmpHeader(value.array().bytes(), &info));
    EXPECT_GT(info.width, 0);
    EXPECT_FALSE(temp->Help().isEmpty());
}

TEST_F(Sim, IndexIsTheCurrentPositionAndRemoveTakesAnIndexOrAName) {
    auto ipr = localIpr();
    auto a = ipr->AddVariable(QStringLiteral("@Version"));
    auto b = ipr->AddVariable(QStringLiteral("@EVENT_ENABLED"), QStringLiteral("@IfNotMember=TRUE"));
    auto c = ipr->AddVariable(QStringLiteral("@Img_Max"));
    // Index counts from 0 in insertion order: @Version is 0, @EVENT_ENABLED is 1 and @Img_Max is
    // 2.
    EXPECT_EQ(c->Index(), 2);
    // Removing index 0 shifts the later items down, so Index follows the current position rather
    // than a number fixed at add time. The removed object then fails with ObjectNotSet.
    ipr->Variables()->Remove(Variant(a->Index()));
    EXPECT_EQ(b->Index(), 0);
    EXPECT_EQ(c->Index(), 1);
    EXPECT_EQ(errorOf([&] { a->Index(); }), ErrNo::ObjectNotSet);
    // Remove also takes a name, matched without case. Removing a missing name fails with
    // ElementNotFound, and an index past the end fails with SubscriptOutOfRange.
    ipr->Variables()->Remove(Variant("@IMG_MAX"));
    EXPECT_FALSE(ipr->Variables()->IsMember(QStringLiteral("@Img_Max")));
    EXPECT_TRUE(ipr->Variables()->IsMember(QStringLiteral("@event_enabled")));
    EXPECT_EQ(errorOf([&] { ipr->Variables()->Remove(Variant("@Img_Max")); }), ErrNo::ElementNotFound);
    EXPECT_EQ(errorOf([&] { ipr->Variables()->Item(Variant(qint32(5))); }), ErrNo::SubscriptOutOfRange);
    ipr->Variables()->Clear();
    EXPECT_EQ(ipr->Variables()->Count(), 0);
}

TEST_F(Sim, TheModificationStampGrowsOnlyWithThePixels) {
    auto ipr = localIpr();
    auto file = ipr->AddFile(QStringLiteral("img_101"), QStringLiteral("ID=101"));
    const double first = file->LastModified();
    // An untouched memory already has a positive stamp.
    EXPECT_GT(first, 0.0);
    const Variant camera = ipr->AddFile(QStringLiteral("cam"), QStringLiteral("ID=1"))->Value();
    // Every put advances the stamp, even a second put of the same camera bytes.
    file->SetValue(camera);
    const double second = file->LastModified();
    EXPECT_GT(second, first);
    file->SetValue(camera);
    EXPECT_GT(file->LastModified(), second);
    const double third = file->LastModified();
    // Setting the region of interest leaves the pixels, and so the stamp, unchanged.
    file->Execute(QStringLiteral("SetROI"),
                  Variant(VariantArray::fromList(VT_I4, {Variant(qint32(1)), Variant(qint32(1)),
                                                         Variant(qint32(5)), Variant(qint32(5))})));
    EXPECT_EQ(file->LastModified(), third);
    // An empty variant clears the memory, which counts as a pixel change and bumps the stamp.
    file->SetValue(Variant());
    EXPECT_TRUE(file->Value().isEmpty());
    EXPECT_GT(file->LastModified(), third);
    // Both bytes that are no BMP and a plain string are refused.
    EXPECT_EQ(errorOf([&] { file->SetValue(Variant::fromBytes(QByteArray("not a picture"))); }), -2147467259);
    EXPECT_EQ(errorOf([&] { file->SetValue(Variant("text")); }), -2147467259);
}

// A put takes only a whole BMP file. Anything else is refused with a description that names the fault,
// and the memory keeps its bytes, stamp and picture.
TEST_F(Sim, ARefusedPutChangesNothing) {
    // Memory 101 first gets a valid 30 x 20 24-bit picture. Its bytes, stamp and decoded image are
    // the baseline that each refused put must leave intact.
    auto ipr = localIpr();
    auto file = ipr->AddFile(QStringLiteral("img_101"), QStringLiteral("ID=101"));
    file->SetValue(Variant::fromBytes(bmpfiles::plain(30, 20, 24)));
    const QByteArray bytes = file->Value().array().bytes();
    const double stamp = file->LastModified();
    // The picture is read straight from the simulated provider, behind the file object.
    const QImage picture = world->localVexa().memory(101).image;
    const struct {
        const char *what;
        Variant value;
        const char *description;
    } cases[] = {
        {"a PNG", Variant::fromBytes(bmpfiles::png(8, 8)), "the bytes are a PNG image, not a BMP image"},
        {"a JPEG", Variant::fromBytes(bmpfiles::jpegStart()), "the bytes are a JPEG image, not a BMP image"},
        {"a 4-bit file cut short", Variant::fromBytes(bmpfiles::cut(bmpfiles::plain(100, 40, 4), 700)),
         "the pixels are cut short: 1380 of 2080 bytes"},
        {"an RLE8 file cut short", Variant::fromBytes(bmpfiles::cut(bmpfiles::rle8(30, 20), 2)),
         "the pixels are cut short"},
        {"headers cut", Variant::fromBytes(bmpfiles::plain(30, 20, 8).left(50)),
         "the BMP headers do not fit"},
        {"a text", Variant("text"), "an image memory takes a BMP file as a byte array"},
    };
    // Each description is expected after "Value: ". In the 4-bit case, a row of 100 pixels is 50
    // bytes, padded to 52 to reach a 4-byte boundary. Forty rows make 2080 pixel bytes, and
    // cutting 700 leaves 1380, as the description says.
    for (const auto &c : cases) {
        // Labels any failure with the case's name.
        SCOPED_TRACE(c.what);
        EXPECT_EQ(errorOf([&] { file->SetValue(c.value); }), -2147467259);
        EXPECT_TRUE(lastDescription.contains(QStringLiteral("Value: ") + QLatin1String(c.description)))
            << lastDescription.toStdString();
        EXPECT_EQ(file->LastModified(), stamp);
        EXPECT_EQ(file->Value().array().bytes(), bytes);
        EXPECT_EQ(world->localVexa().memory(101).image, picture);
    }
    // Every whole kind is taken.
    for (const QByteArray &whole :
         {bmpfiles::plain(30, 20, 4), bmpfiles::rle8(30, 20), bmpfiles::plain(30, -20, 8)}) {
        file->SetValue(Variant::fromBytes(whole));
        EXPECT_EQ(world->localVexa().memory(101).image.size(), QSize(30, 20));
    }
    // Only the accepted puts moved the stamp.
    EXPECT_GT(file->LastModified(), stamp);
}

// Tests of a reader hand the memory bytes that the provider would never encode itself.
TEST_F(Sim, ARawBmpIsAnsweredByteForByteUntilThePixelsChange) {
    // setRawBmp bypasses the provider's own encoding, so a reader can be handed bytes such as "BM"
    // followed by 60 filler bytes.
    auto ipr = localIpr();
    auto file = ipr->AddFile(QStringLiteral("img_101"), QStringLiteral("ID=101"));
    const Variant camera = ipr->AddFile(QStringLiteral("cam"), QStringLiteral("ID=1"))->Value();
    file->SetValue(camera);
    const double before = file->LastModified();
    const QByteArray lying = QByteArray("BM") + QByteArray(60, '\x7f');
    // setRawBmp counts as a change: the stamp grows and Value returns the raw bytes unchanged.
    world->localVexa().setRawBmp(101, lying);
    EXPECT_GT(file->LastModified(), before);
    EXPECT_EQ(file->Value().array().bytes(), lying);
    // These raw bytes hold no decodable picture, so the pixels from the earlier camera put remain
    // and IsEmpty stays false.
    EXPECT_FALSE(file->Execute(QStringLiteral("IsEmpty")).toBool())
        << "bytes with no picture keep the pixels";
    // Empty raw bytes make Value empty.
    world->localVexa().setRawBmp(101, QByteArray());
    EXPECT_TRUE(file->Value().isEmpty());
    // A normal put replaces the raw bytes with the provider's own encoding, here identical to the
    // camera memory's bytes.
    file->SetValue(camera);
    EXPECT_EQ(file->Value().array().bytes(), camera.array().bytes());
}

TEST_F(Sim, AnUnknownCommandFailsWithItsName) {
    // Execute with an unknown command name fails with PropertyOrMethodNotSupported and names the
    // command.
    auto file = localIpr()->AddFile(QStringLiteral("f"), QStringLiteral("ID=1"));
    EXPECT_EQ(errorOf([&] { file->Execute(QStringLiteral("NoSuchCommand")); }),
              ErrNo::PropertyOrMethodNotSupported);
    EXPECT_TRUE(lastDescription.contains(QStringLiteral("NoSuchCommand")));
}

TEST_F(Sim, RobotControllersKeepModeAndTypedVariableLists) {
    auto zt8 = ws->AddController(QStringLiteral("ZT8"), QStringLiteral("OzarProv.Torvane.ZT8"), QString(),
                                 QStringLiteral("Server=192.168.0.1"));
    // A ZT8 controller starts in mode 1.
    EXPECT_EQ(zt8->AddVariable(QStringLiteral("@MODE"))->Value().toI4(), 1);
    auto rc = ws->AddController(QStringLiteral("rc"), QStringLiteral("OzarProv.Torvane.ZT8"), QString(),
                                QStringLiteral("Server=192.168.0.1"));
    auto ints = rc->AddVariable(QStringLiteral("I[*]"));
    auto singles = rc->AddVariable(QStringLiteral("F[*]"));
    auto texts = rc->AddVariable(QStringLiteral("S[*]"));
    auto positions = rc->AddVariable(QStringLiteral("T[*]"));
    // Before any SetID, the list reads element 0, typed VT_I4.
    EXPECT_EQ(ints->Value().vt(), VT_I4); // the link test reads element 0
    ints->SetID(Variant(qint32(11)));
    // A true boolean put into the integer list is stored as -1.
    ints->SetValue(Variant(true));
    EXPECT_EQ(ints->Value().vt(), VT_I4);
    EXPECT_EQ(ints->Value().toI4(), -1);
    singles->SetID(Variant(qint32(12)));
    // 3.5 is stored as VT_R4 in the F list.
    singles->SetValue(Variant(3.5));
    EXPECT_EQ(singles->Value().vt(), VT_R4);
    texts->SetID(Variant(qint32(13)));
    // The integer 7 becomes the string "7" in the S list.
    texts->SetValue(Variant(qint32(7)));
    EXPECT_TRUE(texts->Value() == Variant("7"));
    // A position element refuses a plain integer.
    EXPECT_EQ(errorOf([&] { positions->SetValue(Variant(qint32(1))); }), -2147467259);
    // The same controller under another handle sees the same values.
    auto again = ws->AddController(QStringLiteral("rc2"), QStringLiteral("ozarProv.Torvane.ZT8"), QString(),
                                   QStringLiteral("Server=192.168.0.1"))
                     ->AddVariable(QStringLiteral("i[*]"));
    // List lookup ignores case ("i[*]"). A controller under another name but with the same Server
    // shares the same remote robot data, so element 11 still holds -1.
    again->SetID(Variant(qint32(11)));
    EXPECT_EQ(again->Value().toI4(), -1);

    auto robot = rc->AddRobot(QStringLiteral("RCRobot"));
    // The robot's current position is an array of three values.
    const Variant position = robot->AddVariable(QStringLiteral("@CURRENT_POSITION"))->Value();
    ASSERT_TRUE(position.isArray());
    EXPECT_EQ(position.array().size(), 3);
    // Clearing the robot collection empties it.
    rc->Robots()->Clear();
    EXPECT_EQ(rc->Robots()->Count(), 0);
    // The Vexa image provider refuses robots.
    EXPECT_EQ(errorOf([&] { localIpr()->AddRobot(QStringLiteral("r")); }), -2147467259);
}

TEST_F(Sim, ExtensionsAreRegisteredByProgIdOrScriptPath) {
    auto ipr = localIpr();
    // PROGID=Grayloom.Echo answers Execute with an array. Element 1 echoes the argument and
    // element 2 names its variant type, "I2" for a qint16.
    auto echo = ipr->AddExtension(QStringLiteral("test"), QStringLiteral("PROGID=Grayloom.Echo"));
    const Variant answer = echo->Execute(QStringLiteral("Hello"), Variant(qint16(3)));
    ASSERT_TRUE(answer.isArray());
    EXPECT_TRUE(answer.array().at(1) == Variant(qint16(3)));
    EXPECT_TRUE(answer.array().at(2) == Variant("I2"));
    // An unknown prog ID gives ClassNotFound, a script path that does not exist gives
    // FileNotFound, and the name "TEST" duplicates "test".
    EXPECT_EQ(errorOf([&] { ipr->AddExtension(QStringLiteral("x"), QStringLiteral("PROGID=No.Such")); }),
              ErrNo::ClassNotFound);
    EXPECT_EQ(
        errorOf([&] { ipr->AddExtension(QStringLiteral("y"), QStringLiteral("SCRIPT=/no/such/file.vbs")); }),
        ErrNo::FileNotFound);
    EXPECT_EQ(
        errorOf([&] { ipr->AddExtension(QStringLiteral("TEST"), QStringLiteral("PROGID=Grayloom.Echo")); }),
        ErrNo::DuplicateKey);

    // The script lives in a temporary folder that is deleted when the test ends.
    QTemporaryDir dir;
    QFile script(dir.filePath(QStringLiteral("addon.vbs")));
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    // With this content, the test expects the command "answer" to yield the qint32 42 whatever its
    // case, and any other command to yield an array.
    script.write("Answer=3,42\n");
    script.close();
    auto scripted = ipr->AddExtension(QStringLiteral("s"), QStringLiteral("SCRIPT=") + script.fileName());
    EXPECT_TRUE(scripted->Execute(QStringLiteral("answer"), Variant()) == Variant(qint32(42)));
    EXPECT_TRUE(scripted->Execute(QStringLiteral("other"), Variant("v")).isArray());
    // Removing the echo extension by its index leaves only the scripted one.
    ipr->Extensions()->Remove(Variant(echo->Index()));
    EXPECT_EQ(ipr->Extensions()->Count(), 1);
}

// An add-on script that is a named pipe or a device is refused at once as one that cannot be read, and no
// add-on is added.
TEST_F(Sim, AnAddonScriptThatIsNoRegularFileIsRefusedWithoutWaiting) {
    // For each kind of special file made at the path, AddExtension must fail with FileNotFound
    // within finishesWithin's limit instead of waiting on the open.
    auto ipr = localIpr();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("special.vbs"));
    for (const NotAFileKind kind : kNotAFileKinds) {
        // The path is removed at the end of each pass, so the next kind can be made at the same
        // place.
        const NotAFile special(kind, path);
        const std::string what = special.what();
        ASSERT_TRUE(special.made()) << what;
        EXPECT_EQ(finishesWithin(what,
                                 [&] {
                                     return errorOf([&] {
                                         ipr->AddExtension(QStringLiteral("s"),
                                                           QStringLiteral("SCRIPT=") + path);
                                     });
                                 }),
                  ErrNo::FileNotFound)
            << what;
        // The whole description must match, naming the path and the reason.
        EXPECT_EQ(lastDescription,
                  QStringLiteral("The add-on script \"%1\" cannot be read (Not a regular file)").arg(path));
        // A refused script adds no extension.
        EXPECT_EQ(ipr->Extensions()->Count(), 0) << what;
        EXPECT_FALSE(special.blocked()) << what;
        QFile::remove(path);
    }
}

TEST_F(Sim, CommandObjectsRunWithTheirParameterCount) {
    auto ipr = localIpr();
    // Triangulation needs exactly ten parameters. Nine make Execute fail, and ten make it return a
    // three-element array.
    auto tri = ipr->AddCommand(QStringLiteral("Triangulation"));
    QList<Variant> params(10, Variant(qint32(1)));
    tri->SetParameters(Variant(VariantArray::fromList(VT_VARIANT, params.mid(0, 9))));
    EXPECT_EQ(errorOf([&] { tri->Execute(Variant(qint32(0))); }), -2147467259);
    tri->SetParameters(Variant(VariantArray::fromList(VT_VARIANT, params)));
    tri->Execute(Variant(qint32(0)));
    ASSERT_TRUE(tri->Result().isArray());
    EXPECT_EQ(tri->Result().array().size(), 3);
    // An unknown command name fails already at AddCommand.
    EXPECT_EQ(errorOf([&] { ipr->AddCommand(QStringLiteral("Nope")); }), -2147467259);
    ipr->Commands()->Clear();
    EXPECT_EQ(ipr->Commands()->Count(), 0);
}

TEST_F(Sim, MessagesArriveOnlyWhileEventsAreEnabled) {
    auto ipr = localIpr();
    QList<std::shared_ptr<OzarMessage>> received;
    // Advise registers a handler that is called once for each delivered message.
    ipr->Advise([&](const std::shared_ptr<OzarMessage> &m) { received.append(m); });
    ImageProvider &vexa = world->localVexa();
    // While @EVENT_ENABLED is off, the message is dropped: deliverMessages reports 0. It also
    // takes no serial, since the first delivered message later has serial 1.
    vexa.postMessage(1, Variant("dropped"));
    EXPECT_EQ(vexa.deliverMessages(), 0);
    auto enabled = ipr->AddVariable(QStringLiteral("@EVENT_ENABLED"), QStringLiteral("@IfNotMember=TRUE"));
    enabled->SetValue(Variant(true));
    // A minimal AutomationObject, so that a message can carry an object value.
    struct Thing : AutomationObject {
        QString typeName() const override { return QStringLiteral("Thing"); }
    };
    vexa.postMessage(7, Variant("hello"));
    vexa.postMessage(8, Variant(std::make_shared<Thing>()));
    // Delivery here comes from the event loop that qWaitFor runs, with no explicit deliverMessages
    // call; it waits at most 5000 ms.
    ASSERT_TRUE(QTest::qWaitFor([&] { return received.size() == 2; }, 5000));
    EXPECT_EQ(received[0]->Serial(), 1);
    EXPECT_EQ(received[0]->Number(), 7);
    EXPECT_TRUE(received[0]->Value() == Variant("hello"));
    EXPECT_EQ(received[0]->DateTime().vt(), VT_DATE);
    EXPECT_TRUE(received[1]->Value().isObject());
    // Turning events off again drops later messages.
    enabled->SetValue(Variant(false));
    vexa.postMessage(9, Variant());
    EXPECT_EQ(vexa.deliverMessages(), 0);
}

TEST_F(Sim, AHandlerThatSwitchesEventsOffDropsTheRestAndIsNeverReentered) {
    auto ipr = localIpr();
    auto enabled = ipr->AddVariable(QStringLiteral("@EVENT_ENABLED"), QStringLiteral("@IfNotMember=TRUE"));
    enabled->SetValue(Variant(true));
    ImageProvider &vexa = world->localVexa();
    int calls = 0;
    int nested = 0;
    // The handler calls deliverMessages from inside itself, then turns events off.
    ipr->Advise([&](const std::shared_ptr<OzarMessage> &) {
        ++calls;
        // The nested call delivers nothing and returns 0, because the handler is never reentered.
        nested += vexa.deliverMessages(); // as a modal box's event loop would
        enabled->SetValue(Variant(false));
    });
    for (int i = 0; i < 5; ++i)
        vexa.postMessage(i, Variant(qint32(i)));
    // Only the first of the five messages is handled. Turning events off inside the handler drops
    // the other four, so the outer call counts 1.
    EXPECT_EQ(vexa.deliverMessages(), 1);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(nested, 0);
}

TEST_F(Sim, AFailingHandlerDoesNotStopTheMessages) {
    auto ipr = localIpr();
    // @EVENT_ENABLED is added without @IfNotMember because nothing in this test has added it yet.
    ipr->AddVariable(QStringLiteral("@EVENT_ENABLED"))->SetValue(Variant(true));
    int seen = 0;
    // Every call throws. The error does not escape deliverMessages, and later messages still
    // arrive.
    ipr->Advise([&](const std::shared_ptr<OzarMessage> &) {
        ++seen;
        throw AutomationError(13);
    });
    ImageProvider &vexa = world->localVexa();
    vexa.postMessage(1, Variant());
    vexa.postMessage(2, Variant());
    // Both messages count as delivered despite the throw, and a later delivery still works: 2 + 1
    // = 3 handler calls.
    EXPECT_EQ(vexa.deliverMessages(), 2);
    vexa.postMessage(3, Variant());
    EXPECT_EQ(vexa.deliverMessages(), 1);
    EXPECT_EQ(seen, 3);
}

TEST_F(Sim, AStreamDeliversEveryMessageInOrder) {
    auto ipr = localIpr();
    QList<qint32> serials;
    ipr->Advise([&](const std::shared_ptr<OzarMessage> &m) { serials.append(m->Serial()); });
    // A stream yields its messages over time at ratePerSecond, so 500 at 20000 a second takes
    // about 25 ms. It is added before events are enabled and still delivers every message.
    MessageStream stream;
    stream.remaining = 500;
    stream.ratePerSecond = 20000;
    world->localVexa().addStream(stream);
    ipr->AddVariable(QStringLiteral("@EVENT_ENABLED"))->SetValue(Variant(true));
    ASSERT_TRUE(QTest::qWaitFor([&] { return serials.size() == 500; }, 10000));
    for (int i = 0; i < serials.size(); ++i)
        ASSERT_EQ(serials[i], i + 1);
}

// A stream whose rate no tick can deliver is refused before it is kept, so no count owed is ever worked
// out from it.
TEST_F(Sim, AStreamAtARateThatCannotBeDeliveredIsRefused) {
    // addStream refuses each of these rates with error 5: too large, infinite, NaN, zero,
    // negative, or twice kMaxRate.
    ImageProvider &vexa = world->localVexa();
    for (const double rate :
         {1e300, std::numeric_limits<double>::infinity(), std::numeric_limits<double>::quiet_NaN(), 0.0, -1.0,
          -std::numeric_limits<double>::infinity(), MessageStream::kMaxRate * 2}) {
        MessageStream stream;
        stream.remaining = 10;
        stream.ratePerSecond = rate;
        EXPECT_EQ(errorOf([&] { vexa.addStream(stream); }), 5) << rate;
    }
    // No refused stream leaves a message pending.
    EXPECT_EQ(vexa.pendingMessages(), 0);

    // The fastest rate there is delivers the whole stream.
    auto ipr = localIpr();
    qint32 seen = 0;
    ipr->Advise([&](const std::shared_ptr<OzarMessage> &) { ++seen; });
    MessageStream fastest;
    fastest.remaining = 1000;
    // kMaxRate itself is accepted, and all 1000 messages arrive within 10 seconds.
    fastest.ratePerSecond = MessageStream::kMaxRate;
    vexa.addStream(fastest);
    ipr->AddVariable(QStringLiteral("@EVENT_ENABLED"))->SetValue(Variant(true));
    ASSERT_TRUE(QTest::qWaitFor([&] { return seen == 1000; }, 10000));
}

TEST_F(Sim, InjectedFaultsFailTheNextOrEveryMatchingCall) {
    auto ipr = localIpr();
    // The fault fields are, in order: member, name, error number, description, and whether the
    // fault repeats. False here, so only the next matching call fails.
    world->injectFault(
        {QStringLiteral("AddFile"), QStringLiteral("img_5"), 1234, QStringLiteral("injected"), false});
    // The name differs, so adding img_6 is unaffected.
    EXPECT_NO_THROW(ipr->AddFile(QStringLiteral("img_6"), QStringLiteral("ID=6")));
    EXPECT_EQ(errorOf([&] { ipr->AddFile(QStringLiteral("img_5"), QStringLiteral("ID=5")); }), 1234);
    EXPECT_EQ(lastDescription, QStringLiteral("injected"));
    // The one-shot fault is used up, so the same add now succeeds.
    EXPECT_NO_THROW(ipr->AddFile(QStringLiteral("img_5"), QStringLiteral("ID=5")));

    // "Value=" matches puts to Value, and the empty name matches any object. True keeps failing
    // every matching put until clearFaults.
    world->injectFault({QStringLiteral("Value="), QString(), 77, QStringLiteral("no puts"), true});
    auto v = ipr->AddVariable(QStringLiteral("@EVENT_ENABLED"));
    // A read of Value is not a put, so it is unaffected.
    EXPECT_NO_THROW(v->Value());
    EXPECT_EQ(errorOf([&] { v->SetValue(Variant(true)); }), 77);
    EXPECT_EQ(errorOf([&] { v->SetValue(Variant(true)); }), 77);
    world->clearFaults();
    EXPECT_NO_THROW(v->SetValue(Variant(true)));
}

TEST_F(Sim, TheJournalRecordsEveryCallWithItsArguments) {
    // Building the fixture already journaled calls. Clearing makes the controller add the first
    // line.
    world->clearJournal();
    auto ipr = localIpr();
    auto file = ipr->AddFile(QStringLiteral("img_5"), QStringLiteral("ID=5"));
    file->SetID(Variant(qint32(6)));
    const QStringList lines = world->journalTexts();
    EXPECT_EQ(lines.value(0),
              QStringLiteral("Ozar.Workspaces(0).AddController(\"ipr\", \"ozarProv.Torvane.Vexa\", \"\", "
                             "\"OCREnabled=True, QREnabled=True\")"));
    EXPECT_EQ(lines.value(1), QStringLiteral("ipr.AddFile(\"img_5\", \"ID=5\")"));
    // A property put is journaled as controller/file.Property = value.
    EXPECT_EQ(lines.value(2), QStringLiteral("ipr/img_5.ID = 6"));
}

// Each test gets its own temporary folder. write always targets scenario.json there and truncates
// it, so each call replaces the previous scenario and returns the same path.
class Scenario : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString write(const QByteArray &json) {
        const QString path = dir.filePath(QStringLiteral("scenario.json"));
        QFile f(path);
        f.open(QIODevice::WriteOnly | QIODevice::Truncate);
        f.write(json);
        return path;
    }
};

TEST_F(Scenario, PresetsVariablesImagesResultsFailuresAndRobots) {
    // Loads the scenario into a world of its own, with no engine.
    SimWorld world;
    world.loadScenario(write(R"({
        "variables": {"@Img_Max": 150, "@ImgDB_Max": 60, "@Version": null, "@Ext_Cam_Count": [0, 4]},
        "images": {"61": {"width": 8, "height": 4, "fill": 200, "help": "Part"}},
        "results": {"IsColor": {"text": "11,True"}},
        "failures": [{"member": "AddFile", "name": "x", "number": 9, "description": "d"}],
        "remote": {"10.0.0.9": {"mode": 0, "robot": {"I[*]": {"11": 5}, "position": [1, 2, 3]}}}
    })"));
    // "@Version": null removes the variable, and [0, 4] for @Ext_Cam_Count sums to 4 extended
    // camera images. Remote entries are keyed by Server address.
    ImageProvider &vexa = world.localVexa();
    EXPECT_EQ(vexa.imgMax(), 150);
    EXPECT_FALSE(vexa.hasVariable(QStringLiteral("@Version")));
    EXPECT_EQ(vexa.extCameraImages(), 4);
    EXPECT_EQ(vexa.memory(61).image.size(), QSize(8, 4));
    EXPECT_EQ(vexa.memory(61).help, QStringLiteral("Part"));
    // The results entry makes IsColor on memory 61 answer true.
    EXPECT_TRUE(vexa.execute(61, QStringLiteral("IsColor"), Variant()) == Variant(true));
    EXPECT_EQ(world.remote(QStringLiteral("10.0.0.9")).mode, 0);
    EXPECT_TRUE(world.remote(QStringLiteral("10.0.0.9")).robot.I.value(11) == Variant(qint32(5)));
    // The failures entry becomes a fault that matches AddFile on the name x.
    EXPECT_THROW(world.checkFault(QStringLiteral("AddFile"), false, QStringLiteral("x"), QString()),
                 AutomationError);
}

// Extended camera counts and "@Img_Max" near the top of the range: the memories are counted wide, so
// the last ID is still an extended camera image, numbered from "@Img_Max".
TEST_F(Scenario, ExtendedCameraCountsAreSummedWithoutOverflow) {
    SimWorld world;
    world.loadScenario(write(R"({
        "variables": {"@Img_Max": 2147483000, "@ImgDB_Max": 100, "@Ext_Cam_Count": [2147483647, 2147483647]},
        "images": {"62": {"roi": [-2147483647, 2147483637, 10, 10]}}
    })"));
    ImageProvider &vexa = world.localVexa();
    // Two counts of 2147483647 sum to 4294967294, more than 32 bits hold, hence the qint64.
    EXPECT_EQ(vexa.extCameraImages(), qint64(4294967294));
    constexpr qint32 last = std::numeric_limits<qint32>::max();
    // The highest qint32 ID is still valid and a camera ID, while 2147483000 itself is not a
    // camera ID.
    EXPECT_TRUE(vexa.isValidMemoryId(last));
    EXPECT_TRUE(vexa.isCameraId(last));
    EXPECT_FALSE(vexa.isCameraId(2147483000));
    // Help numbers extended images from @Img_Max: 2147483647 - 2147483000 = 647.
    EXPECT_EQ(vexa.memory(last).help, QStringLiteral("Extended camera image 647"));
    // A region at the ends of the range that the range holds is kept as given.
    EXPECT_EQ(vexa.memory(62).roi, QRect(-2147483647, 2147483637, 10, 10));
}

TEST_F(Scenario, ABadFileFailsTheEngineWithTheFileAndTheProblem) {
    const struct {
        const char *json;
        const char *problem;
    } cases[] = {
        {"{ not json", "not JSON"},
        {"[1, 2]", "top level"},
        {R"({"colours": 1})", "unknown key \"colours\""},
        {R"({"variables": {"@Nothing": 1}})", "@Nothing"},
        {R"({"images": {"99999": {"fill": 1}}})", "names no image memory"},
        {R"({"results": {"NoSuchCommand": 1}})", "NoSuchCommand"},
        {R"({"failures": [{"number": 1}]})", "member"},
        {R"({"messages": [{"count": -1}]})", "at messages[0].count: count must not be negative"},
        // The rates no tick can deliver; JSON has no words for an infinite or undefined rate.
        {R"({"messages": [{"rate": 1e300}]})",
         "at messages[0].rate: a rate of 1e+300 messages a second cannot be delivered"},
        {R"({"messages": [{"count": 5}, {"rate": 0}]})",
         "at messages[1].rate: a rate of 0 messages a second cannot be delivered"},
        {R"({"messages": [{"rate": -1000}]})",
         "at messages[0].rate: a rate of -1000 messages a second cannot be delivered"},
        {R"({"messages": [{"rate": 1000001}]})", "it must be above 0 and at most 1000000"},
        {R"({"messages": [{"rate": "fast"}]})",
         "at messages[0].rate: a number of messages a second is expected"},
        {R"({"messages": [{"rate": Infinity}]})", "not JSON"},
        {R"({"messages": [{"rate": NaN}]})", "not JSON"},
        {R"({"remote": {"192.168.0.1": {"messages": [{"rate": 1e300}]}}})", "messages[0].rate"},
        {R"({"variables": {"@Img_Max": 1e300}})", "at variables.@Img_Max: 1e+300 has no 32-bit form"},
        {R"({"images": {"5": {"roi": [2147483647, 0, 2, 2]}}})",
         "at images.5.roi: the region (2147483647, 0, 2, 2) is out of range"},
        {R"({"images": {"5": {"roi": [0, 2147483000, 10, 1000]}}})",
         "at images.5.roi: the region (0, 2147483000, 10, 1000) is out of range"},
        {R"({"images": {"5": {"roi": [-2147483648, 0, 1, 1]}}})",
         "at images.5.roi: the region (-2147483648, 0, 1, 1) is out of range"},
        {R"({"images": {"5": {"roi": [0, 0, 0, 5]}}})",
         "at images.5.roi: the region needs a width and a height above 0 (0 x 5 given)"},
        {R"({"images": {"5": {"roi": [0, 0, 5, 1e300]}}})", "at images.5.roi: 1e+300 has no 32-bit form"},
    };
    // Each case writes a scenario and points GRAYLOOM_SIM at it, and CreateOzarEngine must throw.
    // Regions fail where x + width or y + height passes 2147483647 (2147483647 + 2, 2147483000 +
    // 1000), and -2147483648 fails too. 1e300 prints as "1e+300", and Infinity and NaN already
    // fail JSON parsing.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.json);
        const QString path = write(c.json);
        qputenv("GRAYLOOM_SIM", path.toUtf8());
        try {
            CreateOzarEngine();
            ADD_FAILURE() << "the engine was made";
        } catch (const AutomationError &e) {
            EXPECT_TRUE(e.description().contains(path)) << e.description().toStdString();
            EXPECT_TRUE(e.description().contains(QLatin1String(c.problem))) << e.description().toStdString();
        }
        // Unset so that later engines load no scenario.
        qunsetenv("GRAYLOOM_SIM");
    }
}

// A scenario path, or the path of an image it names, that holds no regular file fails the engine at
// once, naming the file and why.
TEST_F(Scenario, AFileThatIsNoRegularFileFailsTheEngineWithoutWaiting) {
    // There are two places: the scenario file itself, or an image that scenario.json, beside it,
    // names by bare file name.
    const QString image = dir.filePath(QStringLiteral("special.bmp"));
    const QString naming = write(R"({"images": {"101": {"file": "special.bmp"}}})");
    const struct {
        QString special; // where the pipe or the device is
        QString scenario;
    } places[] = {
        {dir.filePath(QStringLiteral("special.json")), dir.filePath(QStringLiteral("special.json"))},
        {image, naming},
    };
    // Every kind is tried at every place, and the special file is removed after each pass so the
    // path is free again.
    for (const NotAFileKind kind : kNotAFileKinds) {
        for (const auto &place : places) {
            const NotAFile special(kind, place.special);
            const std::string what = special.what();
            ASSERT_TRUE(special.made()) << what;
            qputenv("GRAYLOOM_SIM", place.scenario.toUtf8());
            // finishesWithin bounds the wait. The lambda returns the error description, or a
            // marker text if the engine was made, which then fails both checks.
            const QString failure = finishesWithin(what, [] {
                try {
                    CreateOzarEngine();
                } catch (const AutomationError &e) {
                    return e.description();
                }
                return QStringLiteral("the engine was made");
            });
            qunsetenv("GRAYLOOM_SIM");
            // The description must name the special path, whether it is the scenario or the image.
            EXPECT_TRUE(failure.contains(place.special)) << what << ": " << failure.toStdString();
            EXPECT_TRUE(failure.contains(QLatin1String("cannot be read (Not a regular file)")))
                << what << ": " << failure.toStdString();
            EXPECT_FALSE(special.blocked()) << what;
            QFile::remove(place.special);
        }
    }
}

TEST_F(Scenario, TheJournalFileGetsOneCallALine) {
    const QString journal = dir.filePath(QStringLiteral("journal.txt"));
    // GRAYLOOM_SIM_JOURNAL names the file that the engine writes its journal to.
    qputenv("GRAYLOOM_SIM_JOURNAL", journal.toUtf8());
    {
        // The block ends the engine's life before the file is read.
        auto engine = CreateOzarEngine();
        engine->Workspaces()->Item(Variant(qint32(0)))->Controllers()->Count();
    }
    qunsetenv("GRAYLOOM_SIM_JOURNAL");
    QFile f(journal);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // Each navigation step gets its own line, so Workspaces() and Workspaces.Item(0) appear
    // separately before Controllers() and Count().
    EXPECT_EQ(lines, (QStringList{QStringLiteral("Ozar.Create()"), QStringLiteral("Ozar.Workspaces()"),
                                  QStringLiteral("Ozar.Workspaces.Item(0)"),
                                  QStringLiteral("Ozar.Workspaces(0).Controllers()"),
                                  QStringLiteral("Ozar.Controllers.Count()")}));
}

} // namespace
