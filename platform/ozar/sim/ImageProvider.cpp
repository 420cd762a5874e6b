/*
 * Runs the simulated image provider's state and commands. Image memories and camera states are
 * made lazily, on first use of their ID. Provider variables are answered by name. A command runs
 * its table row's handler unless a fixed answer was set for it, and the result is then recorded on
 * the calling file's memory. Messages wait in a queue or in rate streams. postMessage and
 * addStream start a 2 ms timer, whose ticks call deliverMessages until nothing is pending.
 */
#include "platform/ozar/sim/ImageProvider.h"

#include "platform/AutomationError.h"
#include "platform/ozar/sim/ImageCommands.h"
#include "platform/ozar/sim/SimWorld.h"

#include <QElapsedTimer>

#include <cmath>

namespace ozarsim {

namespace {

// A message whose serial, time, number and value are fixed when it is made; the same object goes
// to every handler.
class SimMessage final : public OzarMessage {
public:
    SimMessage(qint32 serial, Variant dateTime, qint32 number, Variant value)
        : m_serial(serial), m_dateTime(std::move(dateTime)), m_number(number), m_value(std::move(value)) {}
    QString typeName() const override { return QStringLiteral("OzarMessage"); }
    qint32 Serial() const override { return m_serial; }
    Variant DateTime() const override { return m_dateTime; }
    qint32 Number() const override { return m_number; }
    Variant Value() const override { return m_value; }

private:
    qint32 m_serial;
    Variant m_dateTime;
    qint32 m_number;
    Variant m_value;
};

// Compares against a Latin-1 literal without regard to case; each variable name is matched this
// way.
bool sameName(const QString &a, const char *b) {
    return a.compare(QLatin1String(b), Qt::CaseInsensitive) == 0;
}

// One clock for the whole process, started on first use, so every stream's start and elapsed time
// are read from it.
QElapsedTimer &monotonic() {
    static QElapsedTimer timer;
    if (!timer.isValid())
        timer.start();
    return timer;
}

// The value starts at the default. The flag is auto (1) only when caps is exactly 1, so a property
// allowing both (3) starts manual.
CameraProperty prop(qint32 min, qint32 max, qint32 step, qint32 def, qint32 caps = 2) {
    CameraProperty p;
    p.min = min;
    p.max = max;
    p.step = step;
    p.def = def;
    p.caps = caps;
    p.value = def;
    p.flag = caps == 1 ? 1 : 2;
    return p;
}

} // namespace

// By default the extended camera count is {0, 2}, giving two extended camera images. Every channel
// of every look-up table starts as the identity, i to i.
ImageProvider::ImageProvider(SimWorld &world, QObject *parent) : QObject(parent), m_world(world) {
    m_extCamCount = Variant(VariantArray::fromList(VT_I4, {Variant(qint32(0)), Variant(qint32(2))}));
    m_version = QStringLiteral("3.2.0 (simulated)");
    for (Lut &table : m_luts) {
        for (auto &channel : table) {
            for (int i = 0; i < 256; ++i)
                channel[i] = quint8(i);
        }
    }
}

ImageProvider::~ImageProvider() = default;

void ImageProvider::setImgMax(qint32 v) {
    m_imgMax = v;
}
void ImageProvider::setImgDbMax(qint32 v) {
    m_imgDbMax = v;
}

// Turning events off drops the queued single messages but leaves the streams in place; turning
// them on starts the timer only if something is pending.
void ImageProvider::setEventEnabled(bool on) {
    m_eventEnabled = on;
    if (on)
        ensureTimer();
    else
        m_queue.clear(); // a controller with its events off sends nothing
}

bool ImageProvider::hasVariable(const QString &name) const {
    // These four always exist; the extended camera count and the version exist only while they are
    // set.
    if (sameName(name, "@Img_Max") || sameName(name, "@ImgDB_Max") || sameName(name, "@Cam_Count") ||
        sameName(name, "@EVENT_ENABLED"))
        return true;
    if (sameName(name, "@Ext_Cam_Count"))
        return m_extCamCount.has_value();
    if (sameName(name, "@Version"))
        return m_version.has_value();
    return false;
}

// Falls through to a refusal, named after the variable, for an unknown name or for an optional
// variable that is not set.
Variant ImageProvider::variableValue(const QString &name) const {
    if (sameName(name, "@Img_Max"))
        return Variant(m_imgMax);
    if (sameName(name, "@ImgDB_Max"))
        return Variant(m_imgDbMax);
    if (sameName(name, "@Cam_Count"))
        return Variant(m_camCount);
    if (sameName(name, "@EVENT_ENABLED"))
        return Variant(m_eventEnabled);
    if (sameName(name, "@Ext_Cam_Count") && m_extCamCount)
        return *m_extCamCount;
    if (sameName(name, "@Version") && m_version)
        return Variant(*m_version);
    refuse(name, QStringLiteral("the image provider has no such variable"));
}

void ImageProvider::setVariableValue(const QString &name, const Variant &value) {
    // Only @EVENT_ENABLED can be written, and its value is read as a boolean.
    if (!sameName(name, "@EVENT_ENABLED"))
        refuse(name, QStringLiteral("the variable is read-only"));
    setEventEnabled(value.toBool());
}

// --- Memories ---------------------------------------------------------------------------------------

qint64 ImageProvider::extCameraImages() const {
    // An absent or non-array count gives no extended images.
    if (!m_extCamCount || !m_extCamCount->isArray())
        return 0;
    // Summed wide: even 2^31 counts of up to 2^31 images each stay below the 64-bit top.
    qint64 total = 0;
    const VariantArray &counts = m_extCamCount->array();
    for (qsizetype i = 0; i < counts.size(); ++i) {
        try {
            // Negative counts add nothing, and elements that fail to convert are skipped; with {0,
            // 2} the total is 2.
            total += qMax(qint32(0), counts.at(i).toI4());
        } catch (const AutomationError &) {
        }
    }
    return total;
}

bool ImageProvider::isValidMemoryId(qint32 id) const {
    // Compared wide, so @Img_Max plus the extended images cannot overflow. With @Img_Max 200 and 2
    // extended images, valid IDs are -2, -1 and 1..202.
    return id == -1 || id == -2 || (id >= 1 && id <= qint64(m_imgMax) + extCameraImages());
}

bool ImageProvider::isCameraId(qint32 id) const {
    // IDs 1..10 count only while they lie within @Img_Max. With 200 and 2 extended images, the
    // cameras are 1..10, 201 and 202; with @Img_Max 5, they are 1..5, 6 and 7.
    return (id >= 1 && id <= 10 && id <= m_imgMax) ||
           (id > m_imgMax && id <= qint64(m_imgMax) + extCameraImages());
}

ImageMemory &ImageProvider::memory(qint32 id) {
    // Forwards to the const overload, which makes the memory when it is missing; the map is
    // mutable, so the const_cast only restores write access.
    return const_cast<ImageMemory &>(static_cast<const ImageProvider *>(this)->memory(id));
}

void ImageProvider::requireMemoryId(qint32 id) const {
    if (!isValidMemoryId(id))
        throw AutomationError(ErrNo::SubscriptOutOfRange,
                              QStringLiteral("ID %1 names no image memory").arg(id));
}

// Validates first, so an invalid ID raises before anything is inserted.
const ImageMemory &ImageProvider::memory(qint32 id) const {
    requireMemoryId(id);
    auto it = m_memories.find(id);
    if (it == m_memories.end()) {
        ImageMemory fresh;
        // Every memory has a stamp above 0, so a reader's first look always loads it.
        fresh.stamp = const_cast<ImageProvider *>(this)->nextStamp();
        // Camera memories start with the test pattern, in colour for even IDs (2) and grey for odd
        // ones (1).
        if (isCameraId(id))
            fresh.image = makeTestPattern(id, id % 2 == 0);
        fresh.help = defaultHelp(id);
        it = m_memories.insert(id, fresh);
    }
    return *it;
}

// Extended images are numbered from 1 after @Img_Max: ID 201 with @Img_Max 200 is "Extended camera
// image 1". Other IDs have no default text.
QString ImageProvider::defaultHelp(qint32 id) const {
    if (isCameraId(id))
        return id <= 10 ? QStringLiteral("Camera %1").arg(id)
                        : QStringLiteral("Extended camera image %1").arg(qint64(id) - m_imgMax);
    if (id == -1)
        return QStringLiteral("Main screen");
    if (id == -2)
        return QStringLiteral("Overlay work");
    return QString();
}

// Reads the stored help text if the memory exists, else the default, without making a memory.
QString ImageProvider::helpOf(qint32 id) const {
    requireMemoryId(id);
    const auto it = m_memories.constFind(id);
    return it == m_memories.cend() ? defaultHelp(id) : it->help;
}

// Grayscale8 and RGB888 are kept as they are. Other formats become grey when every pixel is grey,
// else RGB, so memories hold only the two formats.
void ImageProvider::setImage(qint32 id, const QImage &image) {
    ImageMemory &m = memory(id);
    if (image.isNull())
        m.image = QImage();
    else if (image.format() == QImage::Format_Grayscale8 || image.format() == QImage::Format_RGB888)
        m.image = image;
    else if (image.allGray())
        m.image = toGray(image);
    else
        m.image = toRgb(image);
    // Dropping the cached BMP and the raw flag makes bmpOf encode the new pixels.
    m.bmp.clear();
    m.rawBmp = false;
    m.stamp = nextStamp();
}

// The bytes are kept even when they hold no picture; the pixels then stay as they were.
void ImageProvider::setRawBmp(qint32 id, const QByteArray &bytes) {
    ImageMemory &m = memory(id);
    const QImage picture = decodeBmp(bytes);
    if (!picture.isNull())
        m.image = picture;
    m.bmp = bytes;
    m.rawBmp = true;
    m.stamp = nextStamp();
}

// Raw bytes are answered as given, even empty. Otherwise the encoding is made once and cached
// until setImage clears it.
QByteArray ImageProvider::bmpOf(qint32 id) const {
    const ImageMemory &m = memory(id);
    if (m.rawBmp)
        return m.bmp;
    if (m.image.isNull())
        return QByteArray();
    if (m.bmp.isEmpty())
        m.bmp = encodeBmp(m.image);
    return m.bmp;
}

// Stamps come from the world, so they grow across everything that shares it.
double ImageProvider::nextStamp() {
    return m_world.nextStamp();
}

// --- Commands ---------------------------------------------------------------------------------------

Variant ImageProvider::execute(qint32 memoryId, const QString &command, const Variant &parameter) {
    // An unknown name raises "not supported" before any memory is touched.
    const CommandRow *row = FindImageCommand(command);
    if (!row)
        throw AutomationError(ErrNo::PropertyOrMethodNotSupported,
                              QStringLiteral("The image provider has no command \"%1\"").arg(command));
    Variant result;
    // Fixed answers are keyed by the table's spelling in lower case, so any case of the name finds
    // one; a fixed answer skips the handler entirely.
    const auto canned = m_canned.constFind(row->name.toLower());
    if (canned != m_canned.constEnd()) {
        result = *canned;
    } else {
        CommandContext context{*this, memoryId, row->name};
        result = row->handler(context, parameter);
    }
    // Only recording rows called from a file are recorded; a controller's command (0) never is.
    // The stamp is taken after the handler runs.
    if (row->recordsResult && memoryId != 0)
        memory(memoryId).last = LastResultRecord{row->name, nextStamp(), parameter, result};
    return result;
}

void ImageProvider::setCannedResult(const QString &command, const Variant &result) {
    // A name outside the table is stored in lower case as given, so command objects can have fixed
    // answers too.
    const CommandRow *row = FindImageCommand(command);
    m_canned.insert((row ? row->name : command).toLower(), result);
}

void ImageProvider::clearCannedResult(const QString &command) {
    const CommandRow *row = FindImageCommand(command);
    m_canned.remove((row ? row->name : command).toLower());
}

std::optional<Variant> ImageProvider::cannedResult(const QString &command) const {
    const CommandRow *row = FindImageCommand(command);
    const auto it = m_canned.constFind((row ? row->name : command).toLower());
    if (it == m_canned.constEnd())
        return std::nullopt;
    return *it;
}

ImageProvider::Lut &ImageProvider::lut(qint32 table) {
    // Tables are numbered from 1; table 1 is m_luts[0].
    if (table < 1 || table > 10)
        throw AutomationError(ErrNo::SubscriptOutOfRange,
                              QStringLiteral("Look-up table %1 does not exist (1 to 10)").arg(table));
    return m_luts[size_t(table - 1)];
}

CameraState &ImageProvider::camera(qint32 id) {
    if (!isCameraId(id))
        throw AutomationError(ErrNo::SubscriptOutOfRange, QStringLiteral("ID %1 is no camera image").arg(id));
    auto it = m_cameras.find(id);
    if (it == m_cameras.end()) {
        CameraState c;
        // Control properties in CameraState's order: pan, tilt and roll span -180..180, zoom
        // 100..400, exposure -13..-1 with both modes, iris is fixed at 0 and focus steps by 5.
        c.control = {prop(-180, 180, 1, 0),  prop(-180, 180, 1, 0),   prop(-180, 180, 1, 0),
                     prop(100, 400, 1, 100), prop(-13, -1, 1, -6, 3), prop(0, 0, 0, 0),
                     prop(0, 255, 5, 0, 3)};
        c.procAmp = {
            prop(-64, 64, 1, 0), prop(0, 100, 1, 32),   prop(-180, 180, 1, 0), prop(0, 100, 1, 64),
            prop(0, 7, 1, 3),    prop(72, 500, 1, 100), prop(0, 1, 1, 1),      prop(2800, 6500, 10, 4600, 3),
            prop(0, 2, 1, 1),    prop(0, 100, 1, 0)};
        it = m_cameras.insert(id, c);
    }
    return *it;
}

QList<Variant> ImageProvider::cameraFormats() const {
    auto entry = [](const char *name, qint32 w, qint32 h) {
        return Variant(VariantArray::fromList(VT_VARIANT, {Variant(name), Variant(w), Variant(h)}));
    };
    return {entry("YUY2", 640, 480), entry("YUY2", 1280, 720), entry("MJPG", 1920, 1080)};
}

// --- Messages ---------------------------------------------------------------------------------------

qint32 ImageProvider::advise(OzarMessageHandler handler) {
    // Cookies start at 1 and only grow, so an unadvised cookie is never handed out again.
    const qint32 cookie = m_nextCookie++;
    m_handlers.insert(cookie, std::move(handler));
    return cookie;
}

void ImageProvider::unadvise(qint32 cookie) {
    m_handlers.remove(cookie);
}

void ImageProvider::postMessage(qint32 number, const Variant &value) {
    // A message posted while events are off is dropped, not held.
    if (!m_eventEnabled)
        return;
    m_queue.append({number, std::optional<Variant>(value)});
    ensureTimer();
}

void ImageProvider::addStream(const MessageStream &stream) {
    // The test fails for NaN, zero and negative rates, and for rates above a million a second.
    if (!MessageStream::deliverable(stream.ratePerSecond))
        throw AutomationError(
            ErrNo::InvalidProcedureCall,
            QStringLiteral("a rate of %1 messages a second cannot be delivered").arg(stream.ratePerSecond));
    m_streams.append(stream);
    ensureTimer();
}

qint32 ImageProvider::pendingMessages() const {
    // Counts queued single messages plus what every stream still owes.
    qint32 n = qint32(m_queue.size());
    for (const MessageStream &s : m_streams)
        n += s.remaining;
    return n;
}

void ImageProvider::ensureTimer() {
    if (!m_timer) {
        // Created once, with a 2 ms interval. Each tick delivers, then stops the timer when
        // nothing is pending.
        m_timer = new QTimer(this);
        m_timer->setInterval(2);
        connect(m_timer, &QTimer::timeout, this, [this] {
            deliverMessages();
            if (pendingMessages() == 0)
                m_timer->stop();
        });
    }
    if (!m_timer->isActive() && pendingMessages() > 0)
        m_timer->start();
}

int ImageProvider::deliverMessages() {
    // One message at a time: a handler that opens a box must not receive the next one inside it.
    if (m_delivering || !m_eventEnabled)
        return 0;
    m_delivering = true;
    // Swapped out, so messages posted by handlers during this pass wait for the next one.
    QList<std::pair<qint32, std::optional<Variant>>> due;
    due.swap(m_queue);
    const qint64 nowMs = monotonic().elapsed();
    for (MessageStream &s : m_streams) {
        if (s.startedMs < 0)
            s.startedMs = nowMs;
        // addStream took only deliverable rates, so the count owed stays far inside 64 bits.
        const qint64 owed = qint64(std::floor(double(nowMs - s.startedMs) * s.ratePerSecond / 1000.0)) + 1;
        const qint64 count = qMin<qint64>(s.remaining, qMax<qint64>(0, owed - s.sent));
        for (qint64 i = 0; i < count; ++i) {
            due.append({s.number, s.value});
            ++s.sent;
            --s.remaining;
        }
    }
    // Streams that have sent everything are dropped, which lets pendingMessages reach 0.
    m_streams.removeIf([](const MessageStream &s) { return s.remaining <= 0; });
    int delivered = 0;
    for (const auto &[number, value] : due) {
        if (!m_eventEnabled)
            break; // switched off by a handler: the rest is dropped
        ++m_serial;
        // A message with no value carries its own serial.
        const Variant v = value ? *value : Variant(m_serial);
        auto message =
            std::make_shared<SimMessage>(m_serial, Variant::fromDateTime(m_world.now()), number, v);
        // Iterates over a copy, so a handler that advises or unadvises does not disturb this pass.
        const auto handlers = m_handlers;
        for (const auto &handler : handlers) {
            // An event source ignores what its sinks do with an event, failures included.
            try {
                handler(message);
            } catch (...) {
            }
        }
        ++delivered;
    }
    m_delivering = false;
    return delivered;
}

} // namespace ozarsim
