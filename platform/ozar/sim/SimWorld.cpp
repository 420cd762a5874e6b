/*
 * Simulates the controllers and image tools that automation calls reach, and checks the addresses
 * and connection strings those calls name. Remote controllers are kept per trimmed, lower-cased
 * address, each with its own image provider, and robot states per linkade connection. Every call
 * can be recorded in a bounded in-memory journal, an optional journal file and a first-seen list
 * of distinct calls. Injected fault rules are matched by checkFault, which throws the first rule
 * that fits. Extensions are looked up by lower-cased prog ID, and nextStamp turns the clock into
 * strictly increasing OLE dates.
 */
#include "platform/ozar/sim/SimWorld.h"

#include "platform/AutomationError.h"
#include "platform/ozar/sim/ImageCommands.h"

#include <QHostAddress>

#include <cmath>

namespace ozarsim {

namespace {

// Keeps memory bounded in a long session that polls every 100 ms; the journal file keeps everything.
constexpr qsizetype kJournalLimit = 200000;

// Renders one argument for the journal: strings are quoted with inner quotes doubled, objects give
// their type name or Nothing, and reals use the shortest text that reads back to the same value.
// Byte arrays show only their count, and other arrays recurse element by element. Anything else
// goes through toBstr, and "?" stands in when that conversion throws.
QString argText(const Variant &v) {
    switch (v.vt()) {
    case VT_EMPTY:
        return QStringLiteral("Empty");
    case VT_NULL:
        return QStringLiteral("Null");
    case VT_BSTR: {
        QString s = v.rawString();
        // Example: the string ab"c is written as "ab""c".
        s.replace(QLatin1Char('"'), QLatin1String("\"\""));
        return QLatin1Char('"') + s + QLatin1Char('"');
    }
    case VT_DISPATCH:
        return v.object() ? v.object()->typeName() : QStringLiteral("Nothing");
    case VT_R4:
    case VT_R8:
        return QString::number(v.rawReal(), 'g', QLocale::FloatingPointShortest);
    default:
        break;
    }
    if (v.isArray()) {
        const VariantArray &a = v.array();
        // A byte buffer is written as Bytes(n), so its contents never reach the journal.
        if (a.elemType() == VT_UI1)
            return QStringLiteral("Bytes(%1)").arg(a.size());
        QStringList parts;
        // Only the first 64 elements are listed; a 100-element array prints 64 values followed by
        // "...".
        for (qsizetype i = 0; i < a.size() && i < 64; ++i)
            parts.append(argText(a.at(i)));
        if (a.size() > 64)
            parts.append(QStringLiteral("..."));
        return QStringLiteral("Array(") + parts.join(QStringLiteral(", ")) + QLatin1Char(')');
    }
    try {
        return v.toBstr();
    } catch (const AutomationError &) {
        return QStringLiteral("?");
    }
}

constexpr CommandObjectSpec kCommandObjects[] = {
    {"Triangulation", 10}, {"TriHaarDetect", 8}, {"TriMatchShapes", 11}, {"TriMatchTemplate", 12}};

// A name a remote start-up may pass as typed: labels of ASCII letters, digits and '-', joined by '.',
// with at least one letter, so that a mistyped dotted number is not taken for a name.
bool isHostName(const QString &text) {
    // 253 characters in total and 63 per label are the DNS length limits.
    if (text.isEmpty() || text.size() > 253)
        return false;
    bool letter = false;
    for (const QString &label : text.split(QLatin1Char('.'))) {
        if (label.isEmpty() || label.size() > 63 || label.startsWith(QLatin1Char('-')) ||
            label.endsWith(QLatin1Char('-')))
            return false;
        for (const QChar c : label) {
            const char16_t u = c.unicode();
            if ((u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z'))
                letter = true;
            else if (!(u >= u'0' && u <= u'9') && u != u'-')
                return false;
        }
    }
    return letter;
}

// option is the caller's whole option item ("Server=...", "conn=eth:..."), quoted in the refusal.
void checkAddress(const QString &progId, const QString &option, const QString &address) {
    const auto no = [&](const QString &why) {
        refuse(progId, QLatin1Char('"') + option + QStringLiteral("\": ") + why);
    };
    if (address.isEmpty())
        no(QStringLiteral("the address is missing"));
    // Any colon is rejected before parsing, which excludes both a port suffix and every IPv6 form.
    if (address.contains(QLatin1Char(':')))
        no(QStringLiteral("\":\" is not allowed: give an IPv4 address or a host name, without a port "
                          "(IPv6 addresses are not supported)"));
    for (const QChar c : address) {
        if (c.isSpace())
            no(QStringLiteral("a blank is not allowed in an address"));
    }
    QHostAddress host;
    // Only text that QHostAddress reads as IPv4 takes this branch. The unspecified, broadcast and
    // multicast addresses are refused, and any other IPv4 address is accepted without the
    // host-name test.
    if (host.setAddress(address) && host.protocol() == QAbstractSocket::IPv4Protocol) {
        if (host == QHostAddress(QHostAddress::AnyIPv4))
            no(QStringLiteral("the unspecified address (0.0.0.0) names no controller"));
        if (host == QHostAddress(QHostAddress::Broadcast))
            no(QStringLiteral("the broadcast address (255.255.255.255) names no controller"));
        if (host.isMulticast())
            no(QStringLiteral("a multicast address (%1) names no controller").arg(host.toString()));
        return;
    }
    if (!isHostName(address))
        no(QStringLiteral("\"%1\" is neither an IPv4 address nor a host name").arg(address));
}

// "com:<port>:<rate>:N:8:1", the form the connection dialog builds; "com" and "N" in either case.
void checkSerial(const QString &progId, const QString &connection) {
    const auto no = [&](const QString &why) {
        refuse(progId, QStringLiteral("\"conn=%1\": %2 (a serial connection reads com:<port>:<rate>:N:8:1)")
                           .arg(connection, why));
    };
    // Part names are indexed by position in the split. Index 0 is never reported, because the
    // caller has already matched the "com" prefix.
    static const char *const kParts[] = {"com", "port", "rate", "parity", "data bits", "stop bits"};
    // Example: "com:3:9600:N:8:1" splits into exactly six parts.
    const QStringList parts = connection.split(QLatin1Char(':'));
    if (parts.size() > 6)
        no(QStringLiteral("there is more after the stop bits"));
    // A short string such as "com:3:9600" is refused with "the parity part is missing".
    for (qsizetype i = 1; i < 6; ++i) {
        if (i >= parts.size() || parts[i].isEmpty())
            no(QStringLiteral("the %1 part is missing").arg(QLatin1String(kParts[i])));
    }
    const QString &port = parts[1];
    // The port is one to three digits with no leading zero, valued 1 to 256. So "03", "0" and
    // "257" are refused, and "256" passes.
    bool portOk = port.size() <= 3 && !port.startsWith(QLatin1Char('0'));
    for (const QChar c : port)
        portOk = portOk && c >= QLatin1Char('0') && c <= QLatin1Char('9');
    if (!portOk || port.toInt() < 1 || port.toInt() > 256)
        no(QStringLiteral("the port \"%1\" is not a number from 1 to 256 (decimal, no leading zero)")
               .arg(port));
    static const QStringList kRates{QStringLiteral("9600"), QStringLiteral("19200"), QStringLiteral("38400"),
                                    QStringLiteral("57600"), QStringLiteral("115200")};
    // The rate must match a listed string exactly, so "09600" is refused.
    if (!kRates.contains(parts[2]))
        no(QStringLiteral("the rate \"%1\" is not one of %2")
               .arg(parts[2], kRates.join(QStringLiteral(", "))));
    // Parity is compared without case, but the data bits and stop bits must be exactly "8" and
    // "1".
    if (parts[3].compare(QLatin1String("N"), Qt::CaseInsensitive) != 0)
        no(QStringLiteral("the parity \"%1\" is not N").arg(parts[3]));
    if (parts[4] != QLatin1String("8"))
        no(QStringLiteral("the data bits \"%1\" are not 8").arg(parts[4]));
    if (parts[5] != QLatin1String("1"))
        no(QStringLiteral("the stop bits \"%1\" are not 1").arg(parts[5]));
}

} // namespace

// Case-insensitive linear search of the fixed table. It returns a pointer to a static entry, or
// nullptr when no name matches.
const CommandObjectSpec *FindCommandObject(const QString &name) {
    for (const CommandObjectSpec &spec : kCommandObjects) {
        if (name.compare(QLatin1String(spec.name), Qt::CaseInsensitive) == 0)
            return &spec;
    }
    return nullptr;
}

void checkRobotServer(const QString &progId, const QString &server) {
    // The "Server=" prefix makes the refusal quote the option as the caller wrote it.
    checkAddress(progId, QStringLiteral("Server=") + server, server);
}

void checkLinkadeConnection(const QString &progId, const QString &connection) {
    // Both prefixes are matched without case. For "eth:", the four prefix characters are dropped
    // and the rest is checked as an address; for "com:", the whole string goes to the serial
    // check.
    if (connection.startsWith(QLatin1String("eth:"), Qt::CaseInsensitive))
        checkAddress(progId, QStringLiteral("conn=") + connection, connection.mid(4));
    else if (connection.startsWith(QLatin1String("com:"), Qt::CaseInsensitive))
        checkSerial(progId, connection);
    else
        refuse(progId, QStringLiteral("\"conn=%1\" is neither \"eth:\" nor \"com:\"").arg(connection));
}

// A property put is written as "obj.member = a, b" and a call as "obj.member(a, b)".
QString JournalEntry::text() const {
    QStringList parts;
    for (const Variant &a : args)
        parts.append(argText(a));
    if (put)
        return object + QLatin1Char('.') + member + QStringLiteral(" = ") + parts.join(QStringLiteral(", "));
    return object + QLatin1Char('.') + member + QLatin1Char('(') + parts.join(QStringLiteral(", ")) +
           QLatin1Char(')');
}

RobotState::RobotState()
    : position(VariantArray::fromList(VT_VARIANT, {Variant(350.0), Variant(0.0), Variant(400.0)})) {}

// The name is upper-cased, so "i[*]" selects I. Any name other than the five whole-array forms is
// refused.
QMap<qint32, Variant> &RobotState::array(const QString &name) {
    const QString n = name.toUpper();
    if (n == QLatin1String("I[*]"))
        return I;
    if (n == QLatin1String("F[*]"))
        return F;
    if (n == QLatin1String("D[*]"))
        return D;
    if (n == QLatin1String("S[*]"))
        return S;
    if (n == QLatin1String("T[*]"))
        return T;
    refuse(name, QStringLiteral("the robot controller has no such variable"));
}

// The type is chosen by the first letter of the variable name, regardless of case. An empty name
// or any other letter is treated as a position and gets an empty ten-element VT_VARIANT array.
Variant RobotState::unwritten(const QString &variable) {
    switch (variable.isEmpty() ? '\0' : variable.at(0).toUpper().toLatin1()) {
    case 'I':
        return Variant(qint32(0));
    case 'F':
        return Variant(0.0f);
    case 'D':
        return Variant(0.0);
    case 'S':
        return Variant(QString());
    default:
        return Variant(VariantArray(VT_VARIANT, 10));
    }
}

// I, F, D and S variables are converted to their fixed type. Every other variable must be a
// one-dimensional array of exactly ten elements, and it is then stored unchanged.
Variant RobotState::stored(const QString &variable, const Variant &value) {
    switch (variable.isEmpty() ? '\0' : variable.at(0).toUpper().toLatin1()) {
    case 'I':
        return value.convert(VT_I4);
    case 'F':
        return value.convert(VT_R4);
    case 'D':
        return value.convert(VT_R8);
    case 'S':
        return value.convert(VT_BSTR);
    default:
        break;
    }
    // A position is the ten values the robot program reads; any element type and lower bound.
    if (!value.isArray())
        refuse(variable,
               QStringLiteral("a position is an array of ten values, not %1").arg(varTypeName(value.vt())));
    const VariantArray &a = value.array();
    if (a.dims() == 0)
        refuse(variable, QStringLiteral("a position is an array of ten values, not an array without bounds"));
    if (a.dims() != 1)
        refuse(variable,
               QStringLiteral("a position is a one-dimensional array of ten values, not an array of "
                              "%1 dimensions")
                   .arg(a.dims()));
    if (a.size() != 10)
        refuse(variable, QStringLiteral("a position is an array of ten values, not of %1").arg(a.size()));
    return value;
}

// Each remote controller gets its own image provider bound to the same world.
RemoteController::RemoteController(SimWorld &world) : vexa(std::make_unique<ImageProvider>(world)) {}

SimWorld::SimWorld()
    : m_localVexa(std::make_unique<ImageProvider>(*this)),
      m_clock([] { return QDateTime::currentDateTime(); }) {
    // The extension every installation has: it answers with what it was given and its type.
    registerExtension(QStringLiteral("Grayloom.Echo"), [](const QString &command, const Variant &value) {
        // Example: an Echo call with command "x" and value 5 returns the array ("x", 5, type name
        // of 5).
        return Variant(
            VariantArray::fromList(VT_VARIANT, {Variant(command), value, Variant(varTypeName(value.vt()))}));
    });
}

SimWorld::~SimWorld() = default;

// The key is trimmed and lower-cased, so " Cell1 " and "cell1" reach the same controller. The
// controller is created on first use, and the map owns it through unique_ptr.
RemoteController &SimWorld::remote(const QString &address) {
    const QString key = address.trimmed().toLower();
    auto it = m_remotes.find(key);
    if (it == m_remotes.end())
        it = m_remotes.emplace(key, std::make_unique<RemoteController>(*this)).first;
    return *it->second;
}

bool SimWorld::hasRemote(const QString &address) const {
    // Uses the same normalisation as remote() but never creates an entry.
    return m_remotes.count(address.trimmed().toLower()) != 0;
}

RobotState &SimWorld::linkade(const QString &connection) {
    const QString text = connection.trimmed();
    // The trimmed text is validated before any state is created or returned.
    checkLinkadeConnection(QStringLiteral("ozarProv.Torvane.Linkade"), text);
    // operator[] creates a default RobotState on the first use of a connection; the key ignores
    // case.
    return m_linkades[text.toLower()];
}

void SimWorld::record(const QString &object, const QString &member, const QList<Variant> &args, bool put) {
    JournalEntry entry{object, member, put, args};
    // The "=" suffix keeps a put distinct from a get of the same member. m_distinct keeps
    // first-seen order and stores no arguments.
    const QString key = object + QLatin1Char('\n') + member + (put ? QStringLiteral("=") : QString());
    if (!m_distinctKeys.contains(key)) {
        m_distinctKeys.insert(key);
        m_distinct.append(JournalEntry{object, member, put, {}});
    }
    if (m_journalFile) {
        m_journalFile->write((entry.text() + QLatin1Char('\n')).toUtf8());
        // Flushing after every line keeps the file current even while the in-memory journal is
        // trimmed.
        m_journalFile->flush();
    }
    if (m_journal.size() >= kJournalLimit)
        m_journal.remove(0, kJournalLimit / 2);
    m_journal.append(std::move(entry));
}

QStringList SimWorld::journalTexts() const {
    QStringList out;
    out.reserve(m_journal.size());
    for (const JournalEntry &e : m_journal)
        out.append(e.text());
    return out;
}

void SimWorld::setJournalFile(const QString &path) {
    // The old file is released first, so an empty path simply turns the file off, and a failed
    // open leaves no file set before throwing.
    m_journalFile.reset();
    if (path.isEmpty())
        return;
    auto file = std::make_unique<QFile>(path);
    if (!file->open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text))
        throw AutomationError(
            ErrNo::PathFileAccess,
            QStringLiteral("The call journal \"%1\" cannot be written: %2").arg(path, file->errorString()));
    m_journalFile = std::move(file);
}

void SimWorld::injectFault(const FaultRule &rule) {
    m_faults.append(rule);
}

// Rules are tried in insertion order. The member is compared without case, and a trailing "=" on
// the rule limits it to puts. A non-empty rule name must match either the object name or the
// argument name. A rule without every is removed before its error is thrown, so it fires once.
void SimWorld::checkFault(const QString &member, bool put, const QString &objectName,
                          const QString &argName) {
    for (qsizetype i = 0; i < m_faults.size(); ++i) {
        const FaultRule &rule = m_faults[i];
        QString ruleMember = rule.member;
        const bool putOnly = ruleMember.endsWith(QLatin1Char('='));
        if (putOnly)
            ruleMember.chop(1);
        if (ruleMember.compare(member, Qt::CaseInsensitive) != 0 || (putOnly && !put))
            continue;
        if (!rule.name.isEmpty() && rule.name.compare(objectName, Qt::CaseInsensitive) != 0 &&
            rule.name.compare(argName, Qt::CaseInsensitive) != 0)
            continue;
        const AutomationError error(rule.number, rule.description);
        if (!rule.every)
            m_faults.removeAt(i);
        throw error;
    }
}

QDateTime SimWorld::now() const {
    return m_clock();
}

double SimWorld::nextStamp() {
    const double clock = Variant::dateTimeToOleDate(now());
    // Stamps strictly increase: when the clock has not moved past the last stamp, the next
    // representable double above it is used instead.
    const double next = std::nextafter(m_lastStamp, INFINITY);
    m_lastStamp = qMax(clock, next);
    return m_lastStamp;
}

void SimWorld::registerExtension(const QString &progId, ExtensionBehaviour behaviour) {
    // The key is lower-cased, so registering the same prog ID again in another case replaces the
    // earlier behaviour.
    m_extensions.insert(progId.toLower(), std::move(behaviour));
}

std::optional<ExtensionBehaviour> SimWorld::extension(const QString &progId) const {
    // The lookup also trims the prog ID, which registerExtension does not.
    const auto it = m_extensions.constFind(progId.trimmed().toLower());
    if (it == m_extensions.constEnd())
        return std::nullopt;
    return *it;
}

} // namespace ozarsim
