// The simulated robot controllers: which connection options they take, what their variables hold, the
// journal of writes that landed, and the triangulation command objects' answers.

#include "platform/AutomationError.h"
#include "platform/ozar/sim/SimEngine.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

using namespace ozarsim;

namespace {

// Error number expected when a provider refuses an option, an element number or a position, or
// when a scenario is refused; the type, overflow and fault refusals in ARefusedPutChangesNothing
// carry other numbers instead.
constexpr qint32 kEFail = -2147467259;

// Builds a one-dimensional array of VT_VARIANT elements from the items in order, so expected
// results such as A({Variant(7.0), Variant(8.0)}) can be written inline.
Variant A(std::initializer_list<Variant> items) {
    return Variant(VariantArray::fromList(VT_VARIANT, QList<Variant>(items)));
}

// Ten elements holding 1 to 10 as 32-bit integers, in an array of the given element type whose
// first index is lower; with lower 1 the indexes run from 1 to 10. This is the shape T[*] accepts,
// so callers vary only the element type and the lower bound.
Variant tenValues(int elemType = VT_VARIANT, qint32 lower = 0) {
    QList<Variant> values;
    for (int i = 0; i < 10; ++i)
        values.append(Variant(qint32(i + 1)));
    return Variant(VariantArray::fromList(elemType, values, lower));
}

// Each test gets a fresh world, an engine over it and that engine's first workspace. The members
// initialize in declaration order, so world must stay above engine and engine above ws.
class RobotProviders : public ::testing::Test {
protected:
    // Shared with the engine, so tests can preset and read robot state directly, behind the
    // providers' backs.
    std::shared_ptr<SimWorld> world = std::make_shared<SimWorld>();
    std::shared_ptr<OzarEngine> engine = CreateSimEngine(world);
    std::shared_ptr<OzarWorkspace> ws = engine->Workspaces()->Item(Variant(qint32(0)));

