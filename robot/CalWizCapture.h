#pragma once

// The chessboard capture of the calibration wizard without its widgets: the checks of the two ID
// boxes, the list of captures with their running numbers, the rule that enables Next, and the provider
// calls of one preview tick and of one capture, each on the wizard's image file.

#include "platform/Variant.h"
#include "platform/ozar/Ozar.h"

#include <QList>
#include <QString>

#include <optional>
#include <utility>

namespace CalWizCapture {

// The captured images in capture order, each under its running number as text.
using Captures = QList<std::pair<QString, Variant>>;

// Camera ID: numeric, from 1 to 10 inclusive (fractions pass).
bool IsCameraIdText(const QString &text);
// Image ID: numeric, any value.
bool IsImageIdText(const QString &text);

// Next on the capture page: a chosen base image and at least five captures.
bool NextAllowed(qsizetype captures, int baseIndex);

// Gives the bytes the next running number (count + 1) and appends them; returns the number's text.
QString AppendCapture(Captures &images, qint32 &count, const Variant &bytes);
// The capture kept under a running number's text, or none.
std::optional<Variant> FindCapture(const Captures &images, const QString &key);

// The calls of one preview tick on the file: for an image above the slot count the extended camera's
// trigger and refresh (their failures ignored), the corner search on the box texts as 32-bit integers,
// the corners drawn into -2 and -2 reduced to 320 x 240. Returns those BMP bytes. A failure raises,
// after setting the file's ID back when it had been read.
Variant PreviewTick(OzarFile &file, qint32 slotCount, const QString &width, const QString &height,
                    const QString &flag);

// What a capture's calls give: the image as read before the drawing, whether the board was found,
// and the image with the corners drawn.
struct CaptureCalls {
    Variant bytes;
    bool found = false;
    Variant drawn;
};

// The calls of one capture: reads the file's image and ID (the ID into previousId, as soon as it is
// read), copies the image to the Input ID, searches and draws the corners there with the box texts as
// they are. The file stays at the Input ID; the caller sets it back. A failure raises.
CaptureCalls CaptureImage(OzarFile &file, const QString &inputId, const QString &width, const QString &height,
                          const QString &flag, std::optional<qint32> &previousId);

} // namespace CalWizCapture
