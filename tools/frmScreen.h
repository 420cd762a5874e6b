#pragma once

#include "core/Forms.h"
#include "platform/ozar/Ozar.h"
#include "tools/ScreenRender.h"

#include <QColor>
#include <QHash>
#include <QIcon>
#include <QImage>
#include <QWidget>

#include <memory>

class QAction;
class QLabel;
class QScrollBar;
class QTimer;
class QToolBar;

// One picture of the main-screen view: a shared picture painted at full size, or scaled over the whole
// control, with the pass's overlay on top. It keeps what was drawn until the next pass replaces it.
class ScreenPicture : public QWidget {
    Q_OBJECT
public:
    ScreenPicture(int index, QWidget *parent);

    // A null picture shows nothing.
    void setPicture(const QImage &picture, bool stretched);
    const QImage &picture() const { return m_picture; }
    bool isStretched() const { return m_stretched; }
    void setOverlay(ScreenRender::ScreenOverlay overlay);
    const ScreenRender::ScreenOverlay &overlay() const { return m_overlay; }

    int index() const { return m_index; }
    // Lines and the circle take the fore colour, the click mark the fill colour. A transparent fill
    // style leaves every other shape unfilled.
    QColor foreColor;
    QColor fillColor;
    bool fillTransparent = true;

signals:
    void mouseDown(int index, Qt::MouseButton button, const QPointF &position, const QPoint &globalPosition);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    int m_index;
    QImage m_picture;
    bool m_stretched = false;
    ScreenRender::ScreenOverlay m_overlay;
};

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

    // --- Event handlers, public so that tests run them as the window system does ---------------------
    // Lays the frame and the scroll bars out for the window's size; never fails.
    void Resize();
    // Buttons are numbered from 1; button 5 (Stretch) redraws at once.
    void tbrScreen_ButtonClick(int number);
    // Any button but the right one stores the pixel under the pointer; the right one asks for the pressed
    // overlay's pop-up.
    void picImage_MouseDown(int Index, Qt::MouseButton Button, const QPointF &position,
                            const QPoint &globalPosition);
    void vsbImage_Change();
    void hsbImage_Change();

    std::shared_ptr<OzarFile> m_ScreenFile;
    qint32 m_lImageID = 0;
    qint32 m_lDisplayID = 0;
    qint32 m_lClickX = 0;
    qint32 m_lClickY = 0;
    qint16 m_iRotStep = 90;
    qint16 m_iGridStep = 50;

    // --- Controls, named as the window names them -----------------------------------------------------
    QToolBar *tbrScreen;
    QWidget *picFrame;
    ScreenPicture *picImage[2];
    QScrollBar *vsbImage;
    QScrollBar *hsbImage;
    QWidget *stbInfo; // the status bar, with five panels
    QTimer *timRefresh;

    // A toolbar button by its number (1 to 5) or key ("NoLine", "CenterLine", "Grid", "Stretch").
    QAction *button(int number) const;
    QAction *button(const QString &key) const;
    // The key of the image-list picture a button shows.
    QString buttonPictureKey(int number) const { return m_pictureKeys.value(number); }
    QString stretchPictureKey() const { return buttonPictureKey(5); }
    // A status-bar panel, numbered from 1.
    QLabel *panel(int number) const;
    QString panelText(int number) const;
    // The pictures of the image list imgLst, by key: "none", "cross", "grid", "Scroll", "Stretch".
    static QIcon imgLst(const QString &key);

signals:
    // A right click asks the frame for its "Rotation" or "Grid" pop-up at that place.
    void rotationMenuRequested(const QPoint &globalPos);
    void gridMenuRequested(const QPoint &globalPos);

protected:
    void closeEvent(QCloseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void RefreshScreen();
    void setButtonPicture(int number, const QString &key);
    void setPanelText(int number, const QString &text);
    void layoutStatusBar();
    // The window's outer size in pixels: the sub-window that holds it, or the widget alone.
    QSize windowSize() const;

    QAction *m_buttons[6] = {};
    QHash<int, QString> m_pictureKeys;
    QLabel *m_panels[5] = {};
    bool m_bRefreshing = false;
};
