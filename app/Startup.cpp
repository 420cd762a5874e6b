#include "app/Startup.h"

#include "core/modLocale.h"
#include "core/modMain.h"
#include "core/modSettings.h"
#include "platform/Services.h"

#include <QApplication>
#include <QTextStream>

namespace {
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
    for (const Hint &hint : kHints) {
        if (hint.number == number)
            text += QStringLiteral("\r\n\r\n") + ResStr(Variant(hint.textId));
    }
    return text;
}

void ShowStartupError(const AutomationError &error) {
    Services::messageBox().show(StartupErrorText(error), MsgBox::OKOnly | MsgBox::Exclamation, g_strAppTitle);
}

bool StartServices() {
    try {
        InitLocale(0);
        g_bLocal = false;
        g_strServer.clear();
        g_strDatabase.clear();
        InitSettings();
        LoadSettings(SettingsFilePath());
        g_oEngine = CreateOzarEngine();
        g_oScriptGen = std::make_unique<clsScriptGen>();
        g_oLogMsg = std::make_unique<clsLogMsg>();
        return true;
    } catch (...) {
        ShowStartupError(currentAutomationError());
        return false;
    }
}

int GrayloomMain(int argc, char *argv[]) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Grayloom"));
    if (!StartServices())
        return 1;
    // The main window is not part of this build yet: start-up ends once its services stand.
    QTextStream(stdout) << "Grayloom started: language " << CurrentLanguage() << ", settings from "
                        << SettingsFilePath() << ", engine, script recorder and activity log ready.\n";
    return 0;
}
