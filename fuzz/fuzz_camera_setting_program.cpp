// The camera-settings program file "CameraSetting.tkm" as the tool sends it: every line ends with CR LF,
// the lines are those of the file, and the text sent reads as itself.

#include "FuzzSupport.h"

#include "tools/CameraSettingTransfer.h"

#include <QStringDecoder>

namespace {

// The file's text with its line ends as sent: CR LF and a lone CR end a line, a lone LF does not.
QString expected(const QByteArray &bytes) {
    QStringDecoder utf8(QStringConverter::Utf8);
    QString text = utf8.decode(bytes);
    if (utf8.hasError())
        text = QString::fromLatin1(bytes);
    text.replace(QLatin1String("\r\n"), QLatin1String("\r"));
    text.replace(QLatin1Char('\r'), QLatin1String("\r\n"));
    if (!text.isEmpty() && !text.endsWith(QLatin1String("\r\n")))
        text += QLatin1String("\r\n");
    return text;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const QByteArray bytes = fuzz::bytesOf(data, size);
    const QString sent = CameraSettingProgramText(bytes);
    FUZZ_CHECK(sent == expected(bytes), sent);
    FUZZ_CHECK(sent.isEmpty() || sent.endsWith(QLatin1String("\r\n")), sent);
    // Sent text saved as UTF-8 is sent unchanged (a leading byte-order mark is the decoder's to drop).
    if (!sent.startsWith(QChar(0xFEFF)))
        FUZZ_CHECK(CameraSettingProgramText(sent.toUtf8()) == sent, sent);
    return 0;
}