    // Adds a Linkade controller whose option text is conn=<conn>. Tests that add several
    // controllers at once pass distinct names, as EachConnectionTextKeysItsOwnRobot does.
    std::shared_ptr<OzarController> linkade(const QString &conn, const QString &name = QStringLiteral("rc")) {
        return ws->AddController(name, QStringLiteral("ozarProv.Torvane.Linkade"), QString(),
                                 QStringLiteral("conn=") + conn);
    }
    // The Vexa provider with OCR and QR enabled, whose triangulation command objects are driven
    // below.
    std::shared_ptr<OzarController> ipr() {
        return ws->AddController(QStringLiteral("ipr"), QStringLiteral("ozarProv.Torvane.Vexa"), QString(),
                                 QStringLiteral("OCREnabled=True, QREnabled=True"));
    }
    // The error a call raises, or number 0 when it passes.
    static AutomationError errorOf(const std::function<void()> &f) {
        // Only AutomationError is caught, so any other exception still fails the test. On success
        // the returned error has number 0 and an empty description, so callers can compare
        // number() with 0.
        try {
            f();
        } catch (const AutomationError &e) {
            return e;
        }
        return AutomationError(0, QString());
    }
};

// Each row: the provider, its option, and the refusal ("" when the option is taken).
struct OptionCase {
    const char *progId;
    const char *option;
    // Compared exactly, so the provider prefix, the quoted option and the wording of the named
    // part all matter.
    const char *refusal;
};

// Prog ids appear in two spellings, OzarProv and ozarProv, and both reach a provider; each refusal
// repeats the prog id as it was typed. The ozarProv.Torvane.ZT8 row shows this: its option is
// refused, so the prog id was taken.
const OptionCase kOptions[] = {
    // ZT8 is keyed by its "Server=" value; a host name passes, since a remote start-up passes it as typed.
    {"OzarProv.Torvane.ZT8", "Server=192.0.2.7", ""},
    {"OzarProv.Torvane.ZT8", "Server=cell-7.example", ""},
    {"OzarProv.Torvane.ZT8", "Server=0.0.0.0",
     "OzarProv.Torvane.ZT8: \"Server=0.0.0.0\": the unspecified address (0.0.0.0) names no controller"},
    {"OzarProv.Torvane.ZT8", "Server=255.255.255.255",
     "OzarProv.Torvane.ZT8: \"Server=255.255.255.255\": the broadcast address (255.255.255.255) names no "
     "controller"},
    {"OzarProv.Torvane.ZT8", "Server=224.0.0.1",
     "OzarProv.Torvane.ZT8: \"Server=224.0.0.1\": a multicast address (224.0.0.1) names no controller"},
    {"OzarProv.Torvane.ZT8", "Server=::1",
     "OzarProv.Torvane.ZT8: \"Server=::1\": \":\" is not allowed: give an IPv4 address or a host name, "
     "without a port (IPv6 addresses are not supported)"},
    {"OzarProv.Torvane.ZT8", "Server=192.0.2.7:80",
     "OzarProv.Torvane.ZT8: \"Server=192.0.2.7:80\": \":\" is not allowed: give an IPv4 address or a host "
     "name, without a port (IPv6 addresses are not supported)"},
    // A dotted number out of range is a typing slip, not a host name.
    {"OzarProv.Torvane.ZT8", "Server=192.0.2.256",
     "OzarProv.Torvane.ZT8: \"Server=192.0.2.256\": \"192.0.2.256\" is neither an IPv4 address nor a host "
     "name"},
    {"OzarProv.Torvane.ZT8", "Server=cell_7",
     "OzarProv.Torvane.ZT8: \"Server=cell_7\": \"cell_7\" is neither an IPv4 address nor a host name"},
    // A ZT8 paired with a serial option gets what follows "com:".
    {"ozarProv.Torvane.ZT8", "Server=3:38400:N:8:1",
     "ozarProv.Torvane.ZT8: \"Server=3:38400:N:8:1\": \":\" is not allowed: give an IPv4 address or a host "
     "name, without a port (IPv6 addresses are not supported)"},
    {"OzarProv.Torvane.ZT8", "", "OzarProv.Torvane.ZT8: the option \"Server=\" is missing"},

    // Linkade over Ethernet: the same address rules.
    {"ozarProv.Torvane.Linkade", "conn=eth:192.0.2.7", ""},
    {"ozarProv.Torvane.Linkade", "conn=ETH:cell-7.example", ""},
    {"ozarProv.Torvane.Linkade", "conn=eth:0.0.0.0",
     "ozarProv.Torvane.Linkade: \"conn=eth:0.0.0.0\": the unspecified address (0.0.0.0) names no controller"},
    {"ozarProv.Torvane.Linkade", "conn=eth:255.255.255.255",
     "ozarProv.Torvane.Linkade: \"conn=eth:255.255.255.255\": the broadcast address (255.255.255.255) names "
     "no controller"},
    {"ozarProv.Torvane.Linkade", "conn=eth:224.0.0.1",
     "ozarProv.Torvane.Linkade: \"conn=eth:224.0.0.1\": a multicast address (224.0.0.1) names no controller"},
    {"ozarProv.Torvane.Linkade", "conn=eth:::1",
     "ozarProv.Torvane.Linkade: \"conn=eth:::1\": \":\" is not allowed: give an IPv4 address or a host "
     "name, without a port (IPv6 addresses are not supported)"},
    {"ozarProv.Torvane.Linkade", "conn=eth:192.0.2.7:80",
     "ozarProv.Torvane.Linkade: \"conn=eth:192.0.2.7:80\": \":\" is not allowed: give an IPv4 address or a "
     "host name, without a port (IPv6 addresses are not supported)"},
    {"ozarProv.Torvane.Linkade",
     "conn=eth:", "ozarProv.Torvane.Linkade: \"conn=eth:\": the address is missing"},
    {"ozarProv.Torvane.Linkade", "conn=eth:192.0.2 .7",
     "ozarProv.Torvane.Linkade: \"conn=eth:192.0.2 .7\": a blank is not allowed in an address"},

    // Linkade over a serial port: exactly com:<port>:<rate>:N:8:1.
    {"ozarProv.Torvane.Linkade", "conn=com:3:38400:N:8:1", ""},
    {"ozarProv.Torvane.Linkade", "conn=COM:256:115200:n:8:1", ""},
    {"ozarProv.Torvane.Linkade", "conn=com:0:38400:N:8:1",
     "ozarProv.Torvane.Linkade: \"conn=com:0:38400:N:8:1\": the port \"0\" is not a number from 1 to 256 "
     "(decimal, no leading zero) (a serial connection reads com:<port>:<rate>:N:8:1)"},
    {"ozarProv.Torvane.Linkade", "conn=com:257:38400:N:8:1",
     "ozarProv.Torvane.Linkade: \"conn=com:257:38400:N:8:1\": the port \"257\" is not a number from 1 to "
     "256 (decimal, no leading zero) (a serial connection reads com:<port>:<rate>:N:8:1)"},
    // "03" would key a second robot for port 3.
    {"ozarProv.Torvane.Linkade", "conn=com:03:38400:N:8:1",
     "ozarProv.Torvane.Linkade: \"conn=com:03:38400:N:8:1\": the port \"03\" is not a number from 1 to 256 "
     "(decimal, no leading zero) (a serial connection reads com:<port>:<rate>:N:8:1)"},
    {"ozarProv.Torvane.Linkade", "conn=com:3:4800:N:8:1",
     "ozarProv.Torvane.Linkade: \"conn=com:3:4800:N:8:1\": the rate \"4800\" is not one of 9600, 19200, "
     "38400, 57600, 115200 (a serial connection reads com:<port>:<rate>:N:8:1)"},
    {"ozarProv.Torvane.Linkade", "conn=com:3:38400:E:8:1",
     "ozarProv.Torvane.Linkade: \"conn=com:3:38400:E:8:1\": the parity \"E\" is not N (a serial connection "
     "reads com:<port>:<rate>:N:8:1)"},
    {"ozarProv.Torvane.Linkade", "conn=com:3:38400:N:7:1",
     "ozarProv.Torvane.Linkade: \"conn=com:3:38400:N:7:1\": the data bits \"7\" are not 8 (a serial "
     "connection reads com:<port>:<rate>:N:8:1)"},
    {"ozarProv.Torvane.Linkade", "conn=com:3:38400:N:8:2",
     "ozarProv.Torvane.Linkade: \"conn=com:3:38400:N:8:2\": the stop bits \"2\" are not 1 (a serial "
     "connection reads com:<port>:<rate>:N:8:1)"},
    {"ozarProv.Torvane.Linkade", "conn=com:3:38400",
     "ozarProv.Torvane.Linkade: \"conn=com:3:38400\": the parity part is missing (a serial connection "
     "reads com:<port>:<rate>:N:8:1)"},
    {"ozarProv.Torvane.Linkade", "conn=com::38400:N:8:1",
     "ozarProv.Torvane.Linkade: \"conn=com::38400:N:8:1\": the port part is missing (a serial connection "
     "reads com:<port>:<rate>:N:8:1)"},
    {"ozarProv.Torvane.Linkade", "conn=com:3:38400:N:8:1:0",
     "ozarProv.Torvane.Linkade: \"conn=com:3:38400:N:8:1:0\": there is more after the stop bits (a serial "
     "connection reads com:<port>:<rate>:N:8:1)"},
    {"ozarProv.Torvane.Linkade", "conn=com: 3:38400:N:8:1",
     "ozarProv.Torvane.Linkade: \"conn=com: 3:38400:N:8:1\": the port \" 3\" is not a number from 1 to 256 "
     "(decimal, no leading zero) (a serial connection reads com:<port>:<rate>:N:8:1)"},
    {"ozarProv.Torvane.Linkade", "conn=usb:0",
     "ozarProv.Torvane.Linkade: \"conn=usb:0\" is neither \"eth:\" nor \"com:\""},
};

// Runs every row against the one workspace. Each row adds a controller named rc, so accepted rows
// must free that name again before the next row.
TEST_F(RobotProviders, ConnectionOptionsAreTakenOrRefusedWithTheWrongPartNamed) {
    for (const OptionCase &c : kOptions) {
        SCOPED_TRACE(c.option);
        // Counted before the attempt, so both outcomes can be checked: one controller more when
        // accepted, none more when refused.
        const qint32 before = ws->Controllers()->Count();
        const AutomationError e = errorOf([&] {
            ws->AddController(QStringLiteral("rc"), QLatin1String(c.progId), QString(),
                              QLatin1String(c.option));
        });
        // Accepted. The new controller is removed so the next row starts with the name rc free.
        if (*c.refusal == '\0') {
            EXPECT_EQ(e.number(), 0) << e.description().toStdString();
            EXPECT_EQ(ws->Controllers()->Count(), before + 1);
            ws->Controllers()->Remove(Variant("rc"));
            continue;
        }
        // Refused. Both the number and the full description are checked, so a refusal that blames
        // the wrong part fails here.
        EXPECT_EQ(e.number(), kEFail);
        EXPECT_EQ(e.description().toStdString(), c.refusal);
        // A refused controller is not added, so the name stays free for the next attempt.
        EXPECT_EQ(ws->Controllers()->Count(), before);
    }
}

// The remote start-up passes one server text to the remote-access provider and to ZT8: both must reach
// the same simulated controller, a host name included.
TEST_F(RobotProviders, ZT8AndRemoteAccessShareTheControllerOfOneServerText) {
    // The upper-case host name checks that the server text is matched without regard to case. The
    // world entry is fetched by the lower-cased text, while both providers receive the text as
    // typed.
    for (const QString &server : {QStringLiteral("192.0.2.9"), QStringLiteral("Cell-7.example")}) {
        SCOPED_TRACE(server.toStdString());
        RemoteController &controller = world->remote(server.toLower());
        // Distinct presets: @MODE must read the 0 set here and @Cam_Count the 5. Each provider
        // therefore shows it reached this very controller.
        controller.mode = 0;
        controller.vexa->setCamCount(5);
        auto mode = ws->AddController(QStringLiteral("ZT8"), QStringLiteral("OzarProv.Torvane.ZT8"),
                                      QString(), QStringLiteral("Server=") + server)
                        ->AddVariable(QStringLiteral("@MODE"));
        EXPECT_EQ(mode->Value().toI4(), 0);
        // The remote-access provider takes the server text plus a Provider= naming Vexa, and reads
        // that controller's camera count through it.
        auto cameras = ws->AddController(QStringLiteral("r"), QStringLiteral("OzarProv.t-MEX"), QString(),
                                         QStringLiteral("Server=") + server +
                                             QStringLiteral(", Provider=ozarProv.Torvane.Vexa"))
                           ->AddVariable(QStringLiteral("@Cam_Count"));
        EXPECT_EQ(cameras->Value().toI4(), 5);
        // Clearing frees the names ZT8 and r for the second server text.
        ws->Controllers()->Clear();
    }
}

TEST_F(RobotProviders, EachConnectionTextKeysItsOwnRobot) {
    // Writes value to element 11 of I[*]. SetID picks the element before SetValue writes it.
    auto put = [](const std::shared_ptr<OzarController> &rc, qint32 value) {
        auto ints = rc->AddVariable(QStringLiteral("I[*]"));
        ints->SetID(Variant(qint32(11)));
        ints->SetValue(Variant(value));
    };
    // Ports 3 and 4 and an Ethernet address key three robots. Each gets a value equal to its port,
    // or 7, so a mix-up between robots would show in the reads below.
    put(linkade(QStringLiteral("com:3:38400:N:8:1"), QStringLiteral("a")), 3);
    put(linkade(QStringLiteral("com:4:38400:N:8:1"), QStringLiteral("b")), 4);
    put(linkade(QStringLiteral("eth:192.0.2.7"), QStringLiteral("c")), 7);
    // Another controller on the same port sees the first one's value (the case of "com" and "N" aside).
    auto again = linkade(QStringLiteral("COM:3:38400:n:8:1"), QStringLiteral("d"))
                     ->AddVariable(QStringLiteral("I[*]"));
    again->SetID(Variant(qint32(11)));
    // Controller d only reads, and it sees the 3 that controller a wrote.
    EXPECT_TRUE(again->Value() == Variant(qint32(3)));
    EXPECT_TRUE(world->linkade(QStringLiteral("com:4:38400:N:8:1")).I.value(11) == Variant(qint32(4)));
    EXPECT_TRUE(world->linkade(QStringLiteral("eth:192.0.2.7")).I.value(11) == Variant(qint32(7)));
    // Only controller a wrote to port 3's robot, and the read through d adds nothing to its
    // journal, so the journal holds exactly one entry.
    EXPECT_EQ(world->linkade(QStringLiteral("com:3:38400:N:8:1")).writes.size(), 1);
    // Reading a robot the provider could never connect to is a mistake of the caller.
    EXPECT_EQ(errorOf([&] { world->linkade(QStringLiteral("eth:0.0.0.0")); }).number(), kEFail);
}

// "T[*]" holds what a robot program reads as a position: ten values in one dimension, nothing else.
TEST_F(RobotProviders, PositionsTakeOnlyOneDimensionalArraysOfTenValues) {
    // Two by five is ten elements in all, so only its dimension count can refuse it.
    VariantArray twoByFive(VT_VARIANT, {ArrayBound{0, 2}, ArrayBound{0, 5}});
    const struct {
        const char *what;
        Variant value;
        const char *refusal; // "" when taken
    } cases[] = {
        {"ten values", tenValues(), ""},
        {"ten Longs", tenValues(VT_I4), ""},
        {"ten Doubles from 1", tenValues(VT_R8, 1), ""},
        {"ten Empty", Variant(VariantArray(VT_VARIANT, 10)), ""},
        {"nine values", Variant(VariantArray(VT_VARIANT, 9)),
         "T[*]: a position is an array of ten values, not of 9"},
        {"eleven values", Variant(VariantArray(VT_VARIANT, 11)),
         "T[*]: a position is an array of ten values, not of 11"},
        {"two by five", Variant(twoByFive),
         "T[*]: a position is a one-dimensional array of ten values, not an array of 2 dimensions"},
        {"no bounds", Variant(VariantArray::unallocated(VT_VARIANT)),
         "T[*]: a position is an array of ten values, not an array without bounds"},
        {"a number", Variant(qint32(1)), "T[*]: a position is an array of ten values, not I4"},
        {"Empty", Variant(), "T[*]: a position is an array of ten values, not EMPTY"},
    };
    auto positions = linkade(QStringLiteral("eth:192.0.2.7"))->AddVariable(QStringLiteral("T[*]"));
    RobotState &robot = world->linkade(QStringLiteral("eth:192.0.2.7"));
    // The first element is text, which no case value holds. A refused put that leaves this marker
    // in place is therefore told apart from an accepted write.
    const Variant before = A({Variant("kept"), Variant(), Variant(), Variant(), Variant(), Variant(),
                              Variant(), Variant(), Variant(), Variant()});
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // Element 5 is preset again and the journal emptied on each round, so no case sees the
        // previous case's write or journal entry.
        robot.T.insert(5, before);
        robot.writes.clear();
        positions->SetID(Variant(qint32(5)));
        const AutomationError e = errorOf([&] { positions->SetValue(c.value); });
        if (*c.refusal == '\0') {
            EXPECT_EQ(e.number(), 0) << e.description().toStdString();
            // An accepted value reads back equal to what was put, ten Empty elements included, and
            // lands as exactly one journal entry.
            EXPECT_TRUE(positions->Value() == c.value);
            EXPECT_EQ(robot.writes.size(), 1);
            continue;
        }
        EXPECT_EQ(e.number(), kEFail);
        EXPECT_EQ(e.description().toStdString(), c.refusal);
        // A refusal leaves the marker and adds no journal entry.
        EXPECT_TRUE(positions->Value() == before);
        EXPECT_TRUE(robot.writes.isEmpty());
    }
}

