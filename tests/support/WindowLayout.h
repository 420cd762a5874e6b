#pragma once

#include <QCoreApplication>
#include <QDir>
#include <QGroupBox>
#include <QPixmap>
#include <QSet>
#include <QStringList>
#include <QWidget>

// Checks of a window's layout as a person sees it, and pictures of it kept beside the test programs.
namespace window_layout {

// The named controls placed directly on the window or on one of its frames.
inline QList<QWidget *> placedControls(QWidget *window) {
    QList<QWidget *> out;
    for (QWidget *w : window->findChildren<QWidget *>()) {
        const QWidget *parent = w->parentWidget();
        if (w->objectName().isEmpty() || w->objectName().startsWith(QLatin1String("qt_")) || w->isHidden())
            continue;
        if (parent == window || qobject_cast<const QGroupBox *>(parent))
            out.append(w);
    }
    return out;
}

// Each control that leaves its parent's client area, and each pair of siblings that overlap, except
// the pairs named in `allowed` (object names, either order).
inline QStringList layoutFaults(QWidget *window, const QList<QPair<QString, QString>> &allowed = {}) {
    QStringList faults;
    const QList<QWidget *> controls = placedControls(window);
    for (QWidget *w : controls) {
        if (!w->parentWidget()->rect().contains(w->geometry()))
            faults.append(w->objectName() + QStringLiteral(" leaves ") + w->parentWidget()->objectName());
    }
    for (int i = 0; i < controls.size(); ++i) {
        for (int j = i + 1; j < controls.size(); ++j) {
            QWidget *a = controls[i];
            QWidget *b = controls[j];
            if (a->parentWidget() != b->parentWidget() || !a->geometry().intersects(b->geometry()))
                continue;
            const QPair<QString, QString> pair{a->objectName(), b->objectName()};
            const QPair<QString, QString> swapped{b->objectName(), a->objectName()};
            if (!allowed.contains(pair) && !allowed.contains(swapped))
                faults.append(a->objectName() + QStringLiteral(" overlaps ") + b->objectName());
        }
    }
    return faults;
}

// Saves a grab of the widget as "screenshots/<name>.png" beside the test program; the path, or ""
// when it could not be written.
inline QString saveScreenshot(QWidget *widget, const QString &name) {
    const QDir dir(QCoreApplication::applicationDirPath());
    if (!dir.mkpath(QStringLiteral("screenshots")))
        return {};
    const QString path = dir.filePath(QStringLiteral("screenshots/") + name + QStringLiteral(".png"));
    return widget->grab().save(path) ? path : QString();
}

} // namespace window_layout
