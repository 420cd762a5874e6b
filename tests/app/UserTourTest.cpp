// A tour of the real program as a user makes it. The program runs on an X server of the test's own and
// gets nothing but X input: keys, clicks and the wheel. The test finds its places from window geometry,
// keyboard navigation and screen grabs, and waits for every state by polling (the engine's call journal,
// the screen, the keyboard's window), never by sleeping. On a failure the last screen is kept as
// "screenshots/tour-<step>.png" beside the test program.
//
// How the exported script and the journal meet: each script line that makes a provider call stands for
// exactly one journal line, in the same order.
//   If Ozar.Controllers.IsMember("ipr") Then ... Else Set ipr = Ozar.AddController(A)
//       -> Ozar.Workspaces(0).AddController(A)     (the If branch takes the existing controller: no call)
//   If ipr.Files.IsMember("img_1") Then ... Else Set img_1 = ipr.AddFile(A)
//       -> ipr.AddFile(A)
//   x = Dat.ToVar(img_1.Name(P))   -> ipr/img_1.Execute("Name", P)   (without P: Empty)
//   x = ipr.Name(P), ipr.Name P    -> ipr.Execute("Name", P)          (the Video commands)
// P is the script's array literal written the journal's way (elements joined by ", " instead of " ,").
// The journal also holds what the program asks the provider for itself, which the script never records:
// the start-up reads (variables, the "temp" file), the main-screen file "IMGSCREEN", the picture refresh
// (Value, LastModified, IsEmpty), the selection notice (SetTargetCommand), the region and last-result
// reads after each command (GetROI, GetLastResult) and the drawing of a result on the picture, which
// runs from the file's ID read ("ipr/img_1.ID()") to the put that gives it back ("ipr/img_1.ID = 1").
// The comparison keeps the journal's controller additions, its additions of image-window files
// ("img_...") and, outside result drawings, its Execute calls of any other command.
#include "tests/support/RecordedLines.h"
#include "tests/support/XvfbServer.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QMap>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <iostream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

constexpr int kWaitMs = 30000;

int px(int twips) {
    return int(std::lround(twips / 15.0));
}
// The centre of a control placed at a rectangle given in twips, from the origin of its container.
QPoint centreOf(QPoint origin, int left, int top, int width, int height) {
    return origin + QPoint(px(left + width / 2), px(top + height / 2));
}

// The image window's fixed places at its opening size, in twips: the picture frame at (120, 120) with
// a border of one pixel around the picture, and the command frame below it at (120, 4100).
constexpr int kPictureFrameAt = 120;
constexpr int kCommandFrameLeft = 120;
constexpr int kCommandFrameTop = 4100;

// Camera images show a test pattern whose top left is grey level 193; a square of it this wide finds
// the picture on the screen.
constexpr QRgb kPatternGrey = 0xFFC1C1C1;
constexpr int kPatternSquare = 24;

// One command of each family, in the order of the tabs. A step picks the command from its list by
// typing its name, types a new value into one parameter row and runs it with Execute.
struct FamilyStep {
    const char *family;
    const char *command;
    int row;           // the parameter row changed, counted from 0
    const char *value; // typed into it
    const char *call;  // the provider call Execute makes then, as the journal writes it
};

const FamilyStep kFamilies[] = {
    {"General", "SearchPoint", 1, "100", R"(ipr/img_1.Execute("SearchPoint", Array(0, 100, 0, 255, 0)))"},
    {"Edit", "Resize", 1, "200", R"(ipr/img_1.Execute("Resize", Array(101, 200, 240, 1)))"},
    {"Filter", "ThresholdEx", 2, "200", R"(ipr/img_1.Execute("ThresholdEx", Array(101, 125, 200, 0)))"},
    {"Mask", "ADD", 1, "2", R"(ipr/img_1.Execute("ADD", Array(101, 2)))"},
    {"Draw", "Circle", 3, "40", R"(ipr/img_1.Execute("Circle", Array(101, 100, 100, 40, 0, 0, 0, 1, 0)))"},
    {"Contours", "ContoursNumber", 0, "120", R"(ipr/img_1.Execute("ContoursNumber", Array(120, 100)))"},
    {"Blob", "FindBlobs", 3, "50", R"(ipr/img_1.Execute("FindBlobs", Array(0, 125, True, 50)))"},
    {"Histogram", "CalcHistEx", 0, "128", R"(ipr/img_1.Execute("CalcHistEx", 128))"},
    {"Matching", "MatchTemplate", 2, "2", R"(ipr/img_1.Execute("MatchTemplate", Array(101, 4, 2)))"},
    {"QVAD", "QVADInit2", 1, "10", R"(ipr/img_1.Execute("QVADInit2", Array(0, 10, -1)))"},
    {"CAL", "GetCamDescription", 0, "1", R"(ipr/img_1.Execute("GetCamDescription", 1))"},
    {"Misc.", "BoxPoints", 2, "20", R"(ipr/img_1.Execute("BoxPoints", Array(0, 0, 20, 10, 0)))"},
    {"Video", "SetCameraCtrl", 1, "10", R"(ipr.Execute("SetCameraCtrl", Array(1, 0, 10, 2)))"},
};