TEST_F(RobotProviders, TheWriteJournalKeepsEachLandedWriteInOrderAsPut) {
    auto rc = linkade(QStringLiteral("com:3:38400:N:8:1"));
    auto ints = rc->AddVariable(QStringLiteral("I[*]"));
    auto doubles = rc->AddVariable(QStringLiteral("d[*]")); // the journal names it as it was added
    auto texts = rc->AddVariable(QStringLiteral("S[*]"));
    auto positions = rc->AddVariable(QStringLiteral("T[*]"));
    ints->SetID(Variant(qint32(11)));
    // A bool goes into the integer list. The journal keeps it as put, while the list converts it,
    // as the last checks show for the other lists.
    ints->SetValue(Variant(true));
    doubles->SetID(Variant(qint32(12)));
    // The text "3.5" goes into the Double list and is kept there as the Double 3.5.
    doubles->SetValue(Variant(QStringLiteral("3.5")));
    texts->SetID(Variant(qint32(13)));
    // The Int16 7 goes into the text list and is kept there as the text "7".
    texts->SetValue(Variant(qint16(7)));
    EXPECT_THROW(texts->SetValue(Variant::null()), AutomationError); // refused: not in the journal
    positions->SetID(Variant(qint32(14)));
    positions->SetValue(tenValues());
    ints->SetValue(Variant(qint32(5))); // the same element again

    const RobotState &robot = world->linkade(QStringLiteral("com:3:38400:N:8:1"));
    const QList<RobotWrite> expected{
        {QStringLiteral("I[*]"), 11, Variant(true)},
        {QStringLiteral("d[*]"), 12, Variant(QStringLiteral("3.5"))},
        {QStringLiteral("S[*]"), 13, Variant(qint16(7))},
        {QStringLiteral("T[*]"), 14, tenValues()},
        {QStringLiteral("I[*]"), 11, Variant(qint32(5))},
    };
    // ASSERT rather than EXPECT, so the loop never indexes past a journal that came out shorter.
    ASSERT_EQ(robot.writes.size(), expected.size());
    for (qsizetype i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(robot.writes[i].variable, expected[i].variable);
        EXPECT_EQ(robot.writes[i].element, expected[i].element);
        EXPECT_TRUE(robot.writes[i].value == expected[i].value); // the type as put, not as kept
    }
    // The elements keep their list's own type.
    EXPECT_TRUE(robot.I.value(11) == Variant(qint32(5)));
    // The variable was added as d[*], yet its element lives in the robot's D list.
    EXPECT_TRUE(robot.D.value(12) == Variant(3.5));
    EXPECT_TRUE(robot.S.value(13) == Variant(QStringLiteral("7")));
}

