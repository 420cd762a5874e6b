#include "tools/CameraParameter.h"

#include "core/modLocale.h"
#include "platform/Variant.h"

#include <QStringList>

#include <limits>

namespace {

// The automation conversion: a number text rounds halves to even; anything else raises.
qint32 toLong(const QString &text) {
    return Variant(text).toI4();
}

bool fitsInt16(double rounded) {
    return rounded >= std::numeric_limits<qint16>::min() && rounded <= std::numeric_limits<qint16>::max();
}

// A whole number rounded halves to even, or nothing when it lies outside 16 bits or is no number.
std::optional<qint32> roundedInt16(double value) {
    try {
        const qint32 n = RoundToLong(value);
        if (fitsInt16(n))
            return n;
    } catch (...) {
    }
    return std::nullopt;
}

} // namespace

void ParseCameraParameter(const QString &value, CameraParameter &into) {
    for (const QString &entry : value.split(QLatin1Char(','))) {
        const QStringList parts = entry.split(QLatin1Char('='));
        if (parts.size() < 2)
            continue;
        const QString &key = parts[0];
        const QString &text = parts[1];
        if (key == QLatin1String("ImgMax")) {
            into.imgMax = text;
            into.savedImgMax = toLong(text);
        } else if (key == QLatin1String("ImgDBMax")) {
            into.imgDbMax = text;
            into.savedImgDbMax = toLong(text);
        } else if (key == QLatin1String("DefaultCamera")) {
            into.defaultCamera = text;
            into.savedDefaultCamera = toLong(text);
        } else if (key == QLatin1String("CameraDisable")) {
            // Bit i of the two's-complement form disables camera i + 1.
            const quint32 bits = quint32(toLong(text));
            for (int i = 0; i < kCameraCount; ++i) {
                if (bits & (1u << i))
                    into.cameraDisable[size_t(i)] = true;
            }
        } else if (key == QLatin1String("FormatType")) {
            // At most ten parts: the tenth keeps any further ":" and then is no number.
            QStringList types = text.split(QLatin1Char(':'));
            while (types.size() > kCameraCount)
                types[kCameraCount - 1] += QLatin1Char(':') + types.takeAt(kCameraCount);
            for (int j = 0; j < types.size(); ++j)
                into.formatType[size_t(j)] = toLong(types[j]);
        }
    }
}

QString ComposeCameraParameter(const QString &imgMax, const QString &imgDbMax, const QString &defaultCamera,
                               const std::array<bool, kCameraCount> &cameraDisable,
                               const std::array<qint32, kCameraCount> &formatType) {
    qint32 disable = 0;
    for (int i = kCameraCount - 1; i >= 0; --i)
        disable = disable * 2 + (cameraDisable[size_t(i)] ? 1 : 0);
    QStringList types;
    for (qint32 type : formatType)
        types.append(QString::number(type));
    return QStringLiteral("ImgMax=") + imgMax + QStringLiteral(",ImgDBMax=") + imgDbMax +
           QStringLiteral(",DefaultCamera=") + defaultCamera + QStringLiteral(",CameraDisable=") +
           QString::number(disable) + QStringLiteral(",FormatType=") + types.join(QLatin1Char(':'));
}

std::optional<QString> CheckDefaultCameraText(const QString &text) {
    try {
        const std::optional<qint32> n = roundedInt16(StrToDbl(Variant(text)));
        if (n && *n >= 1 && *n <= kCameraCount)
            return QString::number(*n);
    } catch (...) {
        // A text whose leading number overflows counts as invalid.
    }
    return std::nullopt;
}

std::optional<QString> CheckMemoryMaxText(const QString &text) {
    try {
        const std::optional<double> number = parseAutomationNumber(text, RegionalSettings::decimalPoint());
        if (!number)
            return std::nullopt;
        if (const std::optional<qint32> n = roundedInt16(*number))
            return QString::number(*n);
    } catch (...) {
        // A number beyond a double counts as invalid.
    }
    return std::nullopt;
}
