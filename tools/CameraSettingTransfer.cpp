/*
 * Loads the camera setting program file's text with every line ended by CRLF, and builds from a
 * dialog snapshot the parameter packets that assign that program's static variables.
 * ReadCameraSettingProgram reads the file and passes its bytes to CameraSettingProgramText.
 * CameraSettingParameters checks the frame rate first, then emits one five-element packet per
 * assignment in a fixed order.
 */
#include "tools/CameraSettingTransfer.h"

#include "platform/AppPaths.h"
#include "platform/AutomationError.h"
#include "platform/WholeFile.h"
#include "tools/CameraPropertyRows.h"

#include <QStringDecoder>

QString CameraSettingProgramText(const QByteArray &bytes) {
    // Strict UTF-8 first; on any invalid sequence the whole file is reread as Latin-1.
    QStringDecoder utf8(QStringConverter::Utf8);
    QString text = utf8.decode(bytes);
    if (utf8.hasError())
        text = QString::fromLatin1(bytes);

    QString out;
    out.reserve(text.size() + text.size() / 16 + 2);
    qsizetype start = 0;
    // Each CR, alone or before an LF, becomes CRLF, while a lone LF is copied unchanged;
    // "a\rb\r\nc" becomes "a\r\nb\r\nc\r\n".
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] != QLatin1Char('\r'))
            continue;
        out += QStringView(text).mid(start, i - start);
        out += QLatin1String("\r\n");
        if (i + 1 < text.size() && text[i + 1] == QLatin1Char('\n'))
            ++i;
        start = i + 1;
    }
    // A final line without a CR still gets CRLF; an empty text, or one that ends in CR, gains
    // nothing here.
    if (start < text.size()) {
        out += QStringView(text).mid(start);
        out += QLatin1String("\r\n");
    }
    return out;
}

QString ReadCameraSettingProgram() {
    const WholeFile::ReadResult file = WholeFile::read(AppFile(QString::fromLatin1(kCameraSettingProgram)));
    if (file.status == WholeFile::ReadStatus::Missing)
        throw AutomationError(ErrNo::FileNotFound);
    if (file.status != WholeFile::ReadStatus::Read)
        throw AutomationError(ErrNo::PathFileAccess);
    return CameraSettingProgramText(file.bytes);
}

qint32 CameraFrameRateValue(const QString &text) {
    const QString trimmed = text.trimmed();
    // Only decimal notation: the "&H" and "&O" forms of the general number reading are refused.
    const std::optional<double> number = trimmed.startsWith(QLatin1Char('&'))
                                             ? std::nullopt
                                             : parseAutomationNumber(trimmed, QLatin1Char('.'));
    // The decimal point is '.' whatever the regional setting, unlike the memory-maximum check.
    if (!number)
        throw AutomationError(ErrNo::TypeMismatch);
    // Halves round to even: "29.5" and "30.5" both give 30.
    return RoundToLong(*number);
}

namespace {

Variant variantArray(const QList<Variant> &values) {
    return Variant(VariantArray::fromList(VT_VARIANT, values));
}

Variant putStatic(const QString &variable, const Variant &index, const Variant &value) {
    // The five elements are the name "CameraSetting", an empty text, the variable, its index array
    // (Empty for a scalar), and a pair of the value and a 16-bit 3.
    return variantArray({Variant(QStringLiteral("CameraSetting")), Variant(QString()), Variant(variable),
                         index, variantArray({value, Variant(qint16(3))})});
}

Variant indexOf(const Variant &index) {
    return variantArray({index});
}

} // namespace

QList<Variant> CameraSettingParameters(const CameraSettingSnapshot &s) {
    // Checked before anything is built, so a bad text sends nothing at all.
    const qint32 frameRate = CameraFrameRateValue(s.frameRateText);
    // The camera index is 16-bit; the property indices below are 32-bit.
    const Variant cameraIndex = indexOf(Variant(qint16(s.cameraPosition)));

    QList<Variant> out;
    // 37 = 3 + 7 + 7 + 10 + 10 for full families, but the loops follow the snapshot's sizes.
    out.reserve(37);
    // The camera id is one-based: position 0 is sent as 1.
    out.append(putStatic(QStringLiteral("lCameraID"), Variant(), Variant(qint32(s.cameraPosition + 1))));
    out.append(putStatic(QStringLiteral("CAMFMT_PRMS"), cameraIndex, Variant(qint16(s.formatPosition))));
    out.append(putStatic(QStringLiteral("CAMFPS_PRMS"), cameraIndex, Variant(frameRate)));
    for (qint32 p = 0; p < qint32(s.controlValues.size()); ++p)
        out.append(
            putStatic(QStringLiteral("CAMCTRL_PRMS"), indexOf(Variant(p)), Variant(s.controlValues[p])));
    for (qint32 p = 0; p < qint32(s.controlAuto.size()); ++p)
        out.append(putStatic(QStringLiteral("CAMCTRL_FLGS"), indexOf(Variant(p)),
                             Variant(AutoFlag(s.controlAuto[p]))));
    for (qint32 p = 0; p < qint32(s.procAmpValues.size()); ++p)
        out.append(
            putStatic(QStringLiteral("VIDEOPROCAMP_PRMS"), indexOf(Variant(p)), Variant(s.procAmpValues[p])));
    for (qint32 p = 0; p < qint32(s.procAmpAuto.size()); ++p)
        out.append(putStatic(QStringLiteral("VIDEOPROCAMP_FLGS"), indexOf(Variant(p)),
                             Variant(AutoFlag(s.procAmpAuto[p]))));
    return out;
}