// A refused put leaves the element it aimed at as it was, even one never written (which must not read
// Empty afterwards), and adds nothing to the write journal.
TEST_F(RobotProviders, ARefusedPutChangesNothing) {
    auto rc = ws->AddController(QStringLiteral("rc"), QStringLiteral("OzarProv.Torvane.ZT8"), QString(),
                                QStringLiteral("Server=192.0.2.7"));
    auto ints = rc->AddVariable(QStringLiteral("I[*]"));
    auto singles = rc->AddVariable(QStringLiteral("F[*]"));
    // A ZT8 controller's robot state lives in the remote controller entry for its server text, not
    // among the Linkade robots.
    RobotState &robot = world->remote(QStringLiteral("192.0.2.7")).robot;
    ints->SetID(Variant(qint32(20)));
    // Element 20 is preset to 42 and the journal cleared, so only the refused puts below could add
    // to it.
    ints->SetValue(Variant(qint32(42)));
    robot.writes.clear();

    const struct {
        const char *what;
        std::function<void()> put;
        // The error number each refused put must raise.
        qint32 number;
    } cases[] = {
        {"a text that is no number", [&] { ints->SetValue(Variant(QStringLiteral("abc"))); },
         ErrNo::TypeMismatch},
        {"a number beyond 32 bits", [&] { ints->SetValue(Variant(1e12)); }, ErrNo::Overflow},
        {"an array", [&] { ints->SetValue(tenValues()); }, ErrNo::TypeMismatch},
        {"a put the controller fails",
         [&] {
             // Makes Value= puts on I[*] fail with number 7 and the text "link lost". The put must
             // carry that number through and must not change element 20.
             world->injectFault(FaultRule{QStringLiteral("Value="), QStringLiteral("I[*]"), 7,
                                          QStringLiteral("link lost"), false});
             ints->SetValue(Variant(qint32(1)));
         },
         7},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(errorOf(c.put).number(), c.number);
        // After every case, element 20 still holds the 42 written before the loop.
        EXPECT_TRUE(robot.I.value(20) == Variant(qint32(42)));
    }
    // An element never written still reads its list's zero after a refused put.
    singles->SetID(Variant(qint32(30)));
    // Element 30 of F[*] was never written. A text that is no number is refused for it with a type
    // mismatch.
    EXPECT_EQ(errorOf([&] { singles->SetValue(Variant(QStringLiteral("x"))); }).number(),
              ErrNo::TypeMismatch);
    // The refusal must not create the element, and the element must still read as a Single zero
    // rather than Empty.
    EXPECT_FALSE(robot.F.contains(30));
    EXPECT_TRUE(singles->Value() == Variant(0.0f));

    // An element number outside 0 to 9999 is refused and the variable keeps addressing the old one.
    for (const qint32 id : {-1, 10000}) {
        SCOPED_TRACE(id);
        const AutomationError e = errorOf([&] { ints->SetID(Variant(id)); });
        EXPECT_EQ(e.number(), kEFail);
        EXPECT_EQ(e.description().toStdString(),
                  QStringLiteral("I[*]: element %1 is outside 0 to 9999").arg(id).toStdString());
        // A refused element number leaves the variable on element 20, so later puts still go to
        // the same place.
        EXPECT_EQ(ints->ID(), 20);
    }
    // Nothing refused, neither a put nor an element number, reached the journal since it was
    // cleared after the first put.
    EXPECT_TRUE(robot.writes.isEmpty());
}

