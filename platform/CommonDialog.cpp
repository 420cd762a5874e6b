/*
 * Turns the dialog's properties into a request for the file-dialog or colour-dialog service, then
 * stores the choice back. ShowOpen and ShowSave both go through show, which converts Filter with
 * qtFilter and maps the two honoured flags. A cancelled choice leaves FileName or Color unchanged,
 * and raises only when CancelError is set.
 */
#include "platform/CommonDialog.h"

#include "platform/AutomationError.h"
#include "platform/Services.h"

#include <QStringList>

QString CommonDialog::qtFilter(const QString &filter) {
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList out;
    // Parts are taken in pairs, so a last description without patterns is dropped:
    // "Text|*.txt|Extra" gives one entry.
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        const QString description = parts[i].trimmed();
        QStringList patterns = parts[i + 1].trimmed().split(QLatin1Char(';'), Qt::SkipEmptyParts);
        for (QString &pattern : patterns)
            pattern = pattern.trimmed();
        const QString listed = patterns.join(QLatin1Char(' '));
        // A description that already ends in its pattern list is shown as it stands.
        const QString shown = description.endsWith(QLatin1Char('(') + listed + QLatin1Char(')'))
                                  ? description
                                  : description + QStringLiteral(" (") + listed + QLatin1Char(')');
        // "*.*" means every file where these filters come from; here it would want a dot in the name.
        for (QString &pattern : patterns) {
            if (pattern == QLatin1String("*.*"))
                pattern = QStringLiteral("*");
        }
        // The shown text keeps "*.*", while the matched group carries the rewritten patterns.
        out.append(shown + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) + QLatin1Char(')'));
    }
    // Qt separates filter entries with ";;".
    return out.join(QStringLiteral(";;"));
}

void CommonDialog::ShowOpen() {
    show(false);
}
void CommonDialog::ShowSave() {
    show(true);
}

void CommonDialog::show(bool save) {
    FileDialogService::Request request;
    request.save = save;
    request.title = DialogTitle;
    request.filter = qtFilter(Filter);
    request.filterIndex = FilterIndex;
    request.directory = InitDir;
    request.fileName = FileName;
    request.defaultSuffix = DefaultExt;
    request.confirmOverwrite = (Flags & OverwritePrompt) != 0;
    request.fileMustExist = (Flags & FileMustExist) != 0;
    // An empty path from the service counts as Cancel.
    const QString chosen = Services::fileDialog().choose(request);
    if (chosen.isEmpty()) {
        // Cancel leaves the previous file name in place.
        if (CancelError)
            throw AutomationError(ErrNo::DialogCancelled);
        return;
    }
    FileName = chosen;
}

void CommonDialog::ShowColor() {
    // Red sits in Color's low byte, then green, then blue, so 255 is pure red.
    const QColor initial(Color & 0xFF, (Color >> 8) & 0xFF, (Color >> 16) & 0xFF);
    const std::optional<QColor> chosen = Services::colorDialog().choose(initial);
    if (!chosen) {
        if (CancelError)
            throw AutomationError(ErrNo::DialogCancelled);
        return;
    }
    Color = chosen->red() + 256 * chosen->green() + 65536 * chosen->blue();
}
