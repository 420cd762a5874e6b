#include "platform/ozar/sim/SimWorld.h"

#include "platform/AutomationError.h"
#include "platform/ozar/sim/ImageCommands.h"

#include <cmath>

namespace ozarsim {

namespace {

// Keeps memory bounded in a long session that polls every 100 ms; the journal file keeps everything.
constexpr qsizetype kJournalLimit = 200000;

QString argText(const Variant &v) {
    switch (v.vt()) {
    case VT_EMPTY:
        return QStringLiteral("Empty");
    case VT_NULL:
        return QStringLiteral("Null");
    case VT_BSTR: {
        QString s = v.rawString();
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
        if (a.elemType() == VT_UI1)
            return QStringLiteral("Bytes(%1)").arg(a.size());
        QStringList parts;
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

} // namespace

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

RemoteController::RemoteController(SimWorld &world) : vexa(std::make_unique<ImageProvider>(world)) {}

SimWorld::SimWorld()
    : m_localVexa(std::make_unique<ImageProvider>(*this)),
      m_clock([] { return QDateTime::currentDateTime(); }) {
    // The extension every installation has: it answers with what it was given and its type.
    registerExtension(QStringLiteral("Grayloom.Echo"), [](const QString &command, const Variant &value) {
        return Variant(
            VariantArray::fromList(VT_VARIANT, {Variant(command), value, Variant(varTypeName(value.vt()))}));
    });
}

SimWorld::~SimWorld() = default;

RemoteController &SimWorld::remote(const QString &address) {
    const QString key = address.trimmed().toLower();
    auto it = m_remotes.find(key);
    if (it == m_remotes.end())
        it = m_remotes.emplace(key, std::make_unique<RemoteController>(*this)).first;
    return *it->second;
}

bool SimWorld::hasRemote(const QString &address) const {
    return m_remotes.count(address.trimmed().toLower()) != 0;
}

RobotState &SimWorld::linkade(const QString &connection) {
    return m_linkades[connection.trimmed().toLower()];
}

void SimWorld::record(const QString &object, const QString &member, const QList<Variant> &args, bool put) {
    JournalEntry entry{object, member, put, args};
    if (m_journalFile) {
        m_journalFile->write((entry.text() + QLatin1Char('\n')).toUtf8());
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
    const double next = std::nextafter(m_lastStamp, INFINITY);
    m_lastStamp = qMax(clock, next);
    return m_lastStamp;
}

void SimWorld::registerExtension(const QString &progId, ExtensionBehaviour behaviour) {
    m_extensions.insert(progId.toLower(), std::move(behaviour));
}

std::optional<ExtensionBehaviour> SimWorld::extension(const QString &progId) const {
    const auto it = m_extensions.constFind(progId.trimmed().toLower());
    if (it == m_extensions.constEnd())
        return std::nullopt;
    return *it;
}

} // namespace ozarsim
