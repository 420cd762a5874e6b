#pragma once

// The state behind one simulated engine: the providers it reaches, the call journal, fault injection
// and the clock. Tests and people drive a situation through it (or through a scenario file).

#include "platform/Variant.h"
#include "platform/ozar/sim/ImageProvider.h"

#include <QDateTime>
#include <QFile>
#include <QHash>
#include <QJsonValue>
#include <QList>
#include <QMap>
#include <QSet>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace ozarsim {

// One call on the object model.
struct JournalEntry {
    QString object; // "Ozar", "ipr", "ipr.Files", "ipr/img_5", "rc/I[*]", ...
    QString member; // "AddFile", "Execute", "Value", ...
    bool put = false;
    QList<Variant> args;
    // "ipr.AddFile("img_5", "ID=5")", "ipr/@EVENT_ENABLED.Value = True"
    QString text() const;
};

// Makes a member fail with a given number and description.
struct FaultRule {
    QString member; // as in the journal; "Value=" fails only the put, "Value" get and put
    QString name;   // when set, only calls on an object of that name or naming it first
    qint32 number = 0;
    QString description;
    bool every = false; // false: only the next matching call
};

// The command objects a controller with an image provider makes by AddCommand.
struct CommandObjectSpec {
    const char *name; // as the provider spells it
    int parameterCount;
};
// The command object of a name (without regard to case), or nullptr.
const CommandObjectSpec *FindCommandObject(const QString &name);

// The device checks of the robot providers. No socket is ever opened: an address only keys a
// simulated controller, but one that no real controller could have is refused as the provider would.
// progId and option name the caller's text in the refusal.
// ZT8's "Server=" value: an IPv4 address that names one host, or a host name.
void checkRobotServer(const QString &progId, const QString &server);
// Linkade's "conn=" value: "eth:" and an address as above, or "com:<port>:<rate>:N:8:1".
void checkLinkadeConnection(const QString &progId, const QString &connection);

// One value that landed in a robot variable's element, as the caller put it.
struct RobotWrite {
    QString variable; // "I[*]" ... "T[*]", as the variable was added
    qint32 element = 0;
    Variant value;
};

// The robot side of a controller: the numbered variable arrays and the robot's position.
struct RobotState {
    RobotState();
    QMap<qint32, Variant> I, F, D, S, T;
    QList<RobotWrite> writes;                          // every write that landed, in order
    Variant position;                                  // "@CURRENT_POSITION": Array(X, Y, Z)
    QMap<qint32, Variant> &array(const QString &name); // "I[*]" ... "T[*]"; raises for another name

    static constexpr qint32 kLastElement = 9999; // elements are numbered 0 to this
    // What an element of a variable reads before anything was written: 0, 0!, 0#, "" or ten Empty.
    static Variant unwritten(const QString &variable);
    // What an element keeps of a value put into it: each list keeps its own type (I4, R4, R8, BSTR;
    // "T[*]" takes a one-dimensional array of ten values as it is). Raises the controller's refusal.
    static Variant stored(const QString &variable, const Variant &value);
};

// A simulated ZT8 robot controller reached through its address: it carries an image provider, the
// mode variable, the robot variables and the programs stored on it.
struct RemoteController {
    explicit RemoteController(class SimWorld &world);
    std::unique_ptr<ImageProvider> vexa; // its camCount() is the "@CAM_COUNT" the controller reports
    qint32 mode = 1;
    RobotState robot;
    QHash<QString, QString> programs; // file name (lower case) -> program text
    QHash<QString, Variant> statics;  // "program.variable[index]" (lower case) -> value
};

// A registered extension: Execute(command, value) -> result.
using ExtensionBehaviour = std::function<Variant(const QString &command, const Variant &value)>;

class SimWorld {
public:
    SimWorld();
    ~SimWorld();

    // --- Providers ----------------------------------------------------------------------------------
    ImageProvider &localVexa() { return *m_localVexa; }
    RemoteController &remote(const QString &address);
    bool hasRemote(const QString &address) const;
    // The robot behind a Linkade connection text ("eth:192.0.2.7", "com:3:38400:N:8:1"), one per
    // text; raises the provider's refusal for a text it would refuse.
    RobotState &linkade(const QString &connection);

    // --- Journal ------------------------------------------------------------------------------------
    void record(const QString &object, const QString &member, const QList<Variant> &args = {},
                bool put = false);
    const QList<JournalEntry> &journal() const { return m_journal; }
    QStringList journalTexts() const;
    void clearJournal() { m_journal.clear(); }
    // Each object's members called since the world was made, once each (a put apart from a get),
    // without arguments. clearJournal keeps them, so that a run's tests can tell every member called.
    const QList<JournalEntry> &distinctCalls() const { return m_distinct; }
    // Also writes every entry to this file, one line each.
    void setJournalFile(const QString &path);

    // --- Faults -------------------------------------------------------------------------------------
    void injectFault(const FaultRule &rule);
    void clearFaults() { m_faults.clear(); }
    // Raises the injected error when a rule matches the call (consuming a one-shot rule).
    void checkFault(const QString &member, bool put, const QString &objectName, const QString &argName);

    // --- Clock --------------------------------------------------------------------------------------
    QDateTime now() const;
    void setClock(std::function<QDateTime()> clock) { m_clock = std::move(clock); }
    // A stamp (OLE date) above every stamp given before.
    double nextStamp();

    // --- Extensions ---------------------------------------------------------------------------------
    void registerExtension(const QString &progId, ExtensionBehaviour behaviour);
    std::optional<ExtensionBehaviour> extension(const QString &progId) const;

    // Loads a scenario file; raises an automation error naming the file and the problem.
    void loadScenario(const QString &path);

private:
    std::unique_ptr<ImageProvider> m_localVexa;
    std::map<QString, std::unique_ptr<RemoteController>> m_remotes; // lower-case address
    std::map<QString, RobotState> m_linkades;
    QList<JournalEntry> m_journal;
    QList<JournalEntry> m_distinct;
    QSet<QString> m_distinctKeys;
    std::unique_ptr<QFile> m_journalFile;
    QList<FaultRule> m_faults;
    std::function<QDateTime()> m_clock;
    double m_lastStamp = 0;
    QHash<QString, ExtensionBehaviour> m_extensions; // lower-case ProgID
};

// The value of a JSON scenario entry: numbers become I4 (R8 when not whole), texts BSTR, true/false
// BOOL, lists arrays of Variants, null Null, and {"text": "8195,1,2"} the value of that value-type text.
Variant variantFromJson(const QJsonValue &value);

} // namespace ozarsim
