#pragma once

#include "core/Forms.h"
#include "platform/ozar/Ozar.h"

#include <QWidget>

#include <memory>

class QTimer;

// The screen-capture window: a see-through, always-on-top window whose area is copied into an image
// memory on every tick. One per program; closing only hides it and stops its timer.
class frmCapture : public QWidget, public Form {
    Q_OBJECT
public:
    // The one window, made and loaded on first use; raises what its creation or load raises.
    static frmCapture &Instance();
    ~frmCapture() override;

    // The image memory the area is copied into; 0 copies nothing.
    qint32 ImageID() const;
    void setImageID(qint32 id);

    bool QueryUnload(UnloadMode mode) override;
    // One tick of the timer: failures pass silently.
    void timRefresh_Timer();

    QTimer *timRefresh;

protected:
    explicit frmCapture(QWidget *parent = nullptr);
    void Load();
    void closeEvent(QCloseEvent *event) override;
};
