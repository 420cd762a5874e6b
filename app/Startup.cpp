/*
 * Starts the program. GrayloomMain builds the application, then takes one of three paths: it
 * writes the bus service file on a register start, serves automation once Main has made the engine
 * and controller, or runs the frame's event loop. Main reads the settings and the command line,
 * and asks for a connection when none was given. It shows a splash while the engine and frame
 * load, and turns any failure there into the start-up error box.
 */
#include "app/Startup.h"

#include "app/CalWizBus.h"
#include "app/ProgramIcon.h"
#include "app/SessionEnd.h"
#include "app/frmConnect.h"
#include "app/frmMDI.h"
#include "app/frmSplash.h"
#include "core/Forms.h"
#include "core/modLocale.h"
#include "core/modMain.h"
#include "core/modSettings.h"
#include "platform/PointerPosition.h"
#include "platform/Services.h"
#include "platform/WholeFile.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>

#include <cstdio>
#include <memory>

namespace {
// Pairs an error number with the resource id of its hint text.
struct Hint {
    quint32 number;
    qint32 textId;
};
// Known failures with a hint on what to check.
constexpr Hint kHints[] = {{0x80004005u, 21000}, {0x80040E09u, 21001}, {0x1B0u, 21002}};
} // namespace

QString StartupErrorText(const AutomationError &error) {
    const quint32 number = quint32(error.number());
    QString text = QStringLiteral("ERROR 0x") + QString::number(number, 16).toUpper() +
                   QStringLiteral("\r\n") + error.description();
    // Each entry whose number matches appends its hint after a blank line. An unmatched number
    // leaves only the number and the description.
    for (const Hint &hint : kHints) {
        if (hint.number == number)
            text += QStringLiteral("\r\n\r\n") + ResStr(Variant(hint.textId));
    }
    return text;
}

void ShowStartupError(const AutomationError &error) {
    Services::messageBox().show(StartupErrorText(error), MsgBox::OKOnly | MsgBox::Exclamation, g_strAppTitle);
}

