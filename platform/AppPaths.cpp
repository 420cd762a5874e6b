#include "platform/AppPaths.h"

#include <QCoreApplication>
#include <QDir>

QString AppDir() {
    if (QCoreApplication::instance())
        return QCoreApplication::applicationDirPath();
    return QDir::currentPath();
}

QString AppFile(const QString &fileName) {
    return AppDir() + QLatin1Char('/') + fileName;
}
