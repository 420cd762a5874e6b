#pragma once

#include "platform/AutomationError.h"

#include <QString>
#include <QStringList>

// The program's entry, the one main calls: makes the application object when there is none, runs the
// start-up and then the event loop while a window is loaded. Returns the process's exit code.
int GrayloomMain(int argc, char *argv[]);

// The start-up: language, settings, command line or connect dialog, splash, the engine, the script
// recorder and the activity log, then the frame (or, under an automation start, the one controller).
void Main(const QStringList &arguments);

// Whether the arguments ask for an automation start; it is recognised before anything else.
bool IsAutomationStart(const QStringList &arguments);

// Whether the arguments ask the program to register itself for automation ("-RegServer"), which it
// checks before anything else.
bool IsRegisterServerStart(const QStringList &arguments);
// The user's D-Bus service file that lets a client's call start the program: in $XDG_DATA_HOME, or
// ~/.local/share when that is unset or not absolute.
QString ServiceFilePath();
// Its text: the bus name and the program's path quoted as the bus splits the line, with "-Embedding".
// Empty for a path that one line cannot hold.
QString ServiceFileText(const QString &programPath);
// Writes the service file for the program given; false with the reason when it cannot.
bool RegisterServer(const QString &programPath, QString *error);

// Reads the command line (the arguments joined by single blanks): each piece between "/" is searched,
// case-sensitively, for "Server=", "Database=", "Local", and "lang" with "=en".
void ReadCommandLine(const QString &commandLine);

// The text of the start-up error box: "ERROR 0x" and the number in hexadecimal, the description, and
// for three known numbers a hint.
QString StartupErrorText(const AutomationError &error);
void ShowStartupError(const AutomationError &error);
