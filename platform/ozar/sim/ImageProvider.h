#pragma once

// The simulated image provider "ozarProv.Torvane.Vexa": its image memories, provider variables,
// look-up tables, camera properties and message events. One instance serves the local controllers
// of an engine; each simulated remote controller has its own.

#include "platform/Variant.h"
#include "platform/ozar/Ozar.h"

#include <QHash>
#include <QImage>
#include <QList>
#include <QMap>
#include <QObject>
#include <QRect>
#include <QTimer>

#include <array>
#include <optional>

namespace ozarsim {

class SimWorld;

// The record "GetLastResult" answers with.
struct LastResultRecord {
    QString name;
    double stamp = 0;
    Variant parameter;
    Variant result;
};

struct ImageMemory {
    QImage image;     // Grayscale8 or RGB888; null when the memory holds no image
    QRect roi;        // null when no region of interest is set
    QString help;     // the memory's descriptive text
    double stamp = 0; // grows on every change of the pixels
    std::optional<LastResultRecord> last;
    QString target;         // the command "SetTargetCommand" named last
    mutable QByteArray bmp; // the BMP file of the image, made on demand
    bool rawBmp = false;    // bmp was given whole and is answered as it is, empty included
};

// One camera-control or video-proc-amp property of a camera.
struct CameraProperty {
    qint32 min = 0;
    qint32 max = 0;
    qint32 step = 1;
    qint32 def = 0;
    qint32 caps = 3; // 1 auto, 2 manual, 3 both
    qint32 value = 0;
    qint32 flag = 2; // 1 auto, 2 manual
};

struct CameraState {
    std::array<CameraProperty, 7> control;  // pan, tilt, roll, zoom, exposure, iris, focus
    std::array<CameraProperty, 10> procAmp; // brightness ... gain
    qint32 ctrlMode = 0;
    qint32 frameRate = 30;
    qint32 formatIndex = 0;
    qint32 formatType = 0;
    bool extConnected = false;
    QString extOption = QStringLiteral("conn=usb:0");
};

struct MessageStream {
    // Messages go out on a timer of a few milliseconds: a million a second is more than any tick delivers
    // one by one, and the count owed at any time stays far inside 64 bits.
    static constexpr double kMaxRate = 1e6;
    // A finite rate above 0 and at most kMaxRate.
    static bool deliverable(double rate) { return rate > 0 && rate <= kMaxRate; }

    qint32 remaining = 0;
    double ratePerSecond = 1000; // messages per second
    qint32 number = 0;
    std::optional<Variant> value; // none: each message carries its serial
    qint64 startedMs = -1;
    qint32 sent = 0;
};

class ImageProvider : public QObject {
    Q_OBJECT
public:
    explicit ImageProvider(SimWorld &world, QObject *parent = nullptr);
    ~ImageProvider() override;

    SimWorld &world() { return m_world; }

    // --- Configuration and provider variables --------------------------------------------------
    qint32 imgMax() const { return m_imgMax; }
    qint32 imgDbMax() const { return m_imgDbMax; }
    void setImgMax(qint32 v);
    void setImgDbMax(qint32 v);
    qint32 camCount() const { return m_camCount; }
    void setCamCount(qint32 v) { m_camCount = v; }
    // One count of images per extended camera; an absent variable is std::nullopt.
    const std::optional<Variant> &extCamCount() const { return m_extCamCount; }
    void setExtCamCount(std::optional<Variant> v) { m_extCamCount = std::move(v); }
    const std::optional<QString> &version() const { return m_version; }
    void setVersion(std::optional<QString> v) { m_version = std::move(v); }
    bool eventEnabled() const { return m_eventEnabled; }
    void setEventEnabled(bool on);

    // Whether the provider has a variable of that name (matched without regard to case).
    bool hasVariable(const QString &name) const;
    Variant variableValue(const QString &name) const;
    void setVariableValue(const QString &name, const Variant &value);

