#pragma once

#include <QString>

// The common file dialog as windows use it: properties set before ShowOpen or ShowSave, the chosen
// path in FileName afterwards. The dialog itself comes from the file-dialog service.
class CommonDialog {
public:
    // Flag values of the classic dialog that this one honours.
    static constexpr qint32 OverwritePrompt = 0x2;
    static constexpr qint32 HideReadOnly = 0x4;
    static constexpr qint32 PathMustExist = 0x800;
    static constexpr qint32 FileMustExist = 0x1000;

    qint32 Flags = 0;
    // When on, Cancel raises error 32755; either way Cancel leaves FileName as it was.
    bool CancelError = false;
    QString FileName;
    QString DefaultExt;
    QString DialogTitle;
    // "Description|pattern|Description|pattern", patterns separated by ";".
    QString Filter;
    qint32 FilterIndex = 0;
    QString InitDir;

    // A colour as red + 256 x green + 65536 x blue; ShowColor starts from it and leaves the choice in it.
    qint32 Color = 0;

    void ShowOpen();
    void ShowSave();
    void ShowColor();

    // The filter in Qt's form, each entry the text the user reads followed by the patterns that the
    // dialog matches (the file-dialog service hides that last group): "All Files (*.*)|*.*" gives
    // "All Files (*.*) (*)", which reads "All Files (*.*)" and offers every file.
    static QString qtFilter(const QString &filter);

private:
    void show(bool save);
};
