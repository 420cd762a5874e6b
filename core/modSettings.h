#pragma once

#include <QString>

// The few persistent settings, read from "Grayloom.ini" at start-up and written back at exit.
struct SettingsRec {
    QString ZT8IPAddress;
    bool Local = false;
    qint32 Database = 0;
    QString DatabasePath;
    qint32 Thick = 0;
};

extern SettingsRec g_Settings;

void InitSettings();
void LoadSettings(const QString &strFile);
bool SaveSettings(const QString &strFile);

// The profile value, or the default text when the key is missing or empty; at most 254 characters.
QString ReadIniString(const QString &strSection, const QString &strKey, const QString &strDefault,
                      const QString &strFile);
bool WriteIniString(const QString &strSection, const QString &strKey, const QString &strValue,
                    const QString &strFile);

// The settings file beside the executable.
QString SettingsFilePath();
