#pragma once

#include "platform/AutomationError.h"

#include <QString>

// The program's entry: makes the application object and runs the start-up.
int GrayloomMain(int argc, char *argv[]);

// The start-up services in their order: the language, the settings file, then the engine, the script
// recorder and the activity log. A failure shows the start-up error box and gives false.
bool StartServices();

// The text of the start-up error box: "ERROR 0x" and the number in hexadecimal, the description, and
// for three known numbers a hint.
QString StartupErrorText(const AutomationError &error);
void ShowStartupError(const AutomationError &error);
