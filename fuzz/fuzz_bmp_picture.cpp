// BMP bytes -> picture: the reader the image memories and the picture path use, the stand-in's
// decoding and writing, and the two readers of the picture size in a BMP header.

#include "FuzzSupport.h"

#include "imagewin/PictureRefresh.h"
#include "platform/AutomationError.h"
#include "platform/BmpPicture.h"
#include "platform/ozar/sim/ImageCommands.h"
#include "tools/ScreenRender.h"

#include <QImage>
#include <QtEndian>

namespace {

// Beyond this the stand-in's decoding and round trip are skipped: a few bytes of run-length code make a
// picture of millions of pixels, and the same work on more pixels finds nothing new.
constexpr qint64 kStandInPixels = qint64(1) << 16;

// Reads every byte of a picture that shares the input's bytes, so that AddressSanitizer checks it whole.
unsigned touch(const QImage &image, const QByteArray &bytes) {
    unsigned sum = 0;
    const uchar *bits = image.constBits();
    if (image.sizeInBytes() > bytes.size())
        return sum; // pixels of its own, which no read goes past
    for (qsizetype i = 0; i < image.sizeInBytes(); ++i)
        sum += bits[i];
    return sum;
}

bool samePixels(const QImage &a, const QImage &b) {
    if (a.size() != b.size())
        return false;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            if (a.pixel(x, y) != b.pixel(x, y))
                return false;
        }
    }
    return true;
}

QString sizeText(const QImage &image) {
    return QStringLiteral("%1 x %2, format %3").arg(image.width()).arg(image.height()).arg(image.format());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const QByteArray bytes = fuzz::bytesOf(data, size);

    QString reason;
    const QImage picture = LoadPictureFromMemory(bytes, &reason);
    FUZZ_CHECK(picture.isNull() != reason.isEmpty(), reason);
    volatile unsigned sink = touch(picture, bytes);
    (void)sink;

    BmpHeaderInfo header;
    const bool hasHeader = ReadBmpHeader(bytes, &header);
    FUZZ_CHECK(picture.isNull() || bytes.startsWith("BM"), sizeText(picture));

    // The picture path sizes its frame from the header: a picture it shows has that size.
    try {
        const QSize shown = bmpPictureSize(Variant::fromBytes(bytes));
        FUZZ_CHECK(hasHeader && shown.width() > 0 && shown.height() > 0, QString());
    } catch (const AutomationError &e) {
        FUZZ_CHECK(e.number() == ErrNo::SubscriptOutOfRange || e.number() == ErrNo::InvalidPropertyValue,
                   e.description());
    }
    try {
        ScreenRender::ReadBmpSize(Variant::fromBytes(bytes));
    } catch (const AutomationError &e) {
        FUZZ_CHECK(e.number() == ErrNo::SubscriptOutOfRange || e.number() == ErrNo::Overflow,
                   e.description());
    }
    if (!picture.isNull() && hasHeader && quint32(qFromLittleEndian<quint32>(bytes.constData() + 14)) >= 40) {
        const qint64 height = header.height < 0 ? -qint64(header.height) : qint64(header.height);
        FUZZ_CHECK(picture.width() == header.width && picture.height() == height, sizeText(picture));
    }

    // The stand-in keeps what it decodes and hands it back as BMP bytes of its own: those read back as
    // the same pixels. (Grey pixels under a palette with colours may come back as a grey picture.)
    if (picture.isNull() || qint64(picture.width()) * picture.height() > kStandInPixels)
        return 0;
    const QImage decoded = ozarsim::decodeBmp(bytes);
    FUZZ_CHECK(!decoded.isNull(), QString());
    const QByteArray written = ozarsim::encodeBmp(decoded);
    QString again;
    const QImage reread = LoadPictureFromMemory(written, &again);
    FUZZ_CHECK(!reread.isNull(), again);
    FUZZ_CHECK(samePixels(decoded, reread), sizeText(decoded) + QStringLiteral(" / ") + sizeText(reread));
    FUZZ_CHECK(samePixels(ozarsim::decodeBmp(written), decoded), sizeText(decoded));
    return 0;
}
