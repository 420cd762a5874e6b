#pragma once

#include <QString>

// The folder of the executable, where the program keeps the files it reads and writes beside itself
// (GRAYLOOM_APP_DIR names another folder, for tests).
QString AppDir();
// AppDir() joined with a file name.
QString AppFile(const QString &fileName);
