/*
 * Keeps the program's persistent settings in one global record and moves them to and from a
 * profile file. LoadSettings reads each key through ReadIniString, which falls back to a default
 * text, and converts the numeric and boolean keys through Variant. SaveSettings writes every field
 * back as text through WriteIniString.
 */
#include "core/modSettings.h"

#include "platform/AppPaths.h"
#include "platform/AutomationError.h"
#include "platform/PrivateProfile.h"
#include "platform/Variant.h"

SettingsRec g_Settings;

namespace {
const QString kConnect = QStringLiteral("Connect");
const QString kDraw = QStringLiteral("Draw");
constexpr int kBufferSize = 255;
} // namespace

QString SettingsFilePath() {
    return AppFile(QStringLiteral("Grayloom.ini"));
}

// Resets only the address and Local; Database, DatabasePath and Thick keep whatever they held
// before.
void InitSettings() {
    g_Settings.ZT8IPAddress.clear();
    g_Settings.Local = true;
}

QString ReadIniString(const QString &strSection, const QString &strKey, const QString &strDefault,
                      const QString &strFile) {
    const PrivateProfile::ReadResult r =
        PrivateProfile::getString(strSection, strKey, strDefault, kBufferSize, strFile);
    // A count of 0 means nothing was read, so the caller's default is returned exactly as given.
    if (r.count == 0)
        return strDefault;
    // Only the text before the first NUL is kept: a returned "abc", NUL, "x" reads as "abc".
    const qsizetype nul = r.text.indexOf(QChar(0));
    return nul >= 0 ? r.text.left(nul) : r.text;
}

bool WriteIniString(const QString &strSection, const QString &strKey, const QString &strValue,
                    const QString &strFile) {
    return PrivateProfile::writeString(strSection, strKey, strValue, strFile);
}

void LoadSettings(const QString &strFile) {
    // Each key on its own: a value that does not convert leaves its field as it was.
    g_Settings.ZT8IPAddress =
        ReadIniString(kConnect, QStringLiteral("ZT8IPAddress"), QStringLiteral("192.168.0.1"), strFile);
    try {
        g_Settings.Local =
            Variant(ReadIniString(kConnect, QStringLiteral("Local"), QStringLiteral("True"), strFile))
                .toBool();
    } catch (const AutomationError &) {
    }
    // Database and Thick fall back to the texts "0" and "1" when the key is absent or empty. So
    // only text that is present but does not convert to a 32-bit integer leaves the field
    // untouched.
    try {
        g_Settings.Database =
            Variant(ReadIniString(kConnect, QStringLiteral("Database"), QStringLiteral("0"), strFile)).toI4();
    } catch (const AutomationError &) {
    }
    g_Settings.DatabasePath = ReadIniString(kConnect, QStringLiteral("DatabasePath"), QString(), strFile);
    try {
        g_Settings.Thick =
            Variant(ReadIniString(kDraw, QStringLiteral("Thick"), QStringLiteral("1"), strFile)).toI4();
    } catch (const AutomationError &) {
    }
}

// Every key is written even after one fails. Each write comes before "&& ok", so a false ok cannot
// short-circuit the later writes. The result is true only when all five writes succeed.
bool SaveSettings(const QString &strFile) {
    bool ok = WriteIniString(kConnect, QStringLiteral("ZT8IPAddress"), g_Settings.ZT8IPAddress, strFile);
    // The same "True" text LoadSettings uses as Local's default.
    ok = WriteIniString(kConnect, QStringLiteral("Local"),
                        g_Settings.Local ? QStringLiteral("True") : QStringLiteral("False"), strFile) &&
         ok;
    ok =
        WriteIniString(kConnect, QStringLiteral("Database"), QString::number(g_Settings.Database), strFile) &&
        ok;
    ok = WriteIniString(kConnect, QStringLiteral("DatabasePath"), g_Settings.DatabasePath, strFile) && ok;
    ok = WriteIniString(kDraw, QStringLiteral("Thick"), QString::number(g_Settings.Thick), strFile) && ok;
    return ok;
}
