/*
 * Turns the image provider's camera answers into the values the property rows show, and holds each
 * family's labels and command names. Every reader goes through cameraAnswerElement, so an answer
 * that is no array raises a type mismatch before any field is filled. The two static family tables
 * are the only shared state.
 */
#include "tools/CameraPropertyRows.h"

#include "platform/AutomationError.h"

const CameraFamilyInfo &cameraFamilyInfo(CameraFamily family) {
    // Built once on first call and returned by reference: Control has seven labels and ProcAmp
    // ten, so count() is 7 or 10.
    static const CameraFamilyInfo control{QStringLiteral("Camera Control"),
                                          {QStringLiteral("Pan : "), QStringLiteral("Tilt : "),
                                           QStringLiteral("Roll : "), QStringLiteral("Zoom : "),
                                           QStringLiteral("Exposure : "), QStringLiteral("Iris : "),
                                           QStringLiteral("Focus : ")},
                                          QStringLiteral("GetRangeCameraCtrl"),
                                          QStringLiteral("GetCameraCtrl"),
                                          QStringLiteral("SetCameraCtrl")};
    static const CameraFamilyInfo procAmp{
        QStringLiteral("VideoProcAmp"),
        {QStringLiteral("Brightness : "), QStringLiteral("Contrast : "), QStringLiteral("Hue : "),
         QStringLiteral("Saturation : "), QStringLiteral("Sharpness : "), QStringLiteral("Gamma : "),
         QStringLiteral("Color Enable : "), QStringLiteral("WhiteBalance : "), QStringLiteral("BackLight : "),
         QStringLiteral("Gain : ")},
        QStringLiteral("GetRangeVideoProcAmp"),
        QStringLiteral("GetVideoProcAmp"),
        QStringLiteral("SetVideoProcAmp")};
    return family == CameraFamily::Control ? control : procAmp;
}

qint32 AutoFlag(int boxValue) {
    return boxValue != 0 ? 1 : 2;
}

Variant cameraAnswerElement(const Variant &answer, qint32 index) {
    // Only the array test is made here; dimensions and bounds are left to the array's get.
    if (!answer.isArray())
        throw AutomationError(ErrNo::TypeMismatch);
    return answer.array().get({index});
}

qint32 cameraAnswerNumber(const Variant &answer, qint32 index) {
    return cameraAnswerElement(answer, index).toI4();
}

CameraRange readCameraRange(const Variant &answer) {
    CameraRange range;
    range.min = cameraAnswerNumber(answer, 0);
    range.max = cameraAnswerNumber(answer, 1);
    // Equal bounds, such as 0 and 0, mark an unsupported property: step and capability stay 0, and
    // a two-element answer is enough.
    if (range.min == range.max)
        return range;
    range.supported = true;
    // Element 3 is skipped, so a supported answer needs five elements.
    range.step = cameraAnswerNumber(answer, 2);
    range.capability = cameraAnswerNumber(answer, 4);
    return range;
}

CameraValue readCameraValue(const Variant &answer) {
    CameraValue value;
    value.value = cameraAnswerElement(answer, 0);
    value.value.toI4(); // a value the slider cannot take is a wrong answer
    value.flag = cameraAnswerNumber(answer, 1);
    return value;
}

bool autoBoxTicked(CameraFamily family, qint32 flag) {
    return family == CameraFamily::Control ? flag != 2 : flag == 1;
}

namespace {
// A value joined into a text: Null joins as nothing, other values by their text.
QString joinedText(const Variant &value) {
    return value.isNull() ? QString() : value.toBstr();
}
} // namespace

QString cameraFormatLine(const Variant &entry) {
    // Each element is fetched separately, so an entry with fewer than three raises; elements 640,
    // 480 and Null give "640 : (480, )".
    return joinedText(cameraAnswerElement(entry, 0)) + QStringLiteral(" : (") +
           joinedText(cameraAnswerElement(entry, 1)) + QStringLiteral(", ") +
           joinedText(cameraAnswerElement(entry, 2)) + QLatin1Char(')');
}

QStringList cameraFormatLines(const Variant &answer) {
    if (!answer.isArray())
        throw AutomationError(ErrNo::TypeMismatch);
    const VariantArray &list = answer.array();
    if (list.dims() != 1)
        throw AutomationError(ErrNo::SubscriptOutOfRange);
    QStringList lines;
    // Runs from 0 through uBound inclusive, one line per element in order.
    for (qint32 i = 0; i <= list.uBound(); ++i)
        lines.append(cameraFormatLine(list.get({i})));
    return lines;
}

qint16 cameraFormatPosition(const Variant &answer, int lineCount) {
    // The 16-bit conversion comes first, so a number beyond 16 bits raises its own error; with
    // three lines, 0 to 2 pass and 3 raises.
    const qint16 position = answer.toI2();
    if (position < 0 || position >= lineCount)
        throw AutomationError(ErrNo::InvalidPropertyValue);
    return position;
}
