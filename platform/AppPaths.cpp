#include "platform/AppPaths.h"

#include <QCoreApplication>
#include <QDir>

QString AppDir() {
    // Tests give each run a folder of its own for the files beside the executable.
    const QString overridden = qEnvironmentVariable("GRAYLOOM_APP_DIR");
    if (!overridden.isEmpty())
        return overridden;
    if (QCoreApplication::instance())
        return QCoreApplication::applicationDirPath();
    return QDir::currentPath();
}

QString AppFile(const QString &fileName) {
    return AppDir() + QLatin1Char('/') + fileName;
}
