// "R" of the image window: the current command's last result goes element by element into the robot
// controller's numbered variables, each write recorded as two script items before it is put. Every line
// logged or recorded here must pass the recorded-line checker.
#include "imagewin/frmImage.h"
#include "robot/frmRobotConn.h"
#include "tests/imagewin/ImageWindowFixture.h"

#include <QLineEdit>
#include <QPushButton>

#include <optional>

namespace {

using namespace imagewin_test;

const QString kLinkade = QStringLiteral("eth:192.0.2.7");
const QString kServer = QStringLiteral("10.0.0.5");

// One value that landed in the controller, as the stand-in keeps it.
struct Put {
    QString variable;
    qint32 element = 0;
    Variant value;
    bool operator==(const Put &) const = default;
};

void PrintTo(const Put &p, std::ostream *os) {
    *os << p.variable.toStdString() << '[' << p.element << "] = " << describe(p.value).toStdString();
}

// The ten-slot array that reaches "T[*]": the given values first, the rest Empty.
Variant tenOf(const QList<Variant> &values) {
    VariantArray a(VT_VARIANT, 10);
    for (qsizetype j = 0; j < values.size(); ++j)
        a.set(j, values[j]);
    return Variant(std::move(a));
}

QList<Variant> i4s(qint32 from, qint32 to) {
    QList<Variant> out;
    for (qint32 v = from; v <= to; ++v)
        out.append(Variant(v));
    return out;
}

// The script items, each on its own line as the send records them.
std::string items(const QStringList &lines) {
    QString out;
    for (const QString &line : lines)
        out += QLatin1Char('\t') + line + QStringLiteral("\r\n");
    return out.toStdString();
}

QString errorLine(qint32 number, const QString &description) {
    return clsLogMsg::ErrorLineMessage(number, description);
}
QString classicLine(qint32 number) {
    return errorLine(number, classicErrorDescription(number));
}
QString noVariable(const QString &what, const QString &type) {
    return errorLine(ErrNo::TypeMismatch, QStringLiteral("%1 (%2) has no robot variable").arg(what, type));
}

class Handle final : public AutomationObject {
public:
    QString typeName() const override { return QStringLiteral("Handle"); }
};

class RobotSending : public ImageWindow {
protected:
    // A local frame with the window of image 5 on Trim, and a ZT5/ZT7 controller connected over
    // Ethernet as the connection dialog makes it.
    frmImage *openConnected() {
        frame = loadLocal();
        frmImage *w = open(frame, 5);
        if (!w)
            return nullptr;
        w->chooseCommand(107);
        connectLinkade();
        mark();
        return w;
    }
    void connectLinkade() {
        const auto workspace = g_oEngine->Workspaces()->Item(Variant(qint32(0)));
        g_oRobotCtrl =
            workspace->AddController(QStringLiteral("rc"), QStringLiteral("ozarProv.Torvane.Linkade"),
                                     QString(), QStringLiteral("conn=") + kLinkade);
        const char *names[] = {"I[*]", "F[*]", "D[*]", "S[*]", "T[*]"};
        for (size_t i = 0; i < 5; ++i)
            g_oRobotVars[i] = g_oRobotCtrl->AddVariable(QString::fromLatin1(names[i]), QString());
        Frame()->UpdateRobotValueButtons();
    }
    static void range(const QString &first, const QString &last) {
        frmRobotConn::Instance().txtIDMin->setText(first);
        frmRobotConn::Instance().txtIDMax->setText(last);
    }
    static void send(frmImage *w, const Variant &result) {
        w->commands().Item(w->m_lCmdCode)->Result = result;
        w->cmdPutRCValue->click();
    }
    void mark() {
        ImageWindow::mark();
        world->linkade(kLinkade).writes.clear();
        if (world->hasRemote(kServer))
            world->remote(kServer).robot.writes.clear();
        scriptMark = g_oScriptGen->ScriptText().size() - QStringLiteral("End Sub\r\n").size();
    }
    // The items recorded since the mark; a standard string, so a failure prints it as text.
    std::string newScript() const {
        const QString text = g_oScriptGen->ScriptText();
        return text.mid(scriptMark, text.size() - QStringLiteral("End Sub\r\n").size() - scriptMark)
            .toStdString();
    }
    static QList<Put> puts(const ozarsim::RobotState &robot) {
        QList<Put> out;
        for (const ozarsim::RobotWrite &w : robot.writes)
            out.append(Put{w.variable, w.element, w.value});
        return out;
    }
    QList<Put> newPuts() { return puts(world->linkade(kLinkade)); }

