// Numbers and dates typed as text: the automation conversions of a text to every scalar type, the
// lenient leading-number reading of the grid editors, and the camera tool's frame rate.

#include "FuzzSupport.h"

#include "core/modLocale.h"
#include "platform/AutomationError.h"
#include "platform/Variant.h"
#include "tools/CameraSettingTransfer.h"

#include <cmath>

namespace {

constexpr int kTargets[] = {VT_EMPTY, VT_I2,    VT_I4,   VT_R4, VT_R8,  VT_CY,  VT_DATE,
                            VT_BSTR,  VT_ERROR, VT_BOOL, VT_I1, VT_UI1, VT_UI2, VT_UI4};

bool conversionError(qint32 number) {
    return number == ErrNo::Overflow || number == ErrNo::TypeMismatch;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const QString text = fuzz::textOf(data, size);
    const Variant value(text);

    std::optional<double> number;
    try {
        number = parseAutomationNumber(text, QLatin1Char('.'));
    } catch (const AutomationError &e) {
        FUZZ_CHECK(e.number() == ErrNo::Overflow, e.description());
    }
    for (const int vt : kTargets) {
        try {
            const Variant converted = value.convert(vt);
            FUZZ_CHECK(converted.vt() == vt, QString::number(converted.vt()));
        } catch (const AutomationError &e) {
            FUZZ_CHECK(conversionError(e.number()), e.description());
        }
    }
    // The strict reading and the conversion to a real agree.
    if (number) {
        try {
            const double d = value.toR8();
            FUZZ_CHECK(d == *number || (std::isnan(d) && std::isnan(*number)), QString::number(d));
        } catch (const AutomationError &e) {
            fuzz::fail("a number text converts to a real", e.description());
        }
    }
    try {
        const double d = StrToDbl(value);
        FUZZ_CHECK(!std::isnan(d), QString::number(d));
    } catch (const AutomationError &e) {
        FUZZ_CHECK(e.number() == ErrNo::Overflow, e.description());
    }
    try {
        CameraFrameRateValue(text);
    } catch (const AutomationError &e) {
        FUZZ_CHECK(conversionError(e.number()), e.description());
    }
    if (const std::optional<double> date = parseAutomationDate(text))
        FUZZ_CHECK(std::isfinite(*date), QString::number(*date));
    return 0;
}