TEST_F(RobotProviders, RobotsAndTheirPositionStillWorkOnBothProviders) {
    // Only the Linkade robot gets a preset three-element position. The ZT8 robot is still expected
    // to report three elements.
    world->linkade(QStringLiteral("eth:192.0.2.7")).position = A({Variant(1.0), Variant(2.0), Variant(3.0)});
    const std::pair<const char *, const char *> providers[] = {
        {"ozarProv.Torvane.Linkade", "conn=eth:192.0.2.7"}, {"OzarProv.Torvane.ZT8", "Server=192.0.2.8"}};
    for (const auto &[progId, option] : providers) {
        SCOPED_TRACE(progId);
        auto rc =
            ws->AddController(QStringLiteral("rc"), QLatin1String(progId), QString(), QLatin1String(option));
        auto robot = rc->AddRobot(QStringLiteral("RCRobot"));
        // A name that differs only in case, added with @IfNotMember, returns the robot already
        // added rather than a second one.
        EXPECT_EQ(rc->AddRobot(QStringLiteral("rcrobot"), QStringLiteral("@IfNotMember")), robot);
        const Variant position = robot->AddVariable(QStringLiteral("@CURRENT_POSITION"))->Value();
        ASSERT_TRUE(position.isArray());
        EXPECT_EQ(position.array().size(), 3);
        // Removing the controller frees the name rc for the other provider.
        ws->Controllers()->Remove(Variant("rc"));
    }
    // Reading @CURRENT_POSITION left the preset position unchanged.
    EXPECT_TRUE(world->linkade(QStringLiteral("eth:192.0.2.7")).position ==
                A({Variant(1.0), Variant(2.0), Variant(3.0)}));
}