    qsizetype scriptMark = 0;
};

// One click per row on the same window, each with its own range, so each click reads the range anew.
TEST_F(RobotSending, EachResultGoesToTheVariablesOfItsElementsTypes) {
    frmImage *w = openConnected();
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(w->cmdPutRCValue->isEnabled());
    const Variant date = Variant::fromDate(45000.5);
    const Variant currency = Variant::fromCurrency(12345);
    const Variant error = Variant::fromError(448);
    const Variant object(std::shared_ptr<AutomationObject>(std::make_shared<Handle>()));
    const struct Case {
        const char *what;
        QString first, last;
        Variant result;
        QStringList script;
        QList<Put> puts;
        QStringList log;
        std::optional<ozarsim::FaultRule> fault;
    } cases[] = {
        {"an integer, a double and a text, from 11",
         "11",
         "20",
         arrayOf({i4(12), r8(3.5), Variant("text")}),
         {"var_I.ID = 11", "var_I.Value = x(0)", "var_D.ID = 12", "var_D.Value = x(1)", "var_S.ID = 13",
          "var_S.Value = x(2)"},
         {{"I[*]", 11, i4(12)}, {"D[*]", 12, r8(3.5)}, {"S[*]", 13, Variant("text")}},
         {},
         {}},
        {"a single value is x",
         "11",
         "20",
         i4(7),
         {"var_I.ID = 11", "var_I.Value = x"},
         {{"I[*]", 11, i4(7)}},
         {},
         {}},
        {"an array element fills three of ten slots",
         "11",
         "20",
         arrayOf({longs({1, 2, 3}), i4(5)}),
         {"var_T.ID = 11", "var_T.Value = Dat.ToVar(x(0))", "var_I.ID = 12", "var_I.Value = x(1)"},
         {{"T[*]", 11, tenOf(i4s(1, 3))}, {"I[*]", 12, i4(5)}},
         {},
         {}},
        {"a range of two takes the first two elements",
         "11",
         "12",
         longs({1, 2, 3, 4}),
         {"var_I.ID = 11", "var_I.Value = x(0)", "var_I.ID = 12", "var_I.Value = x(1)"},
         {{"I[*]", 11, i4(1)}, {"I[*]", 12, i4(2)}},
         {},
         {}},
        {"Max below Min sends no array and reports nothing", "11", "5", longs({1, 2}), {}, {}, {}, {}},
        {"Max below Min still sends a single value",
         "11",
         "5",
         i4(7),
         {"var_I.ID = 11", "var_I.Value = x"},
         {{"I[*]", 11, i4(7)}},
         {},
         {}},
        {"a single value does not read Max",
         "11",
         "abc",
         i4(7),
         {"var_I.ID = 11", "var_I.Value = x"},
         {{"I[*]", 11, i4(7)}},
         {},
         {}},
        {"an element of twelve values sends nine; slot 9 stays Empty",
         "11",
         "20",
         arrayOf({Variant(VariantArray::fromList(VT_VARIANT, i4s(0, 11)))}),
         {"var_T.ID = 11", "var_T.Value = Dat.ToVar(x(0))"},
         {{"T[*]", 11, tenOf(i4s(0, 8))}},
         {},
         {}},
        // Each array element starts from ten Empty slots: the second one keeps nothing of the first.
        {"a second array element does not carry the first one's values",
         "11",
         "20",
         arrayOf({longs({1, 2, 3, 4, 5}), longs({7, 8})}),
         {"var_T.ID = 11", "var_T.Value = Dat.ToVar(x(0))", "var_T.ID = 12", "var_T.Value = Dat.ToVar(x(1))"},
         {{"T[*]", 11, tenOf(i4s(1, 5))}, {"T[*]", 12, tenOf({i4(7), i4(8)})}},
         {},
         {}},
        // The small whole numbers and Booleans go to I[*] as they are; a single goes to F[*].
        {"small integers and Booleans go to I[*] unchanged",
         "11",
         "20",
         arrayOf(
             {i2(3), Variant(quint16(4)), Variant(qint8(-5)), Variant(quint8(6)), Variant(true), r4(1.5f)}),
         {"var_I.ID = 11", "var_I.Value = x(0)", "var_I.ID = 12", "var_I.Value = x(1)", "var_I.ID = 13",
          "var_I.Value = x(2)", "var_I.ID = 14", "var_I.Value = x(3)", "var_I.ID = 15", "var_I.Value = x(4)",
          "var_F.ID = 16", "var_F.Value = x(5)"},
         {{"I[*]", 11, i2(3)},
          {"I[*]", 12, Variant(quint16(4))},
          {"I[*]", 13, Variant(qint8(-5))},
          {"I[*]", 14, Variant(quint8(6))},
          {"I[*]", 15, Variant(true)},
          {"F[*]", 16, r4(1.5f)}},
         {},
         {}},
        // An element no variable takes is an error line; it still uses its number and the send goes on.
        {"elements without a variable are reported and skipped",
         "11",
         "20",
         arrayOf({i4(1), date, i4(2), Variant(), currency, error, Variant::null(), Variant(quint32(9)),
                  object, i4(3)}),
         {"var_I.ID = 11", "var_I.Value = x(0)", "var_I.ID = 13", "var_I.Value = x(2)", "var_I.ID = 20",
          "var_I.Value = x(9)"},
         {{"I[*]", 11, i4(1)}, {"I[*]", 13, i4(2)}, {"I[*]", 20, i4(3)}},
         {noVariable("Element 1 of the result", "Date"), noVariable("Element 3 of the result", "Empty"),
          noVariable("Element 4 of the result", "Currency"), noVariable("Element 5 of the result", "Error"),
          noVariable("Element 6 of the result", "Null"), noVariable("Element 7 of the result", "UI4"),
          noVariable("Element 8 of the result", "Object")},
         {}},
        {"a command not run yet holds Empty",
         "11",
         "20",
         Variant(),
         {},
         {},
         {noVariable("The result", "Empty")},
         {}},
        // Halves go to the even neighbour: Min 10.5 is 10, and 12 - 10.5 + 1 = 2.5 elements are 2.
        {"a first number of 10.5 is 10",
         "10.5",
         "12",
         longs({1, 2, 3}),
         {"var_I.ID = 10", "var_I.Value = x(0)", "var_I.ID = 11", "var_I.Value = x(1)"},
         {{"I[*]", 10, i4(1)}, {"I[*]", 11, i4(2)}},
         {},
         {}},
        {"a range of 4.5 numbers is 4",
         "11",
         "14.5",
         longs({1, 2, 3, 4, 5, 6}),
         {"var_I.ID = 11", "var_I.Value = x(0)", "var_I.ID = 12", "var_I.Value = x(1)", "var_I.ID = 13",
          "var_I.Value = x(2)", "var_I.ID = 14", "var_I.Value = x(3)"},
         {{"I[*]", 11, i4(1)}, {"I[*]", 12, i4(2)}, {"I[*]", 13, i4(3)}, {"I[*]", 14, i4(4)}},
         {},
         {}},
        {"a Min that is no number", "abc", "20", longs({1}), {}, {}, {classicLine(ErrNo::TypeMismatch)}, {}},
        {"an empty Max", "11", "", longs({1}), {}, {}, {classicLine(ErrNo::TypeMismatch)}, {}},
        {"a Max beyond 32 bits", "11", "1e12", longs({1}), {}, {}, {classicLine(ErrNo::Overflow)}, {}},
        {"a Min beyond 32 bits for a single value",
         "1e12",
         "20",
         i4(7),
         {},
         {},
         {classicLine(ErrNo::Overflow)},
         {}},
        {"a two-dimensional result",
         "11",
         "20",
         Variant(VariantArray(VT_VARIANT, {ArrayBound{0, 2}, ArrayBound{0, 2}})),
         {},
         {},
         {classicLine(ErrNo::SubscriptOutOfRange)},
         {}},
        {"an array element with two dimensions",
         "11",
         "20",
         arrayOf({Variant(VariantArray(VT_VARIANT, {ArrayBound{0, 2}, ArrayBound{0, 2}})), i4(5)}),
         {},
         {},
         {classicLine(ErrNo::SubscriptOutOfRange)},
         {}},
        // The controller ends at 9999: what fits is written, then the refused number's item and the line.
        {"a range past the controller's last element",
         "9998",
         "10005",
         longs({1, 2, 3}),
         {"var_I.ID = 9998", "var_I.Value = x(0)", "var_I.ID = 9999", "var_I.Value = x(1)",
          "var_I.ID = 10000"},
         {{"I[*]", 9998, i4(1)}, {"I[*]", 9999, i4(2)}},
         {errorLine(qint32(0x80004005), QStringLiteral("I[*]: element 10000 is outside 0 to 9999"))},
         {}},
        // A refused put ends the send; its item was recorded before it.
        {"a refusal in the middle",
         "11",
         "20",
         arrayOf({i4(12), r8(3.5), Variant("text")}),
         {"var_I.ID = 11", "var_I.Value = x(0)", "var_D.ID = 12", "var_D.Value = x(1)"},
         {{"I[*]", 11, i4(12)}},
         {errorLine(qint32(0x80040201), QStringLiteral("busy"))},
         ozarsim::FaultRule{QStringLiteral("Value="), QStringLiteral("D[*]"), qint32(0x80040201),
                            QStringLiteral("busy"), false}},
    };
    for (const Case &c : cases) {
        range(c.first, c.last);
        if (c.fault)
            world->injectFault(*c.fault);
        mark();
        send(w, c.result);
        EXPECT_EQ(newScript(), items(c.script)) << c.what;
        EXPECT_EQ(newPuts(), c.puts) << c.what;
        EXPECT_EQ(newLog(), c.log) << c.what;
        world->clearFaults();
    }
    EXPECT_TRUE(boxes.shown.isEmpty());
}

// Elements are taken by position from the list's lower bound: a result whose bounds start at -5 or 1
// sends and records exactly what the same result from 0 does, and so does an element that is a list.
TEST_F(RobotSending, ElementsAreCountedFromTheLowerBound) {
    frmImage *w = openConnected();
    ASSERT_NE(w, nullptr);
    range(QStringLiteral("11"), QStringLiteral("20"));
    auto list = [](const QList<Variant> &values, qint32 lower) {
        return Variant(VariantArray::fromList(VT_VARIANT, values, lower));
    };
    QStringList flatScript;
    QList<Put> flatPuts;
    for (qint32 i = 0; i < 10; ++i) {
        flatScript << QStringLiteral("var_I.ID = %1").arg(11 + i)
                   << QStringLiteral("var_I.Value = x(%1)").arg(i);
        flatPuts << Put{QStringLiteral("I[*]"), 11 + i, i4(1 + i)};
    }
    for (const qint32 lower : {-5, 0, 1}) {
        SCOPED_TRACE(lower);
        mark();
        send(w, list(i4s(1, 10), lower));
        EXPECT_EQ(newScript(), items(flatScript));
        EXPECT_EQ(newPuts(), flatPuts);

        mark();
        send(w, list({list(i4s(1, 12), lower), i4(5)}, lower));
        EXPECT_EQ(newScript(), items({"var_T.ID = 11", "var_T.Value = Dat.ToVar(x(0))", "var_I.ID = 12",
                                      "var_I.Value = x(1)"}));
        EXPECT_EQ(newPuts(), (QList<Put>{{"T[*]", 11, tenOf(i4s(1, 9))}, {"I[*]", 12, i4(5)}}));
        EXPECT_EQ(newLog(), QStringList());
    }
}

// The controller sees the number put before each value, in the order of the elements.
TEST_F(RobotSending, TheControllerGetsEachNumberBeforeItsValue) {
    frmImage *w = openConnected();
    ASSERT_NE(w, nullptr);
    range(QStringLiteral("11"), QStringLiteral("20"));
    mark();
    send(w, arrayOf({i4(12), longs({1, 2})}));
    EXPECT_EQ(journal(QStringLiteral("rc/")),
              (QStringList{QStringLiteral("rc/I[*].ID = 11"), QStringLiteral("rc/I[*].Value = 12"),
                           QStringLiteral("rc/T[*].ID = 12"),
                           QStringLiteral("rc/T[*].Value = Array(1, 2, Empty, Empty, Empty, Empty, Empty, "
                                          "Empty, Empty, Empty)")}));
}

// Clearing the result grid leaves the record's result: "R" still sends what the command answered.
TEST_F(RobotSending, ClearingTheResultGridKeepsTheResultToSend) {
    frmImage *w = openConnected();
    ASSERT_NE(w, nullptr);
    world->localVexa().setCannedResult(QStringLiteral("Trim"), longs({1, 2, 30, 40}));
    w->cmdExec->click();
    w->cmdClear->click();
    ASSERT_EQ(texts(w->upgResult).filter(QStringLiteral("30")), QStringList());
    range(QStringLiteral("11"), QStringLiteral("20"));
    mark();
    w->cmdPutRCValue->click();
    EXPECT_EQ(
        newPuts(),
        (QList<Put>{{"I[*]", 11, i4(1)}, {"I[*]", 12, i4(2)}, {"I[*]", 13, i4(30)}, {"I[*]", 14, i4(40)}}));
    EXPECT_EQ(newScript(),
              items({"var_I.ID = 11", "var_I.Value = x(0)", "var_I.ID = 12", "var_I.Value = x(1)",
                     "var_I.ID = 13", "var_I.Value = x(2)", "var_I.ID = 14", "var_I.Value = x(3)"}));
    EXPECT_TRUE(newLog().isEmpty());
}

// In remote mode "@MODE" is read first: another value than 1 shows the warning and sends nothing; a
// failed read is an error line.
TEST_F(RobotSending, RemoteModeOtherThanOneWarnsAndSendsNothing) {
    frame = load(false, kServer);
    showActive(frame);
    ASSERT_NE(g_oRobotCtrl, nullptr) << "a remote start connects the ZT8's robot";
    frmImage *w = open(frame, 5);
    ASSERT_NE(w, nullptr);
    w->chooseCommand(107);
    ASSERT_TRUE(w->cmdPutRCValue->isEnabled());
    range(QStringLiteral("11"), QStringLiteral("20"));
    ozarsim::RobotState &robot = world->remote(kServer).robot;

    world->remote(kServer).mode = 0;
    mark();
    send(w, longs({1, 2}));
    ASSERT_EQ(boxes.shown.size(), 1);
    EXPECT_EQ(boxes.shown[0].text, text(21003));
    EXPECT_EQ(boxes.shown[0].style, MsgBox::OKOnly | MsgBox::Exclamation);
    EXPECT_EQ(boxes.shown[0].title, QString());
    EXPECT_TRUE(puts(robot).isEmpty());
    EXPECT_EQ(newScript(), "");
    EXPECT_TRUE(newLog().isEmpty());
    EXPECT_EQ(journal(QStringLiteral("rc/")), QStringList());

    world->remote(kServer).mode = 1;
    mark();
    send(w, longs({1, 2}));
    EXPECT_EQ(puts(robot), (QList<Put>{{"I[*]", 11, i4(1)}, {"I[*]", 12, i4(2)}}));
    EXPECT_EQ(boxes.shown.size(), 1);

    mark();
    world->injectFault({QStringLiteral("Value"), QStringLiteral("@MODE"), 5, QStringLiteral("gone")});
    send(w, longs({1, 2}));
    EXPECT_EQ(newLog(), QStringList{QStringLiteral("Failed. (0x00000005: gone)")});
    EXPECT_TRUE(puts(robot).isEmpty());
    EXPECT_EQ(newScript(), "");
    EXPECT_EQ(boxes.shown.size(), 1);
}

} // namespace