bool IsAutomationStart(const QStringList &arguments) {
    // Either the dash or the slash form counts, in any letter case and anywhere among the
    // arguments.
    for (const QString &a : arguments) {
        if (a.compare(QLatin1String("-Embedding"), Qt::CaseInsensitive) == 0 ||
            a.compare(QLatin1String("/Embedding"), Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

bool IsRegisterServerStart(const QStringList &arguments) {
    for (const QString &a : arguments) {
        if (a.compare(QLatin1String("-RegServer"), Qt::CaseInsensitive) == 0 ||
            a.compare(QLatin1String("/RegServer"), Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

QString ServiceFilePath() {
    QString dataHome = qEnvironmentVariable("XDG_DATA_HOME");
    // A relative value is invalid and must be ignored.
    if (dataHome.isEmpty() || QDir::isRelativePath(dataHome))
        dataHome = QDir::homePath() + QStringLiteral("/.local/share");
    // With XDG_DATA_HOME unset and the home folder /home/u, this gives
    // /home/u/.local/share/dbus-1/services/ followed by the service name and .service.
    return dataHome + QStringLiteral("/dbus-1/services/") + CalWizBus::kService + QStringLiteral(".service");
}

namespace {
// Quotes a word the way the bus splits an Exec line: as a POSIX shell would, without expansions.
QString execQuoted(const QString &word) {
    static const QString plain =
        QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789/._-+,:@=");
    // An empty word must be quoted, or it would vanish when the line is split.
    bool needsQuotes = word.isEmpty();
    for (const QChar c : word)
        needsQuotes = needsQuotes || !plain.contains(c);
    if (!needsQuotes)
        return word;
    QString quoted = word;
    // Inside single quotes only the quote itself is special, so each quote is closed, escaped and
    // reopened: it's becomes 'it'\''s'.
    quoted.replace(QLatin1String("'"), QLatin1String("'\\''"));
    return QLatin1Char('\'') + quoted + QLatin1Char('\'');
}
} // namespace

QString ServiceFileText(const QString &programPath) {
    // A line break would end the Exec line early. Such a path gets the empty text, which
    // RegisterServer reports as an error.
    if (programPath.contains(QLatin1Char('\n')) || programPath.contains(QLatin1Char('\r')))
        return QString();
    // The service file reads "\\" as one backslash before the line is split.
    QString exec = execQuoted(programPath) + QStringLiteral(" -Embedding");
    // Doubling comes after quoting. A path a\b is first quoted as 'a\b', then written as 'a\\b',
    // so the reader gets one backslash back.
    exec.replace(QLatin1String("\\"), QLatin1String("\\\\"));
    return QStringLiteral("[D-BUS Service]\nName=") + CalWizBus::kService + QStringLiteral("\nExec=") + exec +
           QStringLiteral("\n");
}

bool RegisterServer(const QString &programPath, QString *error) {
    const QString text = ServiceFileText(programPath);
    if (text.isEmpty()) {
        *error = QStringLiteral("The program's path cannot stand in a service file: ") + programPath;
        return false;
    }
    const QString path = ServiceFilePath();
    QString reason = QStringLiteral("its folder cannot be made");
    if (!QDir().mkpath(QFileInfo(path).absolutePath()) ||
        !WholeFile::write(path, text.toUtf8(), true, &reason)) {
        *error = QStringLiteral("Cannot write %1: %2").arg(path, reason);
        return false;
    }
    return true;
}

void ReadCommandLine(const QString &commandLine) {
    if (commandLine.isEmpty())
        return;
    // Tokens are split on '/'. The line "/Server=host /Local" gives "Server=host ", and mid(7)
    // keeps the trailing space, taking all characters after the first seven.
    const QStringList tokens = commandLine.split(QLatin1Char('/'));
    for (const QString &token : tokens) {
        if (token.contains(QLatin1String("Server=")))
            g_strServer = token.mid(7);
        if (token.contains(QLatin1String("Database=")))
            g_strDatabase = token.mid(9);
        if (token.contains(QLatin1String("Local")))
            g_bLocal = true;
        // Only a token that holds both lang and =en changes the locale. Otherwise the locale set
        // by InitLocale(0) in Main stays.
        if (token.contains(QLatin1String("lang")) && token.contains(QLatin1String("=en")))
            InitLocale(1033);
    }
}

void Main(const QStringList &arguments) {
    std::unique_ptr<frmSplash> splash;
    try {
        const bool automation = IsAutomationStart(arguments);
        InitLocale(0);
        // The connection globals start empty, so a start with neither a server nor the Local flag
        // reaches the connect dialog.
        g_bLocal = false;
        g_strServer.clear();
        g_strDatabase.clear();
        InitSettings();
        LoadSettings(SettingsFilePath());
        // An automation start skips both the command line and the connect dialog.
        if (!automation) {
            ReadCommandLine(arguments.join(QLatin1Char(' ')));
            if (g_strServer.isEmpty() && !g_bLocal) {
                frmConnect dialog;
                dialog.Load();
                dialog.exec();
                g_bLocal = !dialog.m_bRemote;
                g_strServer = dialog.m_strIPAddress;
                g_strDatabase = dialog.m_strMDBFile;
                g_bFlagMDBFile = dialog.m_bFlagMDBFile;
                const bool cancelled = dialog.m_bCancel;
                Forms::Unload(&dialog, vbFormCode);
                // Cancel returns before the splash or the engine exist. GrayloomMain then finds no
                // initialised frame and exits with 0.
                if (cancelled)
                    return;
            }
        }
        splash = std::make_unique<frmSplash>();
        splash->Load();
        splash->show();
        QCoreApplication::processEvents();

        g_oEngine = CreateOzarEngine();
        g_oScriptGen = std::make_unique<clsScriptGen>();
        g_oLogMsg = std::make_unique<clsLogMsg>();

        if (automation) {
            g_oIpr = g_oEngine->Workspaces()
                         ->Item(Variant(qint32(0)))
                         ->AddController(QStringLiteral("ipr"), QStringLiteral("ozarProv.Torvane.Vexa"),
                                         QString(), QStringLiteral("OCREnabled=True, QREnabled=True"));
        } else {
            auto *frame = new frmMDI;
            frame->Initialize();
            frame->Load();
            g_strAppTitle = frame->windowTitle();
            // A frame that failed to initialise is unloaded instead of shown. GrayloomMain checks
            // m_bInitialized again before running it.
            if (frame->m_bInitialized)
                frame->ShowAtOpeningSize();
            else
                Forms::Unload(frame, vbFormCode);
        }
    } catch (...) {
        ShowStartupError(currentAutomationError());
    }
    // The splash goes on success and on failure alike, after any error box. release gives up the
    // unique_ptr's hold, so the splash is handed to Forms::Unload rather than deleted here.
    if (splash)
        Forms::Unload(splash.release(), vbFormCode);
}

int GrayloomMain(int argc, char *argv[]) {
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    std::unique_ptr<QCoreApplication> owned;
    if (IsRegisterServerStart(arguments)) {
        // Registering needs no display.
        if (!QCoreApplication::instance())
            owned = std::make_unique<QCoreApplication>(argc, argv);
        QString error;
        // The exit code is 0 when the file was written. Otherwise the reason goes to standard
        // error and the code is 1.
        if (RegisterServer(QCoreApplication::applicationFilePath(), &error))
            return 0;
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    if (!QCoreApplication::instance())
        owned = std::make_unique<QApplication>(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Grayloom"));
    // Every window, the frame's children included, shows it unless it sets its own.
    QApplication::setWindowIcon(ProgramIcon());
    // Pointer positions to the device pixel, for the pictures on a scaled screen.
    WatchPointerEvents();
    const bool automation = IsAutomationStart(arguments);
    Main(arguments);
    if (automation)
        return g_oIpr ? ServeAutomation() : 0;
    frmMDI *frame = MainFrame();
    if (!frame || !frame->m_bInitialized)
        return 0;
    // The program lives as long as its frame.
    return SessionEnd::RunFrame(frame);
}
