// The scenario file that presets the simulated engine: a world takes it whole or refuses it with the
// scenario error that names the file.

#include "FuzzSupport.h"

#include "platform/AutomationError.h"
#include "platform/ozar/sim/ImageCommands.h"
#include "platform/ozar/sim/SimWorld.h"

#include <QFile>
#include <QImage>

namespace {

constexpr qint32 kBadScenario = qint32(0x80070057u);

// The picture a scenario's "file" entries may name, beside the scenario.
void writePicture() {
    static bool written = false;
    if (written)
        return;
    QImage image(5, 3, QImage::Format_Grayscale8);
    image.fill(90);
    fuzz::writeFile(fuzz::scratchPath(QStringLiteral("part.bmp")), ozarsim::encodeBmp(image));
    written = true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    writePicture();
    const QString path = fuzz::scratchPath(QStringLiteral("scenario.json"));
    fuzz::writeFile(path, fuzz::bytesOf(data, size));
    ozarsim::SimWorld world;
    try {
        world.loadScenario(path);
    } catch (const AutomationError &e) {
        FUZZ_CHECK(e.number() == kBadScenario, e.description());
        FUZZ_CHECK(e.description().startsWith(QStringLiteral("Scenario file \"%1\"").arg(path)),
                   e.description());
    }
    return 0;
}
