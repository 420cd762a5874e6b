#pragma once

#include "core/Forms.h"

#include <QWidget>

class QLabel;

// Shown while the engine is created and the frame connects.
class frmSplash : public QWidget, public Form {
    Q_OBJECT
public:
    explicit frmSplash(QWidget *parent = nullptr);
    void Load();

    QLabel *lblMessage;

protected:
    void paintEvent(QPaintEvent *event) override;
};
