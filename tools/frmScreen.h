#pragma once

#include "core/Forms.h"
#include "platform/ozar/Ozar.h"

#include <QWidget>

#include <memory>

class QTimer;

// The main-screen view: one provider image memory shown live, with a status bar describing a second
// one and an optional measuring overlay. One instance for the program's life; the user's close hides it.
class frmScreen : public QWidget, public Form {
    Q_OBJECT
public:
    explicit frmScreen(QWidget *parent = nullptr);
    ~frmScreen() override;

    // The opening steps; a failure passes to the opener.
    void Load();
    bool QueryUnload(UnloadMode mode) override;

    // Shows memory lImageID from the next tick on, described as lDisplayID (or the file's ID when 0);
    // 0 stops the view.
    void SetOzarFile(qint32 lImageID, qint32 lDisplayID);
    void mnuRotItem_Click(int Index);
    void mnuGridItem_Click(int Index);
    // One pass of the 100 ms timer; failures are ignored.
    void timRefresh_Timer();

    std::shared_ptr<OzarFile> m_ScreenFile;
    qint32 m_lImageID = 0;
    qint32 m_lDisplayID = 0;
    qint32 m_lClickX = 0;
    qint32 m_lClickY = 0;
    qint16 m_iRotStep = 90;
    qint16 m_iGridStep = 50;

    QTimer *timRefresh;

signals:
    // A right click asks the frame for its "Rotation" or "Grid" pop-up at that place.
    void rotationMenuRequested(const QPoint &globalPos);
    void gridMenuRequested(const QPoint &globalPos);

protected:
    void closeEvent(QCloseEvent *event) override;
};
