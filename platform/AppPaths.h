#pragma once

#include <QString>

// The folder of the executable, where the program keeps the files it reads and writes beside itself.
QString AppDir();
// AppDir() joined with a file name.
QString AppFile(const QString &fileName);