// --- Triangulation command objects -------------------------------------------------------------------

struct TriangulationCase {
    const char *name;
    // The exact element count each command's parameters must have. One fewer is refused.
    int parameters;
};
const TriangulationCase kTriangulations[] = {
    {"Triangulation", 10}, {"TriHaarDetect", 8}, {"TriMatchShapes", 11}, {"TriMatchTemplate", 12}};

// Count elements, all Int32 zero except the first two, which are set to first and second. For
// example, parametersOf(10, 1, 2) gives 1, 2 and then eight zeros.
Variant parametersOf(int count, qint32 first, qint32 second) {
    VariantArray a(VT_VARIANT, count);
    for (int i = 0; i < count; ++i)
        a.set(i, Variant(qint32(0)));
    a.set(0, Variant(first));
    a.set(1, Variant(second));
    return Variant(a);
}

TEST_F(RobotProviders, TriangulationCommandsAnswerCannedResultsElseThePoint) {
    auto provider = ipr();
    for (const TriangulationCase &c : kTriangulations) {
        SCOPED_TRACE(c.name);
        auto command = provider->AddCommand(QLatin1String(c.name));
        // With parameters 1 and 2 and nothing canned, every command answers the same three-element
        // point. Later rounds run this after earlier names were canned, which shows a canned
        // result only answers for its own command.
        command->SetParameters(parametersOf(c.parameters, 1, 2));
        command->Execute(Variant(qint32(0)));
        EXPECT_TRUE(command->Result() == A({Variant(101.0), Variant(52.0), Variant(25.5)}));

        // Canned under another spelling; the other three commands keep their own answers.
        const Variant canned = A({Variant(7.0), Variant(8.0)});
        // Canned under the upper-case name, so the command name is matched without regard to case.
        world->localVexa().setCannedResult(QString::fromLatin1(c.name).toUpper(), canned);
        command->Execute(Variant(qint32(0)));
        EXPECT_TRUE(command->Result() == canned);
        // The parameters are still checked: a wrong count is refused and the last result stays.
        command->SetParameters(parametersOf(c.parameters - 1, 1, 2));
        EXPECT_EQ(errorOf([&] { command->Execute(Variant(qint32(0))); }).number(), kEFail);
        EXPECT_TRUE(command->Result() == canned);
    }
    // Canning a command object's name leaves the file commands alone, and theirs still work.
    auto file = provider->AddFile(QStringLiteral("img"), QStringLiteral("ID=1"));
    // Triangulation is not a file command, even after its name was canned above, so the file
    // refuses it as unsupported.
    EXPECT_EQ(errorOf([&] { file->Execute(QStringLiteral("Triangulation"), Variant()); }).number(),
              ErrNo::PropertyOrMethodNotSupported);
    // Canning isCOLOR, spelled in a different case, changes what the file command IsColor answers.
    world->localVexa().setCannedResult(QStringLiteral("isCOLOR"), Variant(QStringLiteral("maybe")));
    EXPECT_TRUE(file->Execute(QStringLiteral("IsColor"), Variant()) == Variant(QStringLiteral("maybe")));
}

