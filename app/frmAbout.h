#pragma once

#include "core/Forms.h"

#include <QDialog>

class QLabel;
class QPlainTextEdit;
class QPushButton;

// The version window: product, program and provider versions, and the program's copyright text.
class frmAbout : public QDialog, public Form {
    Q_OBJECT
public:
    explicit frmAbout(QWidget *parent = nullptr);
    // Each step fails on its own and silently.
    void Load();

    QLabel *lblProduct;
    QLabel *lblVersion;
    QLabel *lblProvVersion;
    QPlainTextEdit *txtCopyright;
    QPushButton *cmdOK;

    // The text of a file of the system's code page; bytes that are no UTF-8 are read as Latin-1.
    static QString DecodeText(const QByteArray &bytes);

protected:
    void paintEvent(QPaintEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void reject() override;
};
