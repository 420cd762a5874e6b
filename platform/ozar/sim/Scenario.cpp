// Scenario files: a JSON object that presets the simulated providers, so that a person or a test can
// drive the program through a chosen situation.
//
// {
//   "variables": {"@Img_Max": 200, "@Version": "1.0", "@Ext_Cam_Count": [0, 4]},  null removes one
//   "images":    {"5": {"file": "part.bmp", "help": "Part", "roi": [10, 10, 50, 40]},
//                 "12": {"width": 64, "height": 48, "fill": 128},
//                 "13": {"pattern": "camera", "colour": true}},
//   "results":   {"GetColor": {"text": "8195,10,20,30"}, "Triangulation": [1, 2, 3]},
//   "messages":  [{"count": 100, "rate": 500, "number": 7, "value": "hello"}],
//   "failures":  [{"member": "AddController", "name": "rc", "number": 432, "description": "...",
//                  "every": false}],
//   "luts":      {"2": [[...256], [...256], [...256]]},
//   "remote":    {"192.168.0.1": {"mode": 1, "usbCameras": 2, "variables": {...}, "images": {...},
//                                 "results": {...}, "messages": [...],
//                                 "robot": {"I[*]": {"11": 5}, "position": [350, 0, 400]}}},
//   "linkade":   {"eth:192.168.0.2": {"I[*]": {"11": 5}, "position": [1, 2, 3]},
//                 "com:3:38400:N:8:1": {"T[*]": {"1": [1, 2, 3, 0, 0, 0, 0, 0, 0, 0]}}}
// }
//
// A "linkade" key, and the address of a "remote" entry that presets a "robot", are checked as the
// robot providers check them: a preset the provider could never reach is a mistake in the file.
//
// Values: numbers become I4 (R8 when not whole), texts BSTR, true/false BOOL, lists arrays of
// Variants, null Null, and {"text": "type,value"} the value of that value-type text.

#include "platform/AutomationError.h"
#include "platform/VariantTextConverter.h"
#include "platform/WholeFile.h"
#include "platform/ozar/sim/ImageCommands.h"
#include "platform/ozar/sim/SimWorld.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>
#include <limits>