// --- Scenario files --------------------------------------------------------------------------------------

class RobotScenario : public ::testing::Test {
protected:
    // Removed with its contents when the fixture is destroyed.
    QTemporaryDir dir;
    // Writes json to scenario.json in the temporary directory, truncating any earlier contents,
    // and returns the path. Each call overwrites the same file, so a scenario must be loaded
    // before the next one is written.
    QString write(const QByteArray &json) {
        const QString path = dir.filePath(QStringLiteral("scenario.json"));
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(json);
        return path;
    }
};

TEST_F(RobotScenario, PresetsRobotsAndTriangulationResults) {
    auto world = std::make_shared<SimWorld>();
    world->loadScenario(write(R"({
        "results": {"TriMatchShapes": [1.5, 2.5, 3.5]},
        "remote": {"192.0.2.8": {"robot": {"F[*]": {"3": 1}, "position": [350, 0, 400]}}},
        "linkade": {"eth:192.0.2.7": {"I[*]": {"11": 5}, "T[*]": {"2": [1, 2, 3, 0, 0, 0, 0, 0, 0, 0]},
                                      "position": [1, 2, 3]},
                    "com:3:38400:N:8:1": {"S[*]": {"0": 12}}}
    })"));
    // Presets keep their list's type, as a put would.
    EXPECT_TRUE(world->remote(QStringLiteral("192.0.2.8")).robot.F.value(3) == Variant(1.0f));
    // The JSON number 12, preset into the text list, is kept as the text "12".
    EXPECT_TRUE(world->linkade(QStringLiteral("com:3:38400:N:8:1")).S.value(0) ==
                Variant(QStringLiteral("12")));
    // Presets are not puts, so the journal stays empty.
    EXPECT_TRUE(world->linkade(QStringLiteral("com:3:38400:N:8:1")).writes.isEmpty());

    // The engine is created over the world already loaded, and its providers read the presets.
    auto engine = CreateSimEngine(world);
    auto ws = engine->Workspaces()->Item(Variant(qint32(0)));
    auto rc = ws->AddController(QStringLiteral("rc"), QStringLiteral("ozarProv.Torvane.Linkade"), QString(),
                                QStringLiteral("conn=eth:192.0.2.7"));
    auto ints = rc->AddVariable(QStringLiteral("I[*]"));
    ints->SetID(Variant(qint32(11)));
    EXPECT_TRUE(ints->Value() == Variant(qint32(5)));
    // The preset position [1, 2, 3] reads back as Int32 elements, unlike the F[*] preset, which
    // became a Single.
    EXPECT_TRUE(
        rc->AddRobot(QStringLiteral("r"))->AddVariable(QStringLiteral("@CURRENT_POSITION"))->Value() ==
        A({Variant(qint32(1)), Variant(qint32(2)), Variant(qint32(3))}));

    auto command = ws->AddController(QStringLiteral("ipr"), QStringLiteral("ozarProv.Torvane.Vexa"),
                                     QString(), QString())
                       ->AddCommand(QStringLiteral("TriMatchShapes"));
    // Eleven parameters, the count TriMatchShapes requires. With the count met, the scenario's
    // canned result is the answer.
    command->SetParameters(parametersOf(11, 0, 0));
    command->Execute(Variant(qint32(0)));
    EXPECT_TRUE(command->Result() == A({Variant(1.5), Variant(2.5), Variant(3.5)}));
}

