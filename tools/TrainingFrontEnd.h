#pragma once

#include "core/Forms.h"
#include "platform/CommonDialog.h"

#include <QDialog>
#include <QRect>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTimer;

// What the two training front-ends share: the command box, Run and the watch of the started program,
// the file choices, and hiding on the user's close.
class TrainingFrontEnd : public QDialog, public Form {
    Q_OBJECT
public:
    // Shows the dialog application-modal without waiting for it: nothing follows the show.
    void ShowModal();

    // --- Handlers ------------------------------------------------------------------------------------
    // Starts the command box's text as it stands and watches the program. A refused start shows the
    // error box and changes nothing; a program that cannot be watched leaves the dialog ready at once.
    void cmdRun_Click();
    // Hides the dialog, keeping its fields and the watch of a started program; Esc does the same.
    void cmdCancel_Click();
    // One tick of the watch: once the watched program has ended, the dialog is ready again.
    void timWatch_Timer();

    // The user's close hides the dialog and refuses; any other unload goes through.
    bool QueryUnload(UnloadMode mode) override;
    // Forgets the watched program, which runs on.
    void FormUnload() override;

    // --- Controls, named as the window names them ----------------------------------------------------
    QLabel *lblCmdLine = nullptr;
    QPlainTextEdit *txtCmdLine = nullptr;
    QPushButton *cmdRun = nullptr;
    QPushButton *cmdCancel = nullptr;
    QTimer *timWatch = nullptr;

    // --- State ---------------------------------------------------------------------------------------
    // The process id of the watched program; 0 when none is watched.
    qint64 m_hProcess = 0;

protected:
    TrainingFrontEnd(QWidget *parent, const QString &formName);

    // Where the shared controls go, in twips; the separator is a pair of lines from left to right.
    struct CommandArea {
        QString labelText;
        QRect label;
        QRect box;
        QString runText;
        QRect run;
        QString cancelText;
        QRect cancel;
        int separatorLeft;
        int separatorRight;
        int separatorTop;
    };
    // Makes the command label and box, Run and Cancel, and places the separator.
    void placeCommandArea(const CommandArea &area);

    // The window's load, once its controls are made: the current language, no program watched, and the
    // first command line.
    void Load();
    // The layout is designed for a narrower font than this system may show: where a text would be cut,
    // every left edge and width grows by one factor, so the columns stay aligned and every text fits.
    void fitTexts();
    // Rewrites the whole command box from the fields, hand edits included.
    void BuildCmdLine();
    virtual QString composeCmdLine() const = 0;
    virtual QString runningCaption() const = 0;
    virtual QString finishedCaption() const = 0;

    // The common file dialog over the box: the box's text as file name, the filter entry followed by
    // all files, its first entry preselected. A cancel leaves the box alone; any other failure is
    // logged as an error line.
    void chooseFile(QLineEdit *box, bool save, const QString &filterEntry);
    // The folder chooser over the dialog: a cancel leaves the box alone, an item that is no folder of
    // the file system empties it.
    void chooseFolder(QLineEdit *box);

    // Controls laid out in twips.
    static QLabel *placeLabel(QWidget *parent, const QString &name, const QString &text, const QRect &twips,
                              bool rightAligned = true);
    static QLineEdit *placeBox(QWidget *parent, const QString &name, const QString &text, const QRect &twips,
                               bool numeric);
    static QPushButton *placeButton(QWidget *parent, const QString &name, const QString &text,
                                    const QRect &twips);

    // Activate and Deactivate: the watch runs only while the dialog is shown.
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    // Esc acts as Cancel.
    void reject() override;

private:
    CommonDialog dlgSettingFile;
    // The separator's left and right ends and the top of its upper line, in pixels.
    int m_separatorLeft = 0;
    int m_separatorRight = 0;
    int m_separatorTop = 0;
    int m_separatorLowerTop = 0;
};