namespace ozarsim {

namespace {

// E_INVALIDARG: the file is the caller's argument, and no hint about the installation applies.
constexpr qint32 kBadScenario = qint32(0x80070057u);

// A problem in the file, with the path of the entry that has it.
struct ScenarioError {
    // Dotted path of the entry at fault, built by the apply helpers; a top-level key gives
    // "images.5", a remote one "remote.<addr>.images.5". It stays empty for problems with the
    // whole file, and the final message then leaves out its " at ..." part.
    QString where;
    QString what;
};

// Every check in this file reports through here. Only loadScenario catches the ScenarioError and
// turns it into an AutomationError, so no helper returns after a failure. Presets applied before
// the failing entry stay in the world.
[[noreturn]] void bad(const QString &where, const QString &what) {
    throw ScenarioError{where, what};
}

// Keys must match the allowed list exactly, case included. The first unknown key met in the
// object's key order ends the load, so a misspelt key such as "Roi" fails instead of being
// skipped.
void allowKeys(const QJsonObject &object, const QString &where, std::initializer_list<const char *> allowed) {
    for (auto it = object.begin(); it != object.end(); ++it) {
        bool known = false;
        for (const char *key : allowed)
            known = known || it.key() == QLatin1String(key);
        if (!known)
            bad(where, QStringLiteral("unknown key \"%1\"").arg(it.key()));
    }
}

QJsonObject objectAt(const QJsonValue &value, const QString &where) {
    if (!value.isObject())
        bad(where, QStringLiteral("an object is expected"));
    return value.toObject();
}

QJsonArray arrayAt(const QJsonValue &value, const QString &where) {
    if (!value.isArray())
        bad(where, QStringLiteral("a list is expected"));
    return value.toArray();
}

// Converts through variantFromJson and adds the entry's path to any AutomationError it raises.
// Because bad never returns, the catch needs no return of its own.
Variant valueAt(const QJsonValue &value, const QString &where) {
    try {
        return variantFromJson(value);
    } catch (const AutomationError &e) {
        bad(where, e.description());
    }
}

qint32 intAt(const QJsonValue &value, const QString &where) {
    const double d = value.toDouble();
    if (!value.isDouble() || d != std::floor(d))
        bad(where, QStringLiteral("a whole number is expected"));
    if (d < std::numeric_limits<qint32>::min() || d > std::numeric_limits<qint32>::max())
        bad(where, QStringLiteral("%1 has no 32-bit form").arg(d));
    return qint32(d);
}

// Messages a second: a number the stand-in can deliver.
double rateAt(const QJsonValue &value, const QString &where) {
    // Only JSON numbers are accepted. MessageStream::deliverable decides the allowed range, and
    // the message quotes kMaxRate without decimals.
    if (!value.isDouble())
        bad(where, QStringLiteral("a number of messages a second is expected"));
    const double rate = value.toDouble();
    if (!MessageStream::deliverable(rate))
        bad(where,
            QStringLiteral("a rate of %1 messages a second cannot be delivered: it must be above 0 and "
                           "at most %2")
                .arg(rate)
                .arg(MessageStream::kMaxRate, 0, 'f', 0));
    return rate;
}

// Object keys are always text, so numeric IDs such as "5" in "images" or "2" in "luts" are parsed
// here. Text that toInt cannot read fails; negative numbers pass and are left to the callers'
// range checks.
qint32 idOf(const QString &key, const QString &where) {
    bool ok = false;
    const qint32 id = key.toInt(&ok);
    if (!ok)
        bad(where, QStringLiteral("\"%1\" is not a number").arg(key));
    return id;
}

// Names match without regard to case, so "@img_max" sets the same value as "@Img_Max". A name
// outside these six fails, and null clears only @Version and @Ext_Cam_Count.
void applyVariables(ImageProvider &vexa, const QJsonObject &variables, const QString &where) {
    for (auto it = variables.begin(); it != variables.end(); ++it) {
        const QString name = it.key();
        const QString at = where + QLatin1Char('.') + name;
        const QJsonValue v = it.value();
        auto is = [&](const char *n) { return name.compare(QLatin1String(n), Qt::CaseInsensitive) == 0; };
        if (is("@Img_Max"))
            vexa.setImgMax(intAt(v, at));
        else if (is("@ImgDB_Max"))
            vexa.setImgDbMax(intAt(v, at));
        else if (is("@Cam_Count"))
            vexa.setCamCount(intAt(v, at));
        else if (is("@EVENT_ENABLED"))
            vexa.setEventEnabled(v.toBool());
        else if (is("@Version"))
            vexa.setVersion(v.isNull() ? std::nullopt : std::optional<QString>(v.toString()));
        else if (is("@Ext_Cam_Count")) {
            // Null clears the count. Anything else goes through variantFromJson and must come out
            // as an array, so [0, 4] is accepted and a single number 4 is refused.
            if (v.isNull()) {
                vexa.setExtCamCount(std::nullopt);
            } else {
                const Variant counts = valueAt(v, at);
                if (!counts.isArray())
                    bad(at, QStringLiteral("a list of image counts is expected"));
                vexa.setExtCamCount(counts);
            }
        } else {
            bad(at, QStringLiteral("the image provider has no variable \"%1\"").arg(name));
        }
    }
}

// An entry takes its picture from the first of "file", "pattern" or "width"/"height" that it
// holds. With none of them the image is left as it is, but "help" and "roi" are still applied. IDs
// that isValidMemoryId rejects fail before the spec is read.
void applyImages(ImageProvider &vexa, const QJsonObject &images, const QString &where, const QDir &base) {
    for (auto it = images.begin(); it != images.end(); ++it) {
        const QString at = where + QLatin1Char('.') + it.key();
        const qint32 id = idOf(it.key(), at);
        if (!vexa.isValidMemoryId(id))
            bad(at, QStringLiteral("ID %1 names no image memory").arg(id));
        const QJsonObject spec = objectAt(it.value(), at);
        allowKeys(spec, at, {"file", "pattern", "colour", "width", "height", "fill", "help", "roi"});
        if (spec.contains(QLatin1String("file"))) {
            // A relative name is resolved against the scenario file's own directory, so "part.bmp"
            // next to the JSON file is found whatever the working directory.
            const QString path = base.absoluteFilePath(spec.value(QLatin1String("file")).toString());
            const WholeFile::ReadResult file = WholeFile::read(path);
            if (file.status != WholeFile::ReadStatus::Read)
                bad(at, QStringLiteral("the image \"%1\" cannot be read (%2)").arg(path, file.reason));
            const QImage image = decodeBmp(file.bytes);
            if (image.isNull())
                bad(at, QStringLiteral("\"%1\" is no BMP image").arg(path));
            vexa.setImage(id, image);
        } else if (spec.contains(QLatin1String("pattern"))) {
            if (spec.value(QLatin1String("pattern")).toString() != QLatin1String("camera"))
                bad(at, QStringLiteral("the only pattern is \"camera\""));
            vexa.setImage(id, makeTestPattern(id, spec.value(QLatin1String("colour")).toBool()));
        } else if (spec.contains(QLatin1String("width")) || spec.contains(QLatin1String("height"))) {
            const qint32 w = intAt(spec.value(QLatin1String("width")), at + QStringLiteral(".width"));
            const qint32 h = intAt(spec.value(QLatin1String("height")), at + QStringLiteral(".height"));
            // The product is taken in 64 bits so that sizes such as 65536 x 65536 cannot wrap. The
            // limit is 1 << 26 = 67,108,864 pixels: 8192 x 8192 passes, 8193 x 8192 fails.
            if (w < 1 || h < 1 || qint64(w) * h > (qint64(1) << 26))
                bad(at, QStringLiteral("the size %1 x %2 is not possible").arg(w).arg(h));
            // Sized images are always 8-bit greyscale; "fill" sets every pixel and defaults to 0.
            QImage image(w, h, QImage::Format_Grayscale8);
            image.fill(spec.contains(QLatin1String("fill")) ? intAt(spec.value(QLatin1String("fill")), at)
                                                            : 0);
            vexa.setImage(id, image);
        }
        // Help and region are applied after the picture and whatever its source, so an entry may
        // hold only "help" to annotate an existing memory.
        if (spec.contains(QLatin1String("help")))
            vexa.memory(id).help = spec.value(QLatin1String("help")).toString();
        if (spec.contains(QLatin1String("roi"))) {
            const QString key = at + QStringLiteral(".roi");
            const QJsonArray r = arrayAt(spec.value(QLatin1String("roi")), key);
            if (r.size() != 4)
                bad(key, QStringLiteral("four numbers x, y, w, h are expected"));
            const qint32 x = intAt(r[0], key), y = intAt(r[1], key), w = intAt(r[2], key),
                         h = intAt(r[3], key);
            if (w < 1 || h < 1)
                bad(key, QStringLiteral("the region needs a width and a height above 0 (%1 x %2 given)")
                             .arg(w)
                             .arg(h));
            // rect32 gives no value for a region it cannot hold, and that case is reported as out
            // of range with all four numbers.
            const std::optional<QRect> roi = rect32(x, y, w, h);
            if (!roi)
                bad(key, QStringLiteral("the region (%1, %2, %3, %4) is out of range")
                             .arg(x)
                             .arg(y)
                             .arg(w)
                             .arg(h));
            vexa.memory(id).roi = *roi;
        }
    }
}

// The key must be known either as an image command or as a command object. The stored value is
// what SimCommand::Execute returns instead of its computed result.
void applyResults(ImageProvider &vexa, const QJsonObject &results, const QString &where) {
    for (auto it = results.begin(); it != results.end(); ++it) {
        const QString at = where + QLatin1Char('.') + it.key();
        if (!FindImageCommand(it.key()) && !FindCommandObject(it.key()))
            bad(at, QStringLiteral("the image provider has no command \"%1\"").arg(it.key()));
        vexa.setCannedResult(it.key(), valueAt(it.value(), at));
    }
}

// Each list entry becomes one stream, added in list order. "count" defaults to 1 and may be 0,
// "number" defaults to 0, and "rate" and "value" keep MessageStream's own defaults when absent.
void applyMessages(ImageProvider &vexa, const QJsonArray &streams, const QString &where) {
    for (qsizetype i = 0; i < streams.size(); ++i) {
        const QString at = where + QStringLiteral("[%1]").arg(i);
        const QJsonObject s = objectAt(streams[i], at);
        allowKeys(s, at, {"count", "rate", "number", "value"});
        MessageStream stream;
        stream.remaining =
            s.contains(QLatin1String("count")) ? intAt(s.value(QLatin1String("count")), at) : 1;
        if (stream.remaining < 0)
            bad(at + QStringLiteral(".count"), QStringLiteral("count must not be negative"));
        if (s.contains(QLatin1String("rate")))
            stream.ratePerSecond = rateAt(s.value(QLatin1String("rate")), at + QStringLiteral(".rate"));
        stream.number = s.contains(QLatin1String("number")) ? intAt(s.value(QLatin1String("number")), at) : 0;
        if (s.contains(QLatin1String("value")))
            stream.value = valueAt(s.value(QLatin1String("value")), at + QStringLiteral(".value"));
        vexa.addStream(stream);
    }
}

// Values are written as they are checked. A bad value in channel G therefore leaves channel R, and
// the G entries before it, already changed in the table.
void applyLuts(ImageProvider &vexa, const QJsonObject &luts, const QString &where) {
    for (auto it = luts.begin(); it != luts.end(); ++it) {
        const QString at = where + QLatin1Char('.') + it.key();
        const qint32 table = idOf(it.key(), at);
        if (table < 1 || table > 10)
            bad(at, QStringLiteral("tables are numbered 1 to 10"));
        const QJsonArray channels = arrayAt(it.value(), at);
        if (channels.size() != 3)
            bad(at, QStringLiteral("three channels R, G, B are expected"));
        for (int c = 0; c < 3; ++c) {
            const QJsonArray values = arrayAt(channels[c], at);
            if (values.size() != 256)
                bad(at, QStringLiteral("each channel holds 256 values"));
            for (int i = 0; i < 256; ++i) {
                const qint32 v = intAt(values[i], at);
                if (v < 0 || v > 255)
                    bad(at, QStringLiteral("values lie between 0 and 255"));
                // lut(table) is indexed by channel 0..2 (R, G, B) and then by input level 0..255.
                // Both ranges are checked above before the cast to quint8.
                vexa.lut(table)[size_t(c)][size_t(i)] = quint8(v);
            }
        }
    }
}

// "position" replaces the robot's position with any list. Each array key holds an object of
// element numbers, such as {"11": 5}, which later reads back through an I[*] variable whose ID is
// 11.
void applyRobot(RobotState &robot, const QJsonObject &spec, const QString &where) {
    allowKeys(spec, where, {"I[*]", "F[*]", "D[*]", "S[*]", "T[*]", "position"});
    for (auto it = spec.begin(); it != spec.end(); ++it) {
        const QString at = where + QLatin1Char('.') + it.key();
        if (it.key() == QLatin1String("position")) {
            const Variant position = valueAt(it.value(), at);
            if (!position.isArray())
                bad(at, QStringLiteral("a list X, Y, Z is expected"));
            robot.position = position;
            continue;
        }
        // The key is passed exactly as written in the file, and allowKeys has already held it to
        // the five spellings listed.
        QMap<qint32, Variant> &values = robot.array(it.key());
        const QJsonObject elements = objectAt(it.value(), at);
        // Presets obey the rules of a put, so that a scenario shows only what the controller can hold.
        for (auto e = elements.begin(); e != elements.end(); ++e) {
            const QString elementAt = at + QLatin1Char('.') + e.key();
            const qint32 id = idOf(e.key(), elementAt);
            if (id < 0 || id > RobotState::kLastElement)
                bad(elementAt, QStringLiteral("elements are numbered 0 to %1").arg(RobotState::kLastElement));
            try {
                values.insert(id, RobotState::stored(it.key(), valueAt(e.value(), elementAt)));
            } catch (const AutomationError &error) {
                bad(elementAt, error.description());
            }
        }
    }
}

// Shared by the top level (where empty) and each remote entry (where "remote.<addr>."). The
// sections are applied in this fixed order whatever their order in the file. Keys this function
// does not know are left to the caller.
void applyProvider(ImageProvider &vexa, const QJsonObject &root, const QString &where, const QDir &base) {
    if (root.contains(QLatin1String("variables")))
        applyVariables(vexa,
                       objectAt(root.value(QLatin1String("variables")), where + QStringLiteral("variables")),
                       where + QStringLiteral("variables"));
    if (root.contains(QLatin1String("images")))
        applyImages(vexa, objectAt(root.value(QLatin1String("images")), where + QStringLiteral("images")),
                    where + QStringLiteral("images"), base);
    if (root.contains(QLatin1String("results")))
        applyResults(vexa, objectAt(root.value(QLatin1String("results")), where + QStringLiteral("results")),
                     where + QStringLiteral("results"));
    if (root.contains(QLatin1String("messages")))
        applyMessages(vexa,
                      arrayAt(root.value(QLatin1String("messages")), where + QStringLiteral("messages")),
                      where + QStringLiteral("messages"));
    if (root.contains(QLatin1String("luts")))
        applyLuts(vexa, objectAt(root.value(QLatin1String("luts")), where + QStringLiteral("luts")),
                  where + QStringLiteral("luts"));
}

} // namespace

// Maps one JSON value onto a Variant; arrays recurse, so nested lists become nested arrays of
// Variants. Objects are accepted only as {"text": ...} and go through VariantTextConverter. Any
// other shape raises TypeMismatch, which valueAt turns into a scenario error.
Variant variantFromJson(const QJsonValue &value) {
    switch (value.type()) {
    case QJsonValue::Null:
        return Variant::null();
    case QJsonValue::Bool:
        return Variant(value.toBool());
    case QJsonValue::Double: {
        const double d = value.toDouble();
        // A number becomes I4 only when whole and within 32 bits: 7 gives I4 7, 7.5 gives R8 7.5,
        // and 4294967296 is whole but gives R8.
        if (d == std::floor(d) && d >= INT32_MIN && d <= INT32_MAX)
            return Variant(qint32(d));
        return Variant(d);
    }
    case QJsonValue::String:
        return Variant(value.toString());
    case QJsonValue::Array: {
        QList<Variant> items;
        const QJsonArray array = value.toArray();
        for (const QJsonValue &v : array)
            items.append(variantFromJson(v));
        return Variant(VariantArray::fromList(VT_VARIANT, items));
    }
    case QJsonValue::Object: {
        const QJsonObject object = value.toObject();
        if (object.size() == 1 && object.contains(QLatin1String("text")))
            return VariantTextConverter().FromText(object.value(QLatin1String("text")).toString());
        throw AutomationError(ErrNo::TypeMismatch, QStringLiteral("a value object holds only \"text\""));
    }
    default:
        throw AutomationError(ErrNo::TypeMismatch, QStringLiteral("no value"));
    }
}

// Reads the file, parses it, checks the top-level keys, then applies the local provider, the
// remotes, the linkade robots and finally the failures. Each ScenarioError or AutomationError
// raised on the way leaves as an AutomationError with kBadScenario that names the file.
void SimWorld::loadScenario(const QString &path) {
    try {
        const WholeFile::ReadResult file = WholeFile::read(path);
        if (file.status != WholeFile::ReadStatus::Read)
            bad(QString(), QStringLiteral("the file cannot be read (%1)").arg(file.reason));
        QJsonParseError parseError;
        const QJsonDocument doc = QJsonDocument::fromJson(file.bytes, &parseError);
        if (parseError.error != QJsonParseError::NoError)
            bad(QString(), QStringLiteral("not JSON: %1 at offset %2")
                               .arg(parseError.errorString())
                               .arg(parseError.offset));
        if (!doc.isObject())
            bad(QString(), QStringLiteral("the top level must be an object"));
        const QJsonObject root = doc.object();
        allowKeys(root, QString(),
                  {"variables", "images", "results", "messages", "luts", "failures", "remote", "linkade"});
        // Directory against which image "file" names are resolved.
        const QDir base = QFileInfo(path).absoluteDir();
        applyProvider(localVexa(), root, QString(), base);

        // An absent section becomes an empty object, so the loop below simply does nothing.
        const QJsonObject remotes =
            root.contains(QLatin1String("remote"))
                ? objectAt(root.value(QLatin1String("remote")), QStringLiteral("remote"))
                : QJsonObject();
        for (auto it = remotes.begin(); it != remotes.end(); ++it) {
            // The path ends with '.' because applyProvider appends section names directly, giving
            // "remote.<addr>.variables".
            const QString at = QStringLiteral("remote.") + it.key() + QLatin1Char('.');
            const QJsonObject spec = objectAt(it.value(), at);
            allowKeys(spec, at,
                      {"mode", "usbCameras", "variables", "images", "results", "messages", "luts", "robot"});
            // A robot preset where the robot provider would refuse the address could never be reached.
            if (spec.contains(QLatin1String("robot"))) {
                try {
                    // The address is checked under the same ProgID that AddController uses for its
                    // robot controller. The check runs before remote() is called for this key.
                    checkRobotServer(QStringLiteral("OzarProv.Torvane.ZT8"), it.key());
                } catch (const AutomationError &e) {
                    bad(at + QStringLiteral("robot"), e.description());
                }
            }
            // The same lookup AddController makes with its "Server=" option, so these presets are
            // what a remote or robot controller added later for this address sees.
            RemoteController &controller = remote(it.key());
            if (spec.contains(QLatin1String("mode")))
                controller.mode = intAt(spec.value(QLatin1String("mode")), at + QStringLiteral("mode"));
            // Applied before applyProvider, so a "@Cam_Count" under "variables" in the same entry
            // overrides "usbCameras".
            if (spec.contains(QLatin1String("usbCameras")))
                controller.vexa->setCamCount(
                    intAt(spec.value(QLatin1String("usbCameras")), at + QStringLiteral("usbCameras")));
            applyProvider(*controller.vexa, spec, at, base);
            if (spec.contains(QLatin1String("robot")))
                applyRobot(controller.robot,
                           objectAt(spec.value(QLatin1String("robot")), at + QStringLiteral("robot")),
                           at + QStringLiteral("robot"));
        }
        const QJsonObject linkades =
            root.contains(QLatin1String("linkade"))
                ? objectAt(root.value(QLatin1String("linkade")), QStringLiteral("linkade"))
                : QJsonObject();
        // Unlike the remote paths, this one has no trailing '.'; applyRobot adds the separator
        // itself.
        for (auto it = linkades.begin(); it != linkades.end(); ++it) {
            const QString at = QStringLiteral("linkade.") + it.key();
            // Set only when linkade() succeeds; bad never returns, so the dereference below always
            // has a robot.
            RobotState *robot = nullptr;
            try {
                robot = &linkade(it.key()); // refuses a connection the provider would refuse
            } catch (const AutomationError &e) {
                bad(at, e.description());
            }
            applyRobot(*robot, objectAt(it.value(), at), at);
        }

        // Faults are injected last, after all presets have been applied. An earlier section's own
        // setup calls therefore cannot trip a fault declared here.
        const QJsonArray failures =
            root.contains(QLatin1String("failures"))
                ? arrayAt(root.value(QLatin1String("failures")), QStringLiteral("failures"))
                : QJsonArray();
        // "name" and "description" default to empty text and "every" to false. "number" is
        // required, since a missing value fails intAt as not being a whole number.
        for (qsizetype i = 0; i < failures.size(); ++i) {
            const QString at = QStringLiteral("failures[%1]").arg(i);
            const QJsonObject f = objectAt(failures[i], at);
            allowKeys(f, at, {"member", "name", "number", "description", "every"});
            if (f.value(QLatin1String("member")).toString().isEmpty())
                bad(at, QStringLiteral("\"member\" is missing"));
            injectFault(FaultRule{
                f.value(QLatin1String("member")).toString(), f.value(QLatin1String("name")).toString(),
                intAt(f.value(QLatin1String("number")), at + QStringLiteral(".number")),
                f.value(QLatin1String("description")).toString(), f.value(QLatin1String("every")).toBool()});
        }
    } catch (const ScenarioError &e) {
        // Gives messages such as: Scenario file "s.json" at images.5: ID 99 names no image memory.
        const QString where = e.where.isEmpty() ? QString() : QStringLiteral(" at %1").arg(e.where);
        throw AutomationError(kBadScenario,
                              QStringLiteral("Scenario file \"%1\"%2: %3").arg(path, where, e.what));
    } catch (const AutomationError &e) {
        throw AutomationError(kBadScenario,
                              QStringLiteral("Scenario file \"%1\": %2").arg(path, e.description()));
    }
}

} // namespace ozarsim
