#pragma once

#include <QList>
#include <QString>
#include <Qt>
#include <QtGlobal>

class QAction;
class QWidget;

// What the windows below the frame need of it: the provider's image layout that the frame read at load,
// and the object tree's texts. The frame registers itself while it is loaded.
class FrameLink {
public:
    virtual ~FrameLink() = default;
    virtual qint32 ImgMax() const = 0;
    virtual qint32 ImgDbMax() const = 0;
    // Rewrites the text of an image node with the memory's help text; raises when there is no node.
    virtual void SetHelpString(qint32 lImageID, const QString &strHelp) = 0;

    // --- Main-screen view ---------------------------------------------------------------------------
    // Routes image lImageID to the main-screen view, described as lDisplayID (or lImageID when 0), and
    // ticks the image window shown; (0, 0) releases the view. Raises what the view raises.
    virtual void SetMainScreen(qint32 lImageID, qint32 lDisplayID) = 0;
    // Shows the main-screen view, loading it on first use.
    virtual void ShowMainScreen() = 0;
    // Puts the main-screen view above the other child windows without showing it.
    virtual void RaiseMainScreen() = 0;
    // The items of the pop-up menus that the main-screen view borrows: "Rotation" and "Grid".
    virtual QList<QAction *> RotationMenuItems() const = 0;
    virtual QList<QAction *> GridMenuItems() const = 0;

    // --- Child windows ------------------------------------------------------------------------------
    // Adds a window of another layer as a child of the frame, once, with its border's flags.
    virtual void AddChildWindow(QWidget *child, Qt::WindowFlags flags) = 0;
    // Shows a child window and brings it to the top.
    virtual void ShowChildWindow(QWidget *child) = 0;

    // --- Robot link ---------------------------------------------------------------------------------
    // Enables the send button of every open image window exactly when a robot controller is connected.
    virtual void UpdateRobotValueButtons() = 0;
    // Shows the robot connection's state in the status bar.
    virtual void DisplayConnectedStbr() = 0;
};

void SetFrameLink(FrameLink *frame);
// The frame, or nullptr while none is loaded.
FrameLink *Frame();