// A scenario cannot preset a robot the provider would refuse to connect to, or a value it would refuse.
TEST_F(RobotScenario, RefusesRobotsAndValuesTheProviderWouldRefuse) {
    const struct {
        const char *json;
        // A fragment the refusal's description must contain. The "at ..." prefix locates the
        // offending entry by its path in the JSON.
        const char *problem;
    } cases[] = {
        {R"({"linkade": {"eth:0.0.0.0": {}}})",
         "at linkade.eth:0.0.0.0: ozarProv.Torvane.Linkade: \"conn=eth:0.0.0.0\": the unspecified address"},
        {R"({"linkade": {"com:3:4800:N:8:1": {}}})", "at linkade.com:3:4800:N:8:1: "},
        {R"({"linkade": {"192.0.2.7": {}}})", "is neither \"eth:\" nor \"com:\""},
        {R"({"remote": {"224.0.0.1": {"robot": {}}}})",
         "at remote.224.0.0.1.robot: OzarProv.Torvane.ZT8: \"Server=224.0.0.1\": a multicast address"},
        {R"({"linkade": {"eth:192.0.2.7": {"T[*]": {"1": [1, 2, 3]}}}})",
         "at linkade.eth:192.0.2.7.T[*].1: T[*]: a position is an array of ten values, not of 3"},
        {R"({"linkade": {"eth:192.0.2.7": {"I[*]": {"10000": 1}}}})", "elements are numbered 0 to 9999"},
        {R"({"linkade": {"eth:192.0.2.7": {"I[*]": {"1": "x"}}}})", "at linkade.eth:192.0.2.7.I[*].1: "},
        {R"({"results": {"NoSuchTriangulation": 1}})", "NoSuchTriangulation"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.json);
        // A fresh world for each case, so a case never loads into a world an earlier case already
        // changed.
        SimWorld world;
        try {
            world.loadScenario(write(c.json));
            // Reached only if loadScenario did not throw.
            ADD_FAILURE() << "the scenario was taken";
        } catch (const AutomationError &e) {
            EXPECT_TRUE(e.description().contains(QString::fromUtf8(c.problem)))
                << e.description().toStdString();
        }
    }
    // The remote-access provider keeps its own rules: an entry without a robot is not checked.
    SimWorld world;
    EXPECT_NO_THROW(world.loadScenario(write(R"({"remote": {"0.0.0.0": {"mode": 0}}})")));
}

} // namespace
