// The object model of the simulated engine: engine, workspace, controllers and what they hold.
// Every member call is written to the world's journal and may be made to fail by an injected fault.

#include "platform/AutomationError.h"
#include "platform/Registry.h"
#include "platform/VariantTextConverter.h"
#include "platform/WholeFile.h"
#include "platform/ozar/sim/ImageCommands.h"
#include "platform/ozar/sim/SimEngine.h"

#include <QFileInfo>

#include <memory>
#include <optional>

namespace ozarsim {

namespace {

// Every lookup of names, ProgIDs, commands and option keys in this file ignores case through this
// helper.
bool sameName(const QString &a, const QString &b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// Raised by the Add members when the name is taken and "@IfNotMember" was not given.
[[noreturn]] void duplicate(const QString &what, const QString &name) {
    throw AutomationError(ErrNo::DuplicateKey,
                          QStringLiteral("A %1 named \"%2\" already exists").arg(what, name));
}

// Where journal entries and fault checks meet: every member of every object goes through here.
class CallSite {
public:
    // path is the object's place in the journal, such as "rc/Main" or "rc.Files". name is its own
    // name, which is handed to fault checks.
    CallSite(SimWorld &world, QString path, QString name)
        : m_world(&world), m_path(std::move(path)), m_name(std::move(name)) {}
    SimWorld &world() const { return *m_world; }
    const QString &path() const { return m_path; }
    const QString &name() const { return m_name; }

    // The call is journaled before faults are checked, so a call made to fail still shows in the
    // journal. When the first argument is text, such as the name in AddController("rc", ...), that
    // text also goes to checkFault.
    void call(const QString &member, const QList<Variant> &args = {}, bool put = false) const {
        m_world->record(m_path, member, args, put);
        const QString argName =
            !args.isEmpty() && args.first().vt() == VT_BSTR ? args.first().rawString() : QString();
        m_world->checkFault(member, put, m_name, argName);
    }

private:
    SimWorld *m_world;
    QString m_path;
    QString m_name;
};

// An item knows its collection, so that its Index is its current position there.
class IndexSource {
public:
    // indexOf returns -1 for an item the collection no longer holds.
    virtual ~IndexSource() = default;
    virtual qint32 indexOf(const void *item) const = 0;
};

template<typename Base>
class SimItem : public Base {
public:
    SimItem(SimWorld &world, const QString &path, const QString &name) : m_site(world, path, name) {}
    // A weak reference, so an item kept by a script does not keep its collection alive.
    void attach(std::weak_ptr<IndexSource> owner) { m_owner = std::move(owner); }

    // The position is looked up at each call, so it shifts with removals: with A, B, C held and A
    // removed, B answers 0. An item no longer held, or whose collection is gone, raises
    // ObjectNotSet.
    qint32 Index() const override {
        m_site.call(QStringLiteral("Index"));
        const auto owner = m_owner.lock();
        const qint32 index = owner ? owner->indexOf(this) : -1;
        if (index < 0)
            throw AutomationError(
                ErrNo::ObjectNotSet,
                QStringLiteral("\"%1\" has been removed from its collection").arg(m_site.name()));
        return index;
    }
    QString Name() const override {
        m_site.call(QStringLiteral("Name"));
        return m_site.name();
    }

protected:
    CallSite m_site;

private:
    std::weak_ptr<IndexSource> m_owner;
};

template<typename T>
class SimCollection final : public OzarCollection<T>,
                            public IndexSource,
                            public std::enable_shared_from_this<SimCollection<T>> {
public:
    // The fault name is the last dotted segment of the path: "Ozar.Controllers" gives
    // "Controllers", and "rc.Files" gives "Files".
    SimCollection(SimWorld &world, const QString &path, const QString &typeName)
        : m_site(world, path, path.section(QLatin1Char('.'), -1)), m_typeName(typeName) {}
    QString typeName() const override { return m_typeName; }

    std::shared_ptr<T> Item(const Variant &indexOrName) override {
        m_site.call(QStringLiteral("Item"), {indexOrName});
        return m_items[position(indexOrName)];
    }
    qint32 Count() const override {
        m_site.call(QStringLiteral("Count"));
        return qint32(m_items.size());
    }
    // The local shared_ptr keeps the item alive until the removal handler has run on it.
    void Remove(const Variant &indexOrName) override {
        m_site.call(QStringLiteral("Remove"), {indexOrName});
        const qsizetype at = position(indexOrName);
        const std::shared_ptr<T> item = m_items[at];
        m_items.removeAt(at);
        if (m_onRemove)
            m_onRemove(*item);
    }
    // The copy lets the handlers run with the collection already empty while each item is still
    // alive.
    void Clear() override {
        m_site.call(QStringLiteral("Clear"));
        const auto items = m_items;
        m_items.clear();
        if (m_onRemove) {
            for (const auto &item : items)
                m_onRemove(*item);
        }
    }
    bool IsMember(const QString &name) const override {
        m_site.call(QStringLiteral("IsMember"), {Variant(name)});
        return find(name) != nullptr;
    }

    qint32 indexOf(const void *item) const override {
        for (qsizetype i = 0; i < m_items.size(); ++i) {
            if (static_cast<const void *>(m_items[i].get()) == item)
                return qint32(i);
        }
        return -1;
    }

    // For the owner, without journal entries.
    std::shared_ptr<T> find(const QString &name) const {
        for (const auto &item : m_items) {
            if (sameName(nameOf(*item), name))
                return item;
        }
        return nullptr;
    }
    // Callers pass the same object twice, once typed for the list and once as SimItem so that it
    // can be told its owner.
    void add(const std::shared_ptr<T> &item, const std::shared_ptr<SimItem<T>> &sim) {
        sim->attach(this->weak_from_this());
        m_items.append(item);
    }
    void onRemove(std::function<void(T &)> f) { m_onRemove = std::move(f); }
    const QList<std::shared_ptr<T>> &items() const { return m_items; }

private:
    // Reads the name through Named, so every item type put in a collection must also derive from
    // Named.
    static QString nameOf(const T &item);

    // Text finds the first item whose name matches without regard to case. Anything else is read
    // as a zero-based index: with three items, Item(3) raises SubscriptOutOfRange ("Index 3 is
    // outside ... (3 items)").
    qsizetype position(const Variant &indexOrName) const {
        if (indexOrName.vt() == VT_BSTR) {
            for (qsizetype i = 0; i < m_items.size(); ++i) {
                if (sameName(nameOf(*m_items[i]), indexOrName.rawString()))
                    return i;
            }
            throw AutomationError(
                ErrNo::ElementNotFound,
                QStringLiteral("\"%1\" is not in %2").arg(indexOrName.rawString(), m_site.path()));
        }
        const qint32 index = indexOrName.toI4();
        if (index < 0 || index >= m_items.size())
            throw AutomationError(ErrNo::SubscriptOutOfRange,
                                  QStringLiteral("Index %1 is outside %2 (%3 items)")
                                      .arg(index)
                                      .arg(m_site.path())
                                      .arg(m_items.size()));
        return index;
    }

    CallSite m_site;
    QString m_typeName;
    QList<std::shared_ptr<T>> m_items;
    std::function<void(T &)> m_onRemove;
};

// Items keep their name in a member the collection can read without a journal entry.
class Named {
public:
    explicit Named(QString name) : m_plainName(std::move(name)) {}
    const QString &plainName() const { return m_plainName; }

private:
    QString m_plainName;
};

template<typename T>
QString SimCollection<T>::nameOf(const T &item) {
    return dynamic_cast<const Named &>(item).plainName();
}

// --- Variables ---------------------------------------------------------------------------------------

enum class VariableKind { Provider, Mode, RobotArray, RobotPosition };

// The kind fixes where the value lives: a variable of the image provider, the remote controller's
// mode, the robot's position, or one element of a robot array chosen by ID.
class SimVariable final : public SimItem<OzarVariable>, public Named {
public:
    SimVariable(SimWorld &world, const QString &path, const QString &name, VariableKind kind,
                ImageProvider *vexa, RemoteController *remote, RobotState *robot)
        : SimItem(world, path, name), Named(name), m_kind(kind), m_vexa(vexa), m_remote(remote),
          m_robot(robot) {}
    QString typeName() const override { return QStringLiteral("OzarVariable"); }

    // For a robot array, the element picked by ID is read. An element never preset or written
    // answers RobotState::unwritten for the array's name.
    Variant Value() const override {
        m_site.call(QStringLiteral("Value"));
        switch (m_kind) {
        case VariableKind::Provider:
            return m_vexa->variableValue(plainName());
        case VariableKind::Mode:
            return Variant(m_remote->mode);
        case VariableKind::RobotPosition:
            return m_robot->position;
        case VariableKind::RobotArray: {
            const auto &values = m_robot->array(plainName());
            const auto it = values.constFind(m_id);
            return it != values.constEnd() ? *it : RobotState::unwritten(plainName());
        }
        }
        return Variant();
    }

    // Journaled as a put of "Value", so fault rules meant for puts apply. The mode and position
    // kinds refuse every write.
    void SetValue(const Variant &value) override {
        m_site.call(QStringLiteral("Value"), {value}, true);
        switch (m_kind) {
        case VariableKind::Provider:
            m_vexa->setVariableValue(plainName(), value);
            return;
        case VariableKind::Mode:
            refuse(plainName(), QStringLiteral("the variable is read-only"));
        case VariableKind::RobotPosition:
            refuse(plainName(), QStringLiteral("the variable is read-only"));
        case VariableKind::RobotArray: {
            // Converted before the element is touched: a refused value leaves it as it was.
            Variant stored = RobotState::stored(plainName(), value);
            // The converted value goes into the array, but the writes log keeps the value exactly
            // as the caller passed it.
            m_robot->array(plainName()).insert(m_id, std::move(stored));
            m_robot->writes.append(RobotWrite{plainName(), m_id, value});
            return;
        }
        }
    }

    qint32 ID() const override {
        m_site.call(QStringLiteral("ID"));
        return m_id;
    }
    // Only robot arrays check the range, 0 to RobotState::kLastElement. Other kinds keep any
    // number.
    void SetID(const Variant &id) override {
        m_site.call(QStringLiteral("ID"), {id}, true);
        const qint32 v = id.toI4();
        if (m_kind == VariableKind::RobotArray && (v < 0 || v > RobotState::kLastElement))
            refuse(plainName(),
                   QStringLiteral("element %1 is outside 0 to %2").arg(v).arg(RobotState::kLastElement));
        m_id = v;
    }

private:
    VariableKind m_kind;
    ImageProvider *m_vexa;
    RemoteController *m_remote;
    RobotState *m_robot;
    // Element 0 until SetID is called; the scenario example {"11": 5} is read only after
    // SetID(11).
    qint32 m_id = 0;
};

// --- Files -------------------------------------------------------------------------------------------

class SimFile final : public SimItem<OzarFile>, public Named {
public:
    // An image file (vexa set) or a program file of a robot controller (remote set).
    SimFile(SimWorld &world, const QString &path, const QString &name, ImageProvider *vexa, qint32 id,
            RemoteController *remote)
        : SimItem(world, path, name), Named(name), m_vexa(vexa), m_id(id), m_remote(remote) {}
    // Both kinds report their ID. A program file was made with ID 0 and refuses SetID.
    QString typeName() const override { return QStringLiteral("OzarFile"); }

    qint32 ID() const override {
        m_site.call(QStringLiteral("ID"));
        return m_id;
    }
    // ID 0 is accepted and unbinds the file; any other ID must name an image memory.
    void SetID(const Variant &id) override {
        m_site.call(QStringLiteral("ID"), {id}, true);
        requireImageFile();
        const qint32 v = id.toI4();
        if (v != 0 && !m_vexa->isValidMemoryId(v))
            refuse(QStringLiteral("ID"), QStringLiteral("%1 names no image memory").arg(v));
        m_id = v;
    }
    // Empty text, never an error, for program files and for files at ID 0.
    QString Help() const override {
        m_site.call(QStringLiteral("Help"));
        if (!m_vexa || m_id == 0)
            return QString();
        return m_vexa->helpOf(m_id);
    }
    // A program file answers the text stored under its lower-cased name. An image file answers the
    // memory's BMP bytes, or an empty Variant when bmpOf gives none.
    Variant Value() const override {
        m_site.call(QStringLiteral("Value"));
        if (!m_vexa)
            return Variant(m_remote->programs.value(plainName().toLower()));
        const QByteArray bytes = m_vexa->bmpOf(boundId());
        return bytes.isEmpty() ? Variant() : Variant::fromBytes(bytes);
    }
    // A program file stores the value as text under its lower-cased name, so "Main" and "MAIN"
    // share one program. An image file treats an empty value as clearing the memory.
    void SetValue(const Variant &value) override {
        m_site.call(QStringLiteral("Value"), {value}, true);
        if (!m_vexa) {
            m_remote->programs.insert(plainName().toLower(), value.toBstr());
            return;
        }
        const qint32 id = boundId();
        if (value.isEmpty()) {
            m_vexa->setImage(id, QImage());
            return;
        }
        if (value.vt() != (VT_ARRAY | VT_UI1))
            refuse(QStringLiteral("Value"),
                   QStringLiteral("an image memory takes a BMP file as a byte array, not %1")
                       .arg(varTypeName(value.vt())));
        QString reason;
        const QImage image = decodeBmp(value.array().bytes(), &reason);
        // Refused before anything changes: the memory, its stamp and picture stay as they were.
        if (image.isNull())
            refuse(QStringLiteral("Value"),
                   reason.isEmpty() ? QStringLiteral("the bytes are no BMP image") : reason);
        m_vexa->setImage(id, image);
    }
    double LastModified() const override {
        m_site.call(QStringLiteral("LastModified"));
        requireImageFile();
        return m_vexa->memory(boundId()).stamp;
    }
    // Program files count UTF-8 bytes of their text. Images count pixels times bytes per pixel: 64
    // x 48 greyscale gives 3072, and the same size as RGB888 gives 9216.
    qint32 Size() const override {
        m_site.call(QStringLiteral("Size"));
        if (!m_vexa)
            return qint32(m_remote->programs.value(plainName().toLower()).toUtf8().size());
        const QImage &image = m_vexa->memory(boundId()).image;
        return image.isNull()
                   ? 0
                   : image.width() * image.height() * (image.format() == QImage::Format_RGB888 ? 3 : 1);
    }
    // Program files know only "Analyze", matched without regard to case, and refuse a program that
    // is empty or only whitespace. Image files hand the command to the provider with their bound
    // memory ID.
    Variant Execute(const QString &command, const Variant &parameter) override {
        m_site.call(QStringLiteral("Execute"), {Variant(command), parameter});
        if (!m_vexa) {
            if (!sameName(command, QStringLiteral("Analyze")))
                throw AutomationError(
                    ErrNo::PropertyOrMethodNotSupported,
                    QStringLiteral("A controller program has no command \"%1\"").arg(command));
            if (m_remote->programs.value(plainName().toLower()).trimmed().isEmpty())
                refuse(command, QStringLiteral("the program \"%1\" is empty").arg(plainName()));
            return Variant();
        }
        return m_vexa->execute(boundId(), command, parameter);
    }

private:
    void requireImageFile() const {
        if (!m_vexa)
            refuse(plainName(), QStringLiteral("a controller program has no image memory"));
    }
    // Refuses program files and ID 0, so image members never reach the provider with memory 0.
    qint32 boundId() const {
        requireImageFile();
        if (m_id == 0)
            refuse(plainName(), QStringLiteral("the file addresses no image memory (ID 0)"));
        return m_id;
    }

    ImageProvider *m_vexa;
    qint32 m_id;
    RemoteController *m_remote;
};

// --- Commands ----------------------------------------------------------------------------------------

class SimCommand final : public SimItem<OzarCommand>, public Named {
public:
    // count comes from the command object's table entry and fixes how many parameters Execute
    // demands.
    SimCommand(SimWorld &world, const QString &path, const QString &name, ImageProvider *vexa, int count)
        : SimItem(world, path, name), Named(name), m_vexa(vexa), m_count(count) {}
    QString typeName() const override { return QStringLiteral("OzarCommand"); }

    Variant Parameters() const override {
        m_site.call(QStringLiteral("Parameters"));
        return m_parameters;
    }
    void SetParameters(const Variant &parameters) override {
        m_site.call(QStringLiteral("Parameters"), {parameters}, true);
        m_parameters = parameters;
    }
    void Execute(const Variant &option) override {
        m_site.call(QStringLiteral("Execute"), {option});
        // The reader is built first, so a wrong parameter count fails even when a canned result
        // exists.
        ParamReader p(plainName(), m_parameters, m_count, m_count);
        // A canned answer replaces the computed one; the parameters are still checked first.
        if (std::optional<Variant> canned = m_vexa->cannedResult(plainName())) {
            m_result = std::move(*canned);
            return;
        }
        // The point seen by the two cameras: a fixed answer moved by the two image IDs, so that a
        // change of the parameters shows in the result.
        const double x = 100.0 + p.r8(0);
        const double y = 50.0 + p.r8(1);
        m_result = Variant(VariantArray::fromList(VT_VARIANT, {Variant(x), Variant(y), Variant(25.5)}));
    }
    // Holds the last Execute result, and a default-constructed Variant before the first one.
    Variant Result() const override {
        m_site.call(QStringLiteral("Result"));
        return m_result;
    }

private:
    ImageProvider *m_vexa;
    int m_count;
    Variant m_parameters;
    Variant m_result;
};

// --- Extensions ---------------------------------------------------------------------------------------

class SimExtension final : public SimItem<OzarExtension>, public Named {
public:
    SimExtension(SimWorld &world, const QString &path, const QString &name, ExtensionBehaviour behaviour)
        : SimItem(world, path, name), Named(name), m_behaviour(std::move(behaviour)) {}
    QString typeName() const override { return QStringLiteral("OzarExtension"); }
    // Journaled with the command and value, then answered entirely by the behaviour chosen in
    // AddExtension.
    Variant Execute(const QString &command, const Variant &value) override {
        m_site.call(QStringLiteral("Execute"), {Variant(command), value});
        return m_behaviour(command, value);
    }

private:
    ExtensionBehaviour m_behaviour;
};

// A script extension answers the commands its file names ("command=value-type text" lines) and
// echoes everything else.
ExtensionBehaviour scriptBehaviour(const QString &path) {
    // A missing file and an unreadable one both raise FileNotFound, with different wording.
    const WholeFile::ReadResult file = WholeFile::read(path);
    if (file.status == WholeFile::ReadStatus::Missing)
        throw AutomationError(ErrNo::FileNotFound,
                              QStringLiteral("The add-on script \"%1\" does not exist").arg(path));
    if (file.status != WholeFile::ReadStatus::Read)
        throw AutomationError(
            ErrNo::FileNotFound,
            QStringLiteral("The add-on script \"%1\" cannot be read (%2)").arg(path, file.reason));
    QHash<QString, QString> answers;
    // The file is read once, here. Later edits to it are not seen by an extension already added.
    const QStringList lines = QString::fromUtf8(file.bytes).split(QLatin1Char('\n'));
    for (const QString &line : lines) {
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        // A line needs text before its first '='. Lines starting with an apostrophe after trimming
        // are comments. Keys are trimmed and lower-cased, and a repeated key keeps its last value.
        if (eq > 0 && !line.trimmed().startsWith(QLatin1Char('\'')))
            answers.insert(line.left(eq).trimmed().toLower(), line.mid(eq + 1).trimmed());
    }
    const QString scriptName = QFileInfo(path).fileName();
    // The answers are captured by value. A line "Ping=<text>" makes Execute(" PING ", v) return
    // FromText("<text>"), while an unlisted command returns the array (script file name, command,
    // v).
    return [answers, scriptName](const QString &command, const Variant &value) {
        const auto it = answers.constFind(command.trimmed().toLower());
        if (it != answers.constEnd())
            return VariantTextConverter().FromText(*it);
        return Variant(VariantArray::fromList(VT_VARIANT, {Variant(scriptName), Variant(command), value}));
    };
}

// --- Robots ---------------------------------------------------------------------------------------------

class SimRobot final : public SimItem<OzarRobot>, public Named {
public:
    SimRobot(SimWorld &world, const QString &path, const QString &name, RobotState *robot)
        : SimItem(world, path, name), Named(name), m_robot(robot),
          m_variables(std::make_shared<SimCollection<OzarVariable>>(
              world, path + QStringLiteral(".Variables"), QStringLiteral("OzarVariables"))) {}
    QString typeName() const override { return QStringLiteral("OzarRobot"); }

    // A robot knows one variable, "@CURRENT_POSITION" in any case, which reads the robot's
    // position and refuses writes. The duplicate test comes first, so "@IfNotMember" returns the
    // variable already made.
    std::shared_ptr<OzarVariable> AddVariable(const QString &name, const QString &option) override {
        m_site.call(QStringLiteral("AddVariable"), {Variant(name), Variant(option)});
        const Options opts(option);
        if (auto existing = m_variables->find(name)) {
            if (opts.flag(QStringLiteral("@IfNotMember")))
                return existing;
            duplicate(QStringLiteral("variable"), name);
        }
        if (!sameName(name, QStringLiteral("@CURRENT_POSITION")))
            refuse(name, QStringLiteral("the robot has no such variable"));
        // Children are joined with '/' and collections with '.', so the path reads
        // "rc/r1/@CURRENT_POSITION".
        auto v = std::make_shared<SimVariable>(m_site.world(), m_site.path() + QLatin1Char('/') + name, name,
                                               VariableKind::RobotPosition, nullptr, nullptr, m_robot);
        m_variables->add(v, v);
        return v;
    }
    std::shared_ptr<OzarVariables> Variables() override {
        m_site.call(QStringLiteral("Variables"));
        return m_variables;
    }

private:
    RobotState *m_robot;
    std::shared_ptr<SimCollection<OzarVariable>> m_variables;
};

// --- Controllers -------------------------------------------------------------------------------------

enum class ControllerKind { Vexa, Remote, ZT8, Linkade };

// The kind and the three pointers go together. A local image controller has only the local
// provider, a remote one the remote's provider and the remote, a robot controller the remote and
// its robot, and a linkade one only a robot.
class SimController final : public SimItem<OzarController>, public Named {
public:
    SimController(SimWorld &world, const QString &name, ControllerKind kind, ImageProvider *vexa,
                  RemoteController *remote, RobotState *robot)
        : SimItem(world, name, name), Named(name), m_kind(kind), m_vexa(vexa), m_remote(remote),
          m_robot(robot), m_files(make<OzarFile>(QStringLiteral("Files"), QStringLiteral("OzarFiles"))),
          m_variables(make<OzarVariable>(QStringLiteral("Variables"), QStringLiteral("OzarVariables"))),
          m_commands(make<OzarCommand>(QStringLiteral("Commands"), QStringLiteral("OzarCommands"))),
          m_extensions(make<OzarExtension>(QStringLiteral("Extensions"), QStringLiteral("OzarExtensions"))),
          m_robots(make<OzarRobot>(QStringLiteral("Robots"), QStringLiteral("OzarRobots"))) {}
    // Handlers registered through Advise are released when the controller is destroyed, not only
    // when it is removed from its collection.
    ~SimController() override { disconnectEvents(); }
    QString typeName() const override { return QStringLiteral("OzarController"); }

    // Only the image-backed controllers hold cookies; the list is cleared so that a second call
    // does nothing.
    void disconnectEvents() {
        if (m_vexa) {
            for (qint32 cookie : std::as_const(m_cookies))
                m_vexa->unadvise(cookie);
        }
        m_cookies.clear();
    }

    // Image controllers make image files, remote and robot controllers make program files, and
    // linkade controllers refuse. With "@IfNotMember" an existing file is returned as it is, and
    // any "ID=" option is ignored.
    std::shared_ptr<OzarFile> AddFile(const QString &name, const QString &option) override {
        m_site.call(QStringLiteral("AddFile"), {Variant(name), Variant(option)});
        const Options opts(option);
        if (auto existing = m_files->find(name)) {
            if (opts.flag(QStringLiteral("@IfNotMember")))
                return existing;
            duplicate(QStringLiteral("file"), name);
        }
        const QString path = m_site.path() + QLatin1Char('/') + name;
        std::shared_ptr<SimFile> file;
        if (m_vexa) {
            // Without an "ID=" option the file is bound to memory 1. "ID=0" is accepted and leaves
            // it unbound.
            qint32 id = 1; // the provider's default image
            if (opts.has(QStringLiteral("ID"))) {
                const QString text = opts.value(QStringLiteral("ID"));
                id = Variant(text).toI4();
                if (id != 0 && !m_vexa->isValidMemoryId(id))
                    refuse(name, QStringLiteral("ID %1 names no image memory").arg(id));
            }
            file = std::make_shared<SimFile>(m_site.world(), path, name, m_vexa, id, nullptr);
        } else if (m_remote) {
            // Programs are keyed in lower case, the same keys SimFile uses. "@Create" adds an
            // empty program so that a missing name can be made.
            const QString key = name.toLower();
            if (!m_remote->programs.contains(key)) {
                if (!opts.flag(QStringLiteral("@Create")))
                    refuse(name, QStringLiteral("the controller has no program of that name"));
                m_remote->programs.insert(key, QString());
            }
            file = std::make_shared<SimFile>(m_site.world(), path, name, nullptr, 0, m_remote);
        } else {
            refuse(name, QStringLiteral("this controller keeps no files"));
        }
        m_files->add(file, file);
        return file;
    }
    std::shared_ptr<OzarFiles> Files() override {
        m_site.call(QStringLiteral("Files"));
        return m_files;
    }

    // The kinds are tried in order: a provider variable, then "@MODE" on robot controllers only,
    // then an array name on any controller with a robot. For example, "I[*]" is refused on an
    // image controller, which has no robot.
    std::shared_ptr<OzarVariable> AddVariable(const QString &name, const QString &option) override {
        m_site.call(QStringLiteral("AddVariable"), {Variant(name), Variant(option)});
        const Options opts(option);
        if (auto existing = m_variables->find(name)) {
            if (opts.flag(QStringLiteral("@IfNotMember")))
                return existing;
            duplicate(QStringLiteral("variable"), name);
        }
        VariableKind kind;
        if (m_vexa && m_vexa->hasVariable(name))
            kind = VariableKind::Provider;
        else if (m_kind == ControllerKind::ZT8 && sameName(name, QStringLiteral("@MODE")))
            kind = VariableKind::Mode;
        else if (m_robot && isRobotArray(name))
            kind = VariableKind::RobotArray;
        else
            refuse(name, QStringLiteral("the provider has no such variable"));
        auto v = std::make_shared<SimVariable>(m_site.world(), m_site.path() + QLatin1Char('/') + name, name,
                                               kind, m_vexa, m_remote, m_robot);
        m_variables->add(v, v);
        return v;
    }
    std::shared_ptr<OzarVariables> Variables() override {
        m_site.call(QStringLiteral("Variables"));
        return m_variables;
    }

    // Only image-backed controllers make command objects, and the name must be in the
    // command-object table.
    std::shared_ptr<OzarCommand> AddCommand(const QString &name, const QString &option) override {
        m_site.call(QStringLiteral("AddCommand"), {Variant(name), Variant(option)});
        if (auto existing = m_commands->find(name)) {
            if (Options(option).flag(QStringLiteral("@IfNotMember")))
                return existing;
            duplicate(QStringLiteral("command"), name);
        }
        if (!m_vexa)
            refuse(name, QStringLiteral("this controller has no command objects"));
        const CommandObjectSpec *spec = FindCommandObject(name);
        if (!spec)
            refuse(name, QStringLiteral("the image provider has no such command object"));
        auto command = std::make_shared<SimCommand>(m_site.world(), m_site.path() + QLatin1Char('/') + name,
                                                    name, m_vexa, spec->parameterCount);
        m_commands->add(command, command);
        return command;
    }
    std::shared_ptr<OzarCommands> Commands() override {
        m_site.call(QStringLiteral("Commands"));
        return m_commands;
    }

    // There is no "@IfNotMember" here; any name already taken raises DuplicateKey.
    std::shared_ptr<OzarExtension> AddExtension(const QString &name, const QString &option) override {
        m_site.call(QStringLiteral("AddExtension"), {Variant(name), Variant(option)});
        if (m_extensions->find(name))
            duplicate(QStringLiteral("extension"), name);
        const QString trimmed = option.trimmed();
        ExtensionBehaviour behaviour;
        if (trimmed.startsWith(QLatin1String("SCRIPT="), Qt::CaseInsensitive)) {
            // Both "SCRIPT=" and "PROGID=" are seven characters, so mid(7) leaves the path or
            // ProgID. The script is read at this moment, and a missing file fails the call.
            behaviour = scriptBehaviour(trimmed.mid(7).trimmed());
        } else if (trimmed.startsWith(QLatin1String("PROGID="), Qt::CaseInsensitive)) {
            const QString progId = trimmed.mid(7).trimmed();
            const auto registered = m_site.world().extension(progId);
            if (!registered)
                throw AutomationError(ErrNo::ClassNotFound,
                                      QStringLiteral("No add-on is registered as \"%1\"").arg(progId));
            behaviour = *registered;
        } else {
            throw AutomationError(
                ErrNo::InvalidProcedureCall,
                QStringLiteral("An add-on is named by \"SCRIPT=\" and a path or \"PROGID=\" and a "
                               "ProgID, not \"%1\"")
                    .arg(option));
        }
        auto extension = std::make_shared<SimExtension>(
            m_site.world(), m_site.path() + QLatin1Char('/') + name, name, std::move(behaviour));
        m_extensions->add(extension, extension);
        return extension;
    }
    std::shared_ptr<OzarExtensions> Extensions() override {
        m_site.call(QStringLiteral("Extensions"));
        return m_extensions;
    }

    std::shared_ptr<OzarRobot> AddRobot(const QString &name, const QString &option) override {
        m_site.call(QStringLiteral("AddRobot"), {Variant(name), Variant(option)});
        if (auto existing = m_robots->find(name)) {
            if (Options(option).flag(QStringLiteral("@IfNotMember")))
                return existing;
            duplicate(QStringLiteral("robot"), name);
        }
        if (!m_robot)
            refuse(name, QStringLiteral("this controller drives no robot"));
        auto robot = std::make_shared<SimRobot>(m_site.world(), m_site.path() + QLatin1Char('/') + name, name,
                                                m_robot);
        m_robots->add(robot, robot);
        return robot;
    }
    std::shared_ptr<OzarRobots> Robots() override {
        m_site.call(QStringLiteral("Robots"));
        return m_robots;
    }

    // Image-backed controllers pass every command to the provider with memory ID 0. Robot
    // controllers accept only "PutStaticVarValue", and every other case raises
    // PropertyOrMethodNotSupported.
    Variant Execute(const QString &command, const Variant &parameter) override {
        m_site.call(QStringLiteral("Execute"), {Variant(command), parameter});
        if (m_vexa)
            return m_vexa->execute(0, command, parameter);
        if (m_kind == ControllerKind::ZT8 && sameName(command, QStringLiteral("PutStaticVarValue"))) {
            // Array(program, task, variable, index, Array(value, type))
            ParamReader p(command, parameter, 5, 5);
            // ("Main", task, "count", Array(3), Array(42, type)) stores 42 under "main.count[3]".
            // A non-array index gives "main.count[]", and the type element is not used.
            const QString key = p.text(0) + QLatin1Char('.') + p.text(2) + QLatin1Char('[') +
                                (p.at(3).isArray() ? QString::number(p.array(3).at(0).toI4()) : QString()) +
                                QLatin1Char(']');
            const VariantArray value = p.array(4);
            if (value.size() < 1)
                refuse(command, QStringLiteral("the value element holds nothing"));
            m_remote->statics.insert(key.toLower(), value.at(0));
            return Variant();
        }
        throw AutomationError(
            ErrNo::PropertyOrMethodNotSupported,
            QStringLiteral("The controller \"%1\" has no command \"%2\"").arg(plainName(), command));
    }

    // Advise and Unadvise write no journal entry and check no fault. Controllers without a
    // provider return cookie 0 and keep nothing.
    qint32 Advise(OzarMessageHandler handler) override {
        if (!m_vexa)
            return 0; // robot controllers raise no messages here
        const qint32 cookie = m_vexa->advise(std::move(handler));
        m_cookies.append(cookie);
        return cookie;
    }
    // Only cookies this controller issued are passed on; others are ignored.
    void Unadvise(qint32 cookie) override {
        if (m_vexa && m_cookies.removeOne(cookie))
            m_vexa->unadvise(cookie);
    }

private:
    // Collections are named after the controller, as in "rc.Files", which gives them the fault
    // name "Files".
    template<typename T>
    std::shared_ptr<SimCollection<T>> make(const QString &member, const QString &typeName) {
        return std::make_shared<SimCollection<T>>(m_site.world(), m_site.path() + QLatin1Char('.') + member,
                                                  typeName);
    }
    // The five robot arrays, matched without regard to case; the scenario's "robot" and "linkade"
    // sections use the same names.
    static bool isRobotArray(const QString &name) {
        static const QStringList names{QStringLiteral("I[*]"), QStringLiteral("F[*]"), QStringLiteral("D[*]"),
                                       QStringLiteral("S[*]"), QStringLiteral("T[*]")};
        return names.contains(name, Qt::CaseInsensitive);
    }

    ControllerKind m_kind;
    ImageProvider *m_vexa;
    RemoteController *m_remote;
    RobotState *m_robot;
    std::shared_ptr<SimCollection<OzarFile>> m_files;
    std::shared_ptr<SimCollection<OzarVariable>> m_variables;
    std::shared_ptr<SimCollection<OzarCommand>> m_commands;
    std::shared_ptr<SimCollection<OzarExtension>> m_extensions;
    std::shared_ptr<SimCollection<OzarRobot>> m_robots;
    QList<qint32> m_cookies;
};

// --- Workspace and engine ----------------------------------------------------------------------------

void applyImageOptions(ImageProvider &vexa, const Options &opts, const QString &progId) {
    // Each given value must be at least 1 and is stored before the final check. A refused pair
    // therefore leaves the new numbers in the provider.
    for (const char *key : {"ImgMax", "ImgDBMax"}) {
        if (!opts.has(QLatin1String(key)))
            continue;
        const qint32 v = Variant(opts.value(QLatin1String(key))).toI4();
        if (v < 1)
            refuse(progId, QStringLiteral("%1 must be a positive number").arg(QLatin1String(key)));
        if (QLatin1String(key) == QLatin1String("ImgMax"))
            vexa.setImgMax(v);
        else
            vexa.setImgDbMax(v);
    }
    // Checked even when neither option is given: ImgDBMax must be at least 10 and below ImgMax.
    // ImgMax=200 with ImgDBMax=150 passes, and ImgDBMax=200 fails.
    if (vexa.imgDbMax() >= vexa.imgMax() || vexa.imgDbMax() < 10)
        refuse(progId, QStringLiteral("ImgDBMax must lie between 10 and ImgMax - 1"));
}

// The engine's single workspace, named "0". Its controllers collection reports through the path
// "Ozar.Controllers".
class SimWorkspace final : public SimItem<OzarWorkspace>, public Named {
public:
    explicit SimWorkspace(SimWorld &world)
        : SimItem(world, QStringLiteral("Ozar.Workspaces(0)"), QStringLiteral("0")),
          Named(QStringLiteral("0")),
          m_controllers(std::make_shared<SimCollection<OzarController>>(
              world, QStringLiteral("Ozar.Controllers"), QStringLiteral("OzarControllers"))) {
        // Every controller added here is a SimController, so the cast holds. Removing or clearing
        // controllers releases their message handlers.
        m_controllers->onRemove(
            [](OzarController &c) { static_cast<SimController &>(c).disconnectEvents(); });
    }
    QString typeName() const override { return QStringLiteral("OzarWorkspace"); }

    // The duplicate name and the machine are checked before the ProgID, so a taken name fails
    // whatever else is passed. The four ProgIDs match without regard to case, and any other raises
    // ClassNotFound.
    std::shared_ptr<OzarController> AddController(const QString &name, const QString &progId,
                                                  const QString &machine, const QString &option) override {
        m_site.call(QStringLiteral("AddController"),
                    {Variant(name), Variant(progId), Variant(machine), Variant(option)});
        if (m_controllers->find(name))
            duplicate(QStringLiteral("controller"), name);
        if (!machine.isEmpty())
            refuse(progId,
                   QStringLiteral("controllers on another machine (\"%1\") cannot be reached").arg(machine));
        SimWorld &world = m_site.world();
        const Options opts(option);
        std::shared_ptr<SimController> controller;
        if (sameName(progId, QStringLiteral("ozarProv.Torvane.Vexa"))) {
            // Every local image controller shares the one local provider, so options given here
            // change the images and limits the others see.
            applyImageOptions(world.localVexa(), opts, progId);
            controller = std::make_shared<SimController>(world, name, ControllerKind::Vexa,
                                                         &world.localVexa(), nullptr, nullptr);
        } else if (sameName(progId, QStringLiteral("OzarProv.t-MEX"))) {
            const QString server = requireValue(opts, QStringLiteral("Server"), progId);
            const QString provider = opts.value(QStringLiteral("Provider"));
            if (!sameName(provider, QStringLiteral("ozarProv.Torvane.Vexa")))
                throw AutomationError(
                    ErrNo::ClassNotFound,
                    QStringLiteral("The controller at \"%1\" has no provider \"%2\"").arg(server, provider));
            // Keyed by the "Server=" address, so a remote image controller and a robot controller
            // at the same address share one remote state.
            RemoteController &remote = world.remote(server);
            controller = std::make_shared<SimController>(world, name, ControllerKind::Remote,
                                                         remote.vexa.get(), &remote, nullptr);
        } else if (sameName(progId, QStringLiteral("OzarProv.Torvane.ZT8"))) {
            const QString server = requireValue(opts, QStringLiteral("Server"), progId);
            checkRobotServer(progId, server);
            // Keyed as the remote-access provider keys it: one address reaches one controller.
            RemoteController &remote = world.remote(server);
            controller = std::make_shared<SimController>(world, name, ControllerKind::ZT8, nullptr, &remote,
                                                         &remote.robot);
        } else if (sameName(progId, QStringLiteral("ozarProv.Torvane.Linkade"))) {
            // The connection text must pass checkLinkadeConnection before world.linkade is asked
            // for its robot.
            const QString conn = requireValue(opts, QStringLiteral("conn"), progId);
            checkLinkadeConnection(progId, conn);
            controller = std::make_shared<SimController>(world, name, ControllerKind::Linkade, nullptr,
                                                         nullptr, &world.linkade(conn));
        } else {
            throw AutomationError(ErrNo::ClassNotFound, classicErrorDescription(ErrNo::ClassNotFound) +
                                                            QStringLiteral(": \"%1\"").arg(progId));
        }
        m_controllers->add(controller, controller);
        return controller;
    }
    std::shared_ptr<OzarControllers> Controllers() override {
        m_site.call(QStringLiteral("Controllers"));
        return m_controllers;
    }

private:
    // A missing key and an empty value, such as "Server=", are refused alike.
    static QString requireValue(const Options &opts, const QString &key, const QString &progId) {
        const QString v = opts.value(key);
        if (v.isEmpty())
            refuse(progId, QStringLiteral("the option \"%1=\" is missing").arg(key));
        return v;
    }

    std::shared_ptr<SimCollection<OzarController>> m_controllers;
};

class SimEngine final : public OzarEngine {
public:
    // m_world is declared before m_site, so the world is set before the call site takes a
    // reference to it. The workspace made here is the only one, at index 0.
    explicit SimEngine(std::shared_ptr<SimWorld> world)
        : m_world(std::move(world)), m_site(*m_world, QStringLiteral("Ozar"), QStringLiteral("Ozar")),
          m_workspaces(std::make_shared<SimCollection<OzarWorkspace>>(
              *m_world, QStringLiteral("Ozar.Workspaces"), QStringLiteral("OzarWorkspaces"))) {
        auto workspace = std::make_shared<SimWorkspace>(*m_world);
        m_workspaces->add(workspace, workspace);
    }
    QString typeName() const override { return QStringLiteral("OzarEngine"); }
    std::shared_ptr<OzarWorkspaces> Workspaces() override {
        m_site.call(QStringLiteral("Workspaces"));
        return m_workspaces;
    }
    SimWorld *world() const { return m_world.get(); }

private:
    std::shared_ptr<SimWorld> m_world;
    CallSite m_site;
    std::shared_ptr<SimCollection<OzarWorkspace>> m_workspaces;
};

} // namespace

// --- Options ---------------------------------------------------------------------------------------------

Options::Options(const QString &text) {
    // "Server=h, Option=(a, b), @Create" gives Server "h", Option "(a, b)" with its parentheses,
    // and a bare @Create. Empty items such as ",," are skipped.
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n) {
        // One item: up to the next comma outside parentheses, or to the end for "Database=".
        qsizetype start = i;
        int depth = 0;
        qsizetype end = n;
        const QString head = text.mid(start).trimmed();
        // Leading spaces are allowed before "Database=", and that item takes the rest of the text,
        // commas included: "Database=x,y" gives the value "x,y".
        const bool toEnd = head.startsWith(QLatin1String("Database="), Qt::CaseInsensitive);
        if (!toEnd) {
            for (qsizetype j = start; j < n; ++j) {
                const QChar c = text[j];
                if (c == QLatin1Char('('))
                    ++depth;
                else if (c == QLatin1Char(')'))
                    depth = qMax(0, depth - 1);
                else if (c == QLatin1Char(',') && depth == 0) {
                    end = j;
                    break;
                }
            }
        }
        const QString item = text.mid(start, end - start);
        // Skips the comma. At the end of the text i becomes n + 1, which ends the loop.
        i = end + 1;
        const qsizetype eq = item.indexOf(QLatin1Char('='));
        const QString key = (eq < 0 ? item : item.left(eq)).trimmed();
        if (key.isEmpty())
            continue;
        m_items.append({key, eq < 0 ? QString() : item.mid(eq + 1).trimmed()});
    }
}

// When a key appears twice, has, value and flag all see its first occurrence.
bool Options::has(const QString &key) const {
    for (const auto &[k, v] : m_items) {
        if (sameName(k, key))
            return true;
    }
    return false;
}

QString Options::value(const QString &key) const {
    for (const auto &[k, v] : m_items) {
        if (sameName(k, key))
            return v;
    }
    return QString();
}

// "true" in any case counts, as do a bare key and "1". "False", "0", "yes" and an absent key give
// false.
bool Options::flag(const QString &key) const {
    for (const auto &[k, v] : m_items) {
        if (sameName(k, key))
            return v.isEmpty() || sameName(v, QStringLiteral("True")) || v == QLatin1String("1");
    }
    return false;
}

// Keys in the order given, repeats included.
QStringList Options::keys() const {
    QStringList out;
    for (const auto &item : m_items)
        out.append(item.first);
    return out;
}

// --- Factory -------------------------------------------------------------------------------------------

namespace {
// The provider announces itself the way an installed one is registered; a registry that refuses
// is no reason to refuse the engine.
void registerProvider() {
    RegistryService &registry = Registry::service();
    RegHandle key = 0;
    // A return of 0 means success. An existing key is left alone; otherwise creation is tried, and
    // its result is not checked further.
    if (registry.openKey(HKEY_CLASSES_ROOT, ozarProviderKeyPath(), RegAccess::Read, &key) == 0) {
        registry.closeKey(key);
        return;
    }
    quint32 disposition = 0;
    if (registry.createKey(HKEY_CLASSES_ROOT, ozarProviderKeyPath(), 0, RegAccess::AllAccess, &key,
                           &disposition) == 0)
        registry.closeKey(key);
}
} // namespace

// Only a world made here reads the environment. A world passed in is used as it is, and the
// scenario is loaded before the journal file is set.
std::shared_ptr<OzarEngine> CreateSimEngine(std::shared_ptr<SimWorld> world) {
    if (!world) {
        world = std::make_shared<SimWorld>();
        const QString scenario = qEnvironmentVariable("GRAYLOOM_SIM");
        if (!scenario.isEmpty())
            world->loadScenario(scenario);
        const QString journal = qEnvironmentVariable("GRAYLOOM_SIM_JOURNAL");
        if (!journal.isEmpty())
            world->setJournalFile(journal);
    }
    // The journal entry and fault check come before the engine is built, so a scenario failure on
    // member "Create" makes CreateSimEngine itself fail.
    world->record(QStringLiteral("Ozar"), QStringLiteral("Create"));
    world->checkFault(QStringLiteral("Create"), false, QStringLiteral("Ozar"), QString());
    registerProvider();
    return std::make_shared<SimEngine>(std::move(world));
}

// Gives nullptr for any engine that is not a SimEngine.
SimWorld *SimWorldOf(const std::shared_ptr<OzarEngine> &engine) {
    const auto sim = std::dynamic_pointer_cast<SimEngine>(engine);
    return sim ? sim->world() : nullptr;
}

} // namespace ozarsim

// Always builds a simulated engine on a fresh world, configured from the environment.
std::shared_ptr<OzarEngine> CreateOzarEngine() {
    return ozarsim::CreateSimEngine();
}