std::vector<std::string> toStd(const QStringList &texts) {
    std::vector<std::string> out;
    for (const QString &t : texts)
        out.push_back(t.toStdString());
    return out;
}

QString readText(const QString &path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// A script array literal in the journal's words: " ," between elements becomes ", " (outside quotes).
QString journalArgument(const QString &literal) {
    QString out;
    bool quoted = false;
    for (qsizetype i = 0; i < literal.size(); ++i) {
        const QChar c = literal.at(i);
        if (c == QLatin1Char('"'))
            quoted = !quoted;
        if (!quoted && c == QLatin1Char(' ') && i + 1 < literal.size() &&
            literal.at(i + 1) == QLatin1Char(',')) {
            out += QStringLiteral(", ");
            ++i;
            continue;
        }
        out += c;
    }
    return out;
}

// The provider calls a recorded script stands for, in the journal's words; a line of no known form is
// added to `unknown`.
QStringList scriptCalls(const QString &script, QStringList &unknown) {
    static const QRegularExpression controller(QStringLiteral(
        R"re(^If Ozar\.Controllers\.IsMember\("(\w+)"\) Then Set \1 = Ozar\.Controllers\("\1"\) )re"
        R"re(Else Set \1 = Ozar\.AddController\((.*)\)$)re"));
    static const QRegularExpression file(
        QStringLiteral(R"re(^If ipr\.Files\.IsMember\("(\w+)"\) Then Set \1 = ipr\.Files\("\1"\) )re"
                       R"re(Else +Set \1 = ipr\.AddFile\((.*)\)$)re"));
    static const QRegularExpression onFile(
        QStringLiteral(R"re(^x = Dat\.ToVar\((\w+)\.(\w+)(?:\((.*)\))?\)$)re"));
    static const QRegularExpression onController(QStringLiteral(R"re(^x = ipr\.(\w+)(?:\((.*)\))?$)re"));
    static const QRegularExpression statement(QStringLiteral(R"re(^ipr\.(\w+) (.+)$)re"));
    const auto argument = [](const QString &literal) {
        return literal.isEmpty() ? QStringLiteral("Empty") : journalArgument(literal);
    };
    QStringList calls;
    QStringList lines = script.split(QStringLiteral("\r\n"));
    // "Sub Main", the empty line after it, and "End Sub" with the empty piece after its line end.
    lines = lines.mid(2, lines.size() - 4);
    for (const QString &raw : lines) {
        const QString line = raw.mid(1);
        QRegularExpressionMatch m;
        if ((m = controller.match(line)).hasMatch()) {
            calls.append(QStringLiteral("Ozar.Workspaces(0).AddController(%1)").arg(m.captured(2)));
        } else if ((m = file.match(line)).hasMatch()) {
            calls.append(QStringLiteral("ipr.AddFile(%1)").arg(m.captured(2)));
        } else if ((m = onFile.match(line)).hasMatch()) {
            const QString object = m.captured(1) == QLatin1String("ipr")
                                       ? m.captured(1)
                                       : QStringLiteral("ipr/") + m.captured(1);
            calls.append(
                QStringLiteral("%1.Execute(\"%2\", %3)").arg(object, m.captured(2), argument(m.captured(3))));
        } else if ((m = onController.match(line)).hasMatch()) {
            calls.append(
                QStringLiteral("ipr.Execute(\"%1\", %2)").arg(m.captured(1), argument(m.captured(2))));
        } else if ((m = statement.match(line)).hasMatch()) {
            calls.append(
                QStringLiteral("ipr.Execute(\"%1\", %2)").arg(m.captured(1), argument(m.captured(2))));
        } else {
            unknown.append(line);
        }
    }
    return calls;
}

// The journal lines of the kinds a script records (see the top of this file).
QStringList recordableCalls(const QStringList &journal) {
    static const QRegularExpression controller(
        QStringLiteral(R"re(^Ozar\.Workspaces\(\d+\)\.AddController\()re"));
    static const QRegularExpression imageFile(QStringLiteral(R"re(^ipr\.AddFile\("img_)re"));
    static const QRegularExpression execute(QStringLiteral(R"re(^ipr(?:/img_-?\d+)?\.Execute\("(\w+)")re"));
    static const QStringList ownQueries{QStringLiteral("SetTargetCommand"), QStringLiteral("GetROI"),
                                        QStringLiteral("GetLastResult"), QStringLiteral("IsEmpty")};
    static const QRegularExpression idRead(QStringLiteral(R"re(^(ipr/img_(-?\d+))\.ID\(\)$)re"));
    QStringList out;
    QString drawingEnd; // the put that gives the file its ID back and ends a result drawing
    for (const QString &line : journal) {
        if (!drawingEnd.isEmpty()) {
            if (line == drawingEnd)
                drawingEnd.clear();
            continue;
        }
        if (const QRegularExpressionMatch id = idRead.match(line); id.hasMatch()) {
            drawingEnd = id.captured(1) + QStringLiteral(".ID = ") + id.captured(2);
            continue;
        }
        const QRegularExpressionMatch m = execute.match(line);
        if (controller.match(line).hasMatch() || imageFile.match(line).hasMatch() ||
            (m.hasMatch() && !ownQueries.contains(m.captured(1))))
            out.append(line);
    }
    return out;
}

// The journal file the program appends to, read as it grows; only whole lines count.
class JournalFile {
public:
    void setPath(const QString &path) { m_path = path; }
    const QStringList &lines() {
        QFile f(m_path);
        if (f.open(QIODevice::ReadOnly) && f.size() > m_read && f.seek(m_read)) {
            const QByteArray more = f.readAll();
            m_read += more.size();
            m_partial += more;
            qsizetype end = 0;
            while ((end = m_partial.indexOf('\n')) >= 0) {
                m_lines.append(QString::fromUtf8(m_partial.left(end)));
                m_partial.remove(0, end + 1);
            }
        }
        return m_lines;
    }
    // The first line from `from` on that starts with `start`, or "".
    QString find(const QString &start, qsizetype from) {
        const QStringList &all = lines();
        for (qsizetype i = from; i < all.size(); ++i) {
            if (all[i].startsWith(start))
                return all[i];
        }
        return {};
    }

private:
    QString m_path;
    qint64 m_read = 0;
    QByteArray m_partial;
    QStringList m_lines;
};

// Rows of the screen where two grabs differ, grouped into bands of touching rows, with the columns
// that differ in each.
QList<QRect> changedBands(const QImage &a, const QImage &b) {
    QList<QRect> bands;
    for (int y = 0; y < a.height() && y < b.height(); ++y) {
        const auto *ra = reinterpret_cast<const QRgb *>(a.constScanLine(y));
        const auto *rb = reinterpret_cast<const QRgb *>(b.constScanLine(y));
        int left = -1;
        int right = -1;
        for (int x = 0; x < a.width() && x < b.width(); ++x) {
            if (ra[x] != rb[x]) {
                if (left < 0)
                    left = x;
                right = x;
            }
        }
        if (left < 0)
            continue;
        const QRect row(left, y, right - left + 1, 1);
        if (!bands.isEmpty() && bands.last().bottom() == y - 1)
            bands.last() = bands.last().united(row);
        else
            bands.append(row);
    }
    return bands;
}

// The top left of the first square of the camera pattern's grey on the screen.
std::optional<QPoint> findPattern(const QImage &screen) {
    for (int y = 0; y + kPatternSquare <= screen.height(); ++y) {
        const auto *row = reinterpret_cast<const QRgb *>(screen.constScanLine(y));
        for (int x = 0; x + kPatternSquare <= screen.width(); ++x) {
            if (row[x] != kPatternGrey)
                continue;
            bool square = true;
            for (int dy = 0; square && dy < kPatternSquare; ++dy) {
                const auto *r = reinterpret_cast<const QRgb *>(screen.constScanLine(y + dy));
                for (int dx = 0; square && dx < kPatternSquare; ++dx)
                    square = r[x + dx] == kPatternGrey;
            }
            if (square)
                return QPoint(x, y);
        }
    }
    return std::nullopt;
}

class UserTour : public ::testing::Test {
protected:
    void TearDown() override {
        if (HasFailure() && m_x && m_x->running())
            keepScreen();
        if (m_program.state() != QProcess::NotRunning) {
            m_program.kill();
            m_program.waitForFinished(kWaitMs);
        }
        if (HasFailure() && m_dir.isValid())
            std::cout << "The program's output:\n"
                      << readText(m_dir.filePath(QStringLiteral("program.out"))).toStdString() << std::endl;
        m_x.reset();
    }

    // --- X input --------------------------------------------------------------------------------------

    std::optional<QString> xdotool(const QStringList &arguments) {
        const std::optional<QString> out = m_x->run(QStringLiteral("xdotool"), arguments);
        if (!out)
            ADD_FAILURE() << "xdotool " << arguments.join(QLatin1Char(' ')).toStdString() << " failed";
        return out;
    }
    void keys(const QStringList &names) { xdotool(QStringList{QStringLiteral("key")} + names); }
    void type(const QString &text) {
        // Back to back, so that a list's type-ahead takes the whole name as one search.
        xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("1"), text});
    }
    void click(QPoint at, int count = 1) {
        xdotool({QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y()),
                 QStringLiteral("click"), QStringLiteral("--repeat"), QString::number(count),
                 QStringLiteral("--delay"), QStringLiteral("80"), QStringLiteral("1")});
    }
    // One notch of the wheel towards the user.
    void wheelDown(QPoint at) {
        xdotool({QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y()),
                 QStringLiteral("click"), QStringLiteral("5")});
    }

    // --- What the X server shows ---------------------------------------------------------------------------

    // The window that has the keyboard when it is a visible window with a title (the main window, a dialog,
    // a message box); 0 when the keyboard is elsewhere (on the root window, or nowhere).
    qulonglong keyboardWindow() {
        const std::optional<QString> focus =
            m_x->run(QStringLiteral("xdotool"), {QStringLiteral("getwindowfocus"), QStringLiteral("-f")});
        const std::optional<QString> visible =
            m_x->run(QStringLiteral("xdotool"), {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                                 QStringLiteral("--name"), QStringLiteral(".")});
        if (!focus || !visible)
            return 0;
        const QString window = focus->trimmed();
        return visible->split(QLatin1Char('\n')).contains(window) ? window.toULongLong() : 0;
    }
    qulonglong findWindow(const QString &title) {
        const std::optional<QString> out =
            m_x->run(QStringLiteral("xdotool"), {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                                 QStringLiteral("--name"), title});
        return out ? out->split(QLatin1Char('\n')).value(0).toULongLong() : 0;
    }
    QRect geometryOf(qulonglong window) {
        const std::optional<QString> out = xdotool(
            {QStringLiteral("getwindowgeometry"), QStringLiteral("--shell"), QString::number(window)});
        QMap<QString, int> values;
        for (const QString &line : out.value_or(QString()).split(QLatin1Char('\n')))
            values.insert(line.section(QLatin1Char('='), 0, 0), line.section(QLatin1Char('='), 1).toInt());
        return QRect(values.value(QStringLiteral("X")), values.value(QStringLiteral("Y")),
                     values.value(QStringLiteral("WIDTH")), values.value(QStringLiteral("HEIGHT")));
    }
    QImage grab() {
        const QString path = m_dir.filePath(QStringLiteral("screen.png"));
        if (!m_x->run(QStringLiteral("import"), {QStringLiteral("-window"), QStringLiteral("root"), path}))
            return {};
        m_lastGrab = path;
        return QImage(path).convertToFormat(QImage::Format_RGB32);
    }
    // A screen that differs from `unlike` and has stopped changing: two grabs in a row alike.
    QImage settledScreen(const QImage &unlike) {
        QImage previous;
        QImage now;
        waitUntil("the screen to settle after the keys", [&] {
            previous = now;
            now = grab();
            return !now.isNull() && now != unlike && now == previous;
        });
        return now;
    }
    void keepScreen() {
        const QDir dir(QCoreApplication::applicationDirPath());
        QString step = m_step;
        step.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9]+")), QStringLiteral("-"));
        const QString path =
            dir.filePath(QStringLiteral("screenshots/tour-") + step + QStringLiteral(".png"));
        if (!dir.mkpath(QStringLiteral("screenshots")))
            return;
        // The screen as the failure left it, else the last grab the tour made.
        grab();
        QFile::remove(path);
        if (!m_lastGrab.isEmpty() && QFile::copy(m_lastGrab, path))
            std::cout << "The screen at the failure: " << path.toStdString() << std::endl;
    }

    // Polls until `ready`; a timeout, or the program's end, is a failure naming `what`.
    bool waitUntil(const std::string &what, const std::function<bool()> &ready) {
        QElapsedTimer timer;
        timer.start();
        while (!ready()) {
            if (m_program.state() == QProcess::NotRunning || m_program.waitForFinished(25)) {
                ADD_FAILURE() << "the program ended (exit code " << m_program.exitCode()
                              << ") while waiting for " << what;
                return false;
            }
            if (timer.elapsed() > kWaitMs) {
                ADD_FAILURE() << "no " << what << " after " << kWaitMs / 1000 << " s";
                return false;
            }
        }
        return true;
    }
    bool waitForJournal(const QString &start, qsizetype from, QString *line = nullptr) {
        QString found;
        const bool ok = waitUntil("journal line \"" + start.toStdString() + "...\"", [&] {
            found = m_journal.find(start, from);
            return !found.isEmpty();
        });
        if (line)
            *line = found;
        return ok;
    }

    // --- The tour's steps ----------------------------------------------------------------------------------

    bool startProgram() {
        const QDir programDir = QFileInfo(QStringLiteral(GRAYLOOM_PROGRAM)).absoluteDir();
        if (!QDir(m_dir.path()).mkpath(QStringLiteral("app")))
            return false;
        m_appDir = m_dir.filePath(QStringLiteral("app"));
        for (const QString &name : {QStringLiteral("LangRes.txt"), QStringLiteral("Copyright.txt")}) {
            if (!QFile::copy(programDir.filePath(name), QDir(m_appDir).filePath(name))) {
                ADD_FAILURE() << "cannot copy " << name.toStdString() << " from "
                              << programDir.path().toStdString();
                return false;
            }
        }
        m_journal.setPath(QDir(m_appDir).filePath(QStringLiteral("journal.txt")));
        QProcessEnvironment env = m_x->environment();
        env.insert(QStringLiteral("GRAYLOOM_APP_DIR"), m_appDir);
        env.insert(QStringLiteral("GRAYLOOM_SIM_JOURNAL"),
                   QDir(m_appDir).filePath(QStringLiteral("journal.txt")));
        env.remove(QStringLiteral("GRAYLOOM_SIM"));
        m_program.setProcessEnvironment(env);
        m_program.setWorkingDirectory(m_dir.path());
        m_program.setProcessChannelMode(QProcess::MergedChannels);
        m_program.setStandardOutputFile(m_dir.filePath(QStringLiteral("program.out")));
        m_program.start(QStringLiteral(GRAYLOOM_PROGRAM), {QStringLiteral("/Local")});
        if (!m_program.waitForStarted(kWaitMs)) {
            ADD_FAILURE() << "the program did not start: " << m_program.errorString().toStdString();
            return false;
        }
        return waitUntil("main window \"Vexa Tester\"", [&] {
            answerConnectDialog();
            m_frame = findWindow(QStringLiteral("^Vexa Tester$"));
            return m_frame != 0;
        });
    }
    // The connect dialog asks for the mode when the command line names none: Local, then OK.
    void answerConnectDialog() {
        const qulonglong dialog = findWindow(QStringLiteral("^Visbench Selector$"));
        if (!dialog)
            return;
        const QPoint at = geometryOf(dialog).topLeft();
        click(at + QPoint(px(120 + 180 + 200), px(300 + 90)));
        click(centreOf(at, 4560, 2160, 1215, 345));
    }

    // A click on the empty workspace gives the main window the keyboard again (after a dialog, or at the
    // start, when no window has it).
    bool activateFrame() {
        const QRect frame = geometryOf(m_frame);
        click(frame.topLeft() + QPoint(frame.width() * 3 / 4, frame.height() / 2));
        return waitUntil("keyboard on the main window", [&] { return keyboardWindow() == m_frame; });
    }

    // The tree's keys select the node of image 1 under the camera category. Its row is where the
    // screen changes when the selection moves two rows down; a double click there opens the window.
    bool openImageFromTree() {
        if (!activateFrame())
            return false;
        // A click on the tree's empty part, below its few rows, gives it the keyboard. (Menu keys would
        // race the menu's opening on a busy machine.)
        const QRect frame = geometryOf(m_frame);
        click(frame.topLeft() + QPoint(100, 250));
        const QImage before = grab();
        keys({QStringLiteral("Home"), QStringLiteral("Down"), QStringLiteral("Right"),
              QStringLiteral("Down")});
        const QImage imageOne = settledScreen(before);
        keys({QStringLiteral("Down"), QStringLiteral("Down")});
        const QImage imageThree = settledScreen(imageOne);
        const QList<QRect> bands = changedBands(imageOne, imageThree);
        if (bands.size() != 2) {
            ADD_FAILURE() << "moving the tree's selection two rows down changed " << bands.size()
                          << " bands of the screen, not the two rows";
            return false;
        }
        const qsizetype mark = m_journal.lines().size();
        click(bands.first().center(), 2);
        if (!waitForJournal(QStringLiteral("ipr.AddFile(\"img_1\", \"ID=1\")"), mark))
            return false;
        return waitUntil("picture of image 1 on the screen", [&] {
            const std::optional<QPoint> at = findPattern(grab());
            if (at)
                m_inside = *at - QPoint(px(kPictureFrameAt) + 1, px(kPictureFrameAt) + 1);
            return at.has_value();
        });
    }

    QPoint commandFrame() const { return m_inside + QPoint(px(kCommandFrameLeft), px(kCommandFrameTop)); }

    // Picks the command, changes the row and runs it; the provider gets the call the step names.
    bool runFamily(const FamilyStep &step, bool nextTab) {
        const QPoint frame = commandFrame();
        // A tab's first command is selected by the tab itself; the list then has nothing to change.
        const qsizetype chosen = m_journal.lines().size();
        if (nextTab)
            wheelDown(centreOf(frame, 60, 60, 3000, 360));
        click(centreOf(frame, 1140, 480, 3855, 315));
        type(QString::fromLatin1(step.command));
        keys({QStringLiteral("Return")});
        if (!waitForJournal(
                QStringLiteral("ipr/img_1.Execute(\"SetTargetCommand\", \"%1\")").arg(step.command), chosen))
            return false;
        // The first parameter row, in its value column; the keys go down to the row, and typing opens its
        // editor with what is typed.
        click(frame + QPoint(px(120 + 2400), px(1200 + 120)));
        for (int r = 0; r < step.row; ++r)
            keys({QStringLiteral("Down")});
        type(QString::fromLatin1(step.value));
        keys({QStringLiteral("Return")});
        const qsizetype executed = m_journal.lines().size();
        click(centreOf(frame, 120, 5520, 1095, 375));
        const QString call = QString::fromLatin1(step.call);
        QString line;
        if (!waitForJournal(call.left(call.indexOf(QLatin1Char(',')) + 1), executed, &line))
            return false;
        EXPECT_EQ(line.toStdString(), step.call) << step.family;
        return true;
    }

    // The item's key goes only to an open menu: on a busy machine it could come before the menu.
    void openFileMenu() {
        const QImage before = grab();
        keys({QStringLiteral("alt+f")});
        settledScreen(before);
    }

    // File > Export Log or Export Script: Qt's own save dialog takes the keyboard; the path is typed.
    bool exportThrough(const QString &itemKey, const QString &path) {
        if (!activateFrame())
            return false;
        openFileMenu();
        keys({itemKey});
        if (!waitUntil("save dialog with the keyboard", [&] {
                const qulonglong window = keyboardWindow();
                return window != 0 && window != m_frame;
            }))
            return false;
        type(path);
        keys({QStringLiteral("Return")});
        return waitUntil("file " + path.toStdString(), [&] { return QFileInfo(path).size() > 0; });
    }

    // File > Exit; a question that takes the keyboard is answered No. Returns the questions' titles.
    QStringList exitProgram() {
        QStringList questions;
        if (!activateFrame())
            return questions;
        openFileMenu();
        keys({QStringLiteral("x")});
        QElapsedTimer timer;
        timer.start();
        qulonglong answered = 0;
        while (m_program.state() != QProcess::NotRunning && !m_program.waitForFinished(50)) {
            if (timer.elapsed() > kWaitMs) {
                ADD_FAILURE() << "the program did not end after File > Exit";
                break;
            }
            const qulonglong window = keyboardWindow();
            if (window != 0 && window != m_frame && window != answered) {
                const std::optional<QString> title = m_x->run(
                    QStringLiteral("xdotool"), {QStringLiteral("getwindowname"), QString::number(window)});
                questions.append(title.value_or(QString()).trimmed());
                keys({QStringLiteral("n")});
                answered = window;
            }
        }
        return questions;
    }

    std::unique_ptr<XvfbServer> m_x;
    QTemporaryDir m_dir;
    QProcess m_program;
    JournalFile m_journal;
    QString m_appDir;
    QString m_step = QStringLiteral("start");
    QString m_lastGrab;
    qulonglong m_frame = 0;
    QPoint m_inside; // the image window's inside, on the screen
};

