// The camera "Parameter" value of the image provider's registry key, and the checks of the boxes it
// fills: a value read and written again reads back the same.

#include "FuzzSupport.h"

#include "platform/AutomationError.h"
#include "tools/CameraParameter.h"

namespace {

QString describe(const CameraParameter &p) {
    QString out = QStringLiteral("[%1|%2|%3] saved %4,%5,%6 disabled ")
                      .arg(p.imgMax, p.imgDbMax, p.defaultCamera)
                      .arg(p.savedImgMax)
                      .arg(p.savedImgDbMax)
                      .arg(p.savedDefaultCamera);
    for (const bool off : p.cameraDisable)
        out += off ? QLatin1Char('x') : QLatin1Char('.');
    out += QStringLiteral(" types");
    for (const qint32 type : p.formatType)
        out += QLatin1Char(' ') + QString::number(type);
    return out;
}

QString composed(const CameraParameter &p) {
    return ComposeCameraParameter(p.imgMax, p.imgDbMax, p.defaultCamera, p.cameraDisable, p.formatType);
}

// A check's answer is a plain whole number in its range, and the check takes its own answer unchanged.
template<typename Check>
void checkBox(Check check, const QString &text, qint32 low, qint32 high) {
    const std::optional<QString> answer = check(text);
    if (!answer)
        return;
    bool ok = false;
    const qint32 n = answer->toInt(&ok);
    FUZZ_CHECK(ok && n >= low && n <= high && QString::number(n) == *answer, *answer);
    FUZZ_CHECK(check(*answer) == answer, *answer);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const QString value = fuzz::textOf(data, size);
    CameraParameter first;
    try {
        ParseCameraParameter(value, first);
    } catch (const AutomationError &e) {
        FUZZ_CHECK(e.number() == ErrNo::Overflow || e.number() == ErrNo::TypeMismatch, e.description());
        return 0;
    }
    // Written as the tool writes it and read into fresh fields, the value gives the same texts, flags and
    // types; a second trip changes nothing more.
    CameraParameter second;
    try {
        ParseCameraParameter(composed(first), second);
    } catch (const AutomationError &e) {
        fuzz::fail("a composed value reads back", composed(first) + QStringLiteral(": ") + e.description());
    }
    CameraParameter third;
    ParseCameraParameter(composed(second), third);
    FUZZ_CHECK(describe(second) == describe(third),
               describe(second) + QStringLiteral(" / ") + describe(third));
    FUZZ_CHECK(first.imgMax == second.imgMax && first.imgDbMax == second.imgDbMax &&
                   first.defaultCamera == second.defaultCamera &&
                   first.cameraDisable == second.cameraDisable && first.formatType == second.formatType,
               describe(first) + QStringLiteral(" / ") + describe(second));

    checkBox(CheckDefaultCameraText, value, 1, kCameraCount);
    checkBox(CheckMemoryMaxText, value, -32768, 32767);
    return 0;
}
