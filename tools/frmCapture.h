#pragma once

#include "core/Forms.h"
#include "platform/ozar/Ozar.h"

#include <QRect>
#include <QWidget>

#include <memory>

class QLabel;
class QTimer;

// The screen-capture window: a see-through, always-on-top window whose area is copied into an image
// memory on every tick. One per program at a time; closing unloads it and stops its timer, and the next
// request makes it anew. The capture file stays with the provider for the program's life.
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

    // --- Controls, named as the window names them -----------------------------------------------------
    QWidget *stbInfo; // the status bar, with two panels
    // A status-bar panel's text, numbered from 1.
    QString panelText(int number) const;
    // The part of the screen a tick copies: the client area less the status bar, in global pixels.
    QRect captureArea() const;

    // The colour the window system leaves see-through.
    static const QColor kKeyColor;

protected:
    explicit frmCapture(QWidget *parent = nullptr);
    void Load();
    void closeEvent(QCloseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void Resize();
    void CaptureScreen();
    void layoutStatusBar();

    QLabel *m_panels[2] = {};
};