TEST_F(UserTour, OneCommandOfEachFamilyThenExportAndExit) {
    m_x = std::make_unique<XvfbServer>(QStringLiteral("1280x1024x24"));
    if (!m_x->running())
        GTEST_SKIP() << m_x->failure().toStdString();
    for (const char *tool : {"xdotool", "import"}) {
        if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
            GTEST_SKIP() << tool << " is not installed (Debian packages xdotool and imagemagick)";
    }
    ASSERT_TRUE(m_dir.isValid());

    ASSERT_TRUE(startProgram());
    m_step = QStringLiteral("open image 1");
    ASSERT_TRUE(openImageFromTree());
    for (size_t i = 0; i < std::size(kFamilies); ++i) {
        m_step = QStringLiteral("%1 %2").arg(kFamilies[i].family, kFamilies[i].command);
        ASSERT_TRUE(runFamily(kFamilies[i], i > 0)) << kFamilies[i].family;
    }

    const QString logPath = m_dir.filePath(QStringLiteral("tour.log"));
    const QString scriptPath = m_dir.filePath(QStringLiteral("tour.vbs"));
    m_step = QStringLiteral("export log");
    ASSERT_TRUE(exportThrough(QStringLiteral("l"), logPath));
    m_step = QStringLiteral("export script");
    ASSERT_TRUE(exportThrough(QStringLiteral("s"), scriptPath));
    const QStringList journal = m_journal.lines();

    m_step = QStringLiteral("exit");
    const QString settings = QDir(m_appDir).filePath(QStringLiteral("Grayloom.ini"));
    ASSERT_FALSE(QFile::exists(settings));
    // Nothing was recorded after the export, so closing has nothing to ask.
    EXPECT_EQ(toStd(exitProgram()), std::vector<std::string>());
    ASSERT_EQ(m_program.state(), QProcess::NotRunning);
    EXPECT_EQ(m_program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(m_program.exitCode(), 0);
    EXPECT_TRUE(readText(settings).contains(QLatin1String("[Connect]"))) << "the settings were not written";

    const QString script = readText(scriptPath);
    EXPECT_EQ(toStd(CheckScriptText(script)), std::vector<std::string>());
    QStringList unknown;
    const QStringList calls = scriptCalls(script, unknown);
    EXPECT_EQ(toStd(unknown), std::vector<std::string>()) << "script lines of no known provider call";
    EXPECT_EQ(toStd(calls), toStd(recordableCalls(journal)));

    // Every command ran: the log holds no error line.
    QStringList log = readText(logPath).remove(QLatin1Char('\r')).split(QLatin1Char('\n'));
    if (!log.isEmpty() && log.last().isEmpty())
        log.removeLast();
    EXPECT_EQ(toStd(CheckLogLines(log)), std::vector<std::string>());
    static const QRegularExpression failed(QStringLiteral(R"re(^\[\d+\] \d\d:\d\d:\d\d Failed\.)re"));
    EXPECT_EQ(toStd(log.filter(failed)), std::vector<std::string>());
}

} // namespace
