/*
 * Holds the capture page's rules and the provider calls it makes on an OzarFile. numberOf turns
 * box texts into numbers for the ID checks, and AppendCapture and FindCapture keep captures under
 * running-number keys. PreviewTick and CaptureImage both move the file's ID to another image and
 * build their argument lists with list(). They read the corner search's answer through element().
 * PreviewTick puts the ID back itself, while CaptureImage hands the old ID to the caller in
 * previousId.
 */
#include "robot/CalWizCapture.h"

#include "core/modMain.h"
#include "platform/AutomationError.h"

namespace CalWizCapture {

namespace {

// The text is read with the regional decimal point. An AutomationError from parsing gives none, so
// both checks treat the text as no number; any other exception passes through.
std::optional<double> numberOf(const QString &text) {
    try {
        return parseAutomationNumber(text, RegionalSettings::decimalPoint());
    } catch (const AutomationError &) {
        // Beyond a double: no number a box could mean.
        return std::nullopt;
    }
}

// Element i of a provider's answer, read as the answer's own index i.
Variant element(const Variant &answer, qint32 i) {
    // An answer that is not an array raises TypeMismatch instead of being indexed.
    if (!answer.isArray())
        throw AutomationError(ErrNo::TypeMismatch);
    return answer.array().get({i});
}

Variant list(const QList<Variant> &values) {
    return Variant(VariantArray::fromList(VT_VARIANT, values));
}

} // namespace

bool IsCameraIdText(const QString &text) {
    const std::optional<double> v = numberOf(text);
    // For example "1.5" and "10" pass, while "0.5", "10.5" and text that is no number fail.
    return v && *v >= 1 && *v <= 10;
}

bool IsImageIdText(const QString &text) {
    return numberOf(text).has_value();
}

bool NextAllowed(qsizetype captures, int baseIndex) {
    // A base index below 0 means no base is chosen. Four captures with base 0 still give false.
    return baseIndex >= 0 && captures >= 5;
}

QString AppendCapture(Captures &images, qint32 &count, const Variant &bytes) {
    // The count rises before the key is made, so with count 0 the capture is keyed "1" and count
    // ends at 1.
    ++count;
    const QString key = QString::number(count);
    images.append({key, bytes});
    return key;
}

std::optional<Variant> FindCapture(const Captures &images, const QString &key) {
    // The key is compared as exact text and the first match wins, so "01" does not find "1".
    for (const auto &[k, bytes] : images) {
        if (k == key)
            return bytes;
    }
    return std::nullopt;
}

Variant PreviewTick(OzarFile &file, qint32 slotCount, const QString &width, const QString &height,
                    const QString &flag) {
    // An extended camera takes a new frame only when asked; a provider without these calls still
    // shows what the memory holds.
    if (file.ID() > slotCount) {
        // Both calls run through PassOver, so a failure of either does not stop the tick.
        PassOver([&] { file.Execute(QStringLiteral("ExtExecSoftTrigger")); });
        PassOver([&] { file.Execute(QStringLiteral("ExtRefreshImage")); });
    }
    // The ID is read after the extended calls, so the catch below has the value to set back.
    const qint32 id = file.ID();
    Variant preview;
    try {
        // A box text that does not convert raises inside the try, so the ID is still restored.
        const qint32 w = Variant(width).toI4();
        const qint32 h = Variant(height).toI4();
        const qint32 f = Variant(flag).toI4();
        const Variant r =
            file.Execute(QStringLiteral("FindChessBoardCorners"), list({Variant(w), Variant(h), Variant(f)}));
        file.Execute(QStringLiteral("DrawChessBoardCorners"),
                     list({Variant(qint16(-2)), Variant(w), Variant(h), element(r, 0), element(r, 1)}));
        // Resize works on image -2, the image the corners were just drawn into.
        file.SetID(Variant(qint32(-2)));
        preview = file.Execute(QStringLiteral("Resize"),
                               list({Variant(qint16(0)), Variant(qint16(320)), Variant(qint16(240))}));
    } catch (...) {
        // PassOver keeps a failure of the restore from replacing the error being rethrown.
        PassOver([&] { file.SetID(Variant(id)); });
        throw;
    }
    file.SetID(Variant(id));
    return preview;
}

CaptureCalls CaptureImage(OzarFile &file, const QString &inputId, const QString &width, const QString &height,
                          const QString &flag, std::optional<qint32> &previousId) {
    // previousId is cleared first, so after a failure before the ID is read the caller sees none
    // and sets nothing back.
    previousId.reset();
    CaptureCalls out;
    out.bytes = file.Value();
    previousId = file.ID();
    // Unlike PreviewTick, this passes the width, height and flag on as the box texts themselves.
    file.SetID(Variant(Variant(inputId).toI4()));
    file.SetValue(out.bytes);
    const Variant r = file.Execute(QStringLiteral("FindChessboardCorners"),
                                   list({Variant(width), Variant(height), Variant(flag)}));
    out.drawn = file.Execute(
        QStringLiteral("DrawChessboardCorners"),
        list({Variant(qint16(0)), Variant(width), Variant(height), element(r, 0), element(r, 1)}));
    // The board counts as found when the first answer element reads as a nonzero double.
    out.found = element(r, 0).toR8() != 0;
    return out;
}

} // namespace CalWizCapture
