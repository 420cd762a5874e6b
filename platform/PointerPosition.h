#pragma once

// Where a mouse event happened in a widget, as exactly as the window system knows it. Qt's X11 platform
// hands widgets positions rounded to whole logical pixels, so on a screen scaled by 2 the pointer over the
// second device pixel of a logical pixel arrives as the next logical pixel. The X server's own event holds
// the device pixel: it is kept as the event passes through Qt and read back for the widget's event.

#include <QPointF>

class QMouseEvent;
class QWidget;

// Starts keeping the X server's pointer events, once the application object exists. Off X (offscreen,
// Wayland) it does nothing, and positions stay Qt's.
void WatchPointerEvents();

// The event's position in `receiver`, the widget it was delivered to: from the X server's event when it is
// the one Qt made this event of, else the event's own position.
QPointF PointerPosition(const QWidget *receiver, const QMouseEvent *event);