    // --- Image memories -------------------------------------------------------------------------
    // -2, -1, 1 .. @Img_Max and the extended camera images after it.
    bool isValidMemoryId(qint32 id) const;
    bool isCameraId(qint32 id) const; // 1..10 and the extended camera images
    qint64 extCameraImages() const;
    // The memory of an ID; raises an automation error naming the ID when it names no memory.
    ImageMemory &memory(qint32 id);
    const ImageMemory &memory(qint32 id) const;
    // A memory's help text; reading it makes no memory, so a tree of thousands of camera images costs no
    // pixels.
    QString helpOf(qint32 id) const;
    // Replaces the pixels (a null image empties the memory) and moves the stamp on.
    void setImage(qint32 id, const QImage &image);
    // Makes Value answer these bytes byte for byte (an empty array answers Empty) until the pixels
    // change; moves the stamp on. The pixels become the bytes' picture when they hold one, else stay.
    void setRawBmp(qint32 id, const QByteArray &bytes);
    // The memory as a BMP file, or an empty array when it holds no image.
    QByteArray bmpOf(qint32 id) const;
    // A strictly growing time stamp (OLE date).
    double nextStamp();

    // --- Commands ---------------------------------------------------------------------------------
    // Runs a command. memoryId is the memory of the calling file, or 0 for a controller's command.
    Variant execute(qint32 memoryId, const QString &command, const Variant &parameter);
    // A fixed answer for a command (by name), replacing what the command would answer.
    void setCannedResult(const QString &command, const Variant &result);
    // The command computes its answer again.
    void clearCannedResult(const QString &command);
    // The fixed answer set for a command (the table's commands and the command objects alike).
    std::optional<Variant> cannedResult(const QString &command) const;

    // --- Look-up tables 1..10 ---------------------------------------------------------------------
    using Lut = std::array<std::array<quint8, 256>, 3>;
    Lut &lut(qint32 table); // raises for a table outside 1..10

    // --- Cameras ------------------------------------------------------------------------------------
    CameraState &camera(qint32 id);       // raises unless isCameraId(id)
    QList<Variant> cameraFormats() const; // entries Array(name, width, height)

    // --- Messages ---------------------------------------------------------------------------------
    qint32 advise(OzarMessageHandler handler);
    void unadvise(qint32 cookie);
    // Queues one message; it is delivered from the event loop while events are enabled.
    void postMessage(qint32 number, const Variant &value);
    // Adds a stream of messages at a rate, delivered from a timer while events are enabled. A rate that
    // cannot be delivered is refused with an invalid procedure call (5).
    void addStream(const MessageStream &stream);
    // Delivers what is due now (the timer calls it; tests may too). Returns the number delivered.
    int deliverMessages();
    qint32 messagesSent() const { return m_serial; }
    qint32 pendingMessages() const;

private:
    // Subscript out of range (9) for an ID that names no memory.
    void requireMemoryId(qint32 id) const;
    QString defaultHelp(qint32 id) const;
    void ensureTimer();

    SimWorld &m_world;
    qint32 m_imgMax = 200;
    qint32 m_imgDbMax = 100;
    qint32 m_camCount = 2;
    std::optional<Variant> m_extCamCount;
    std::optional<QString> m_version;
    bool m_eventEnabled = false;
    mutable QMap<qint32, ImageMemory> m_memories;
    QHash<QString, Variant> m_canned; // lower-case name
    std::array<Lut, 10> m_luts;
    QMap<qint32, CameraState> m_cameras;

    QMap<qint32, OzarMessageHandler> m_handlers;
    qint32 m_nextCookie = 1;
    QList<std::pair<qint32, std::optional<Variant>>> m_queue;
    QList<MessageStream> m_streams;
    qint32 m_serial = 0;
    bool m_delivering = false;
    QTimer *m_timer = nullptr;
};

} // namespace ozarsim
