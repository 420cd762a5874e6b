#include "app/CalWizBus.h"

#include "app/Startup.h"
#include "core/Forms.h"
#include "platform/Services.h"
#include "robot/frmCalWiz.h"

#include <QApplication>
#include <QDBusConnectionInterface>
#include <QDBusReply>
#include <QDBusServiceWatcher>

QString CalWizBus::ErrorText(const AutomationError &error) {
    return QStringLiteral("ERROR 0x") + QString::number(quint32(error.number()), 16).toUpper() +
           QStringLiteral(" : ") + error.description();
}

// --- The object on the bus -------------------------------------------------------------------------------

CalWizBusObject::CalWizBusObject(std::function<void(const QString &)> onCall, QObject *parent)
    : QObject(parent), m_onCall(std::move(onCall)) {}

void CalWizBusObject::Show() {
    serve(&clsCalWiz::Show);
}

void CalWizBusObject::Show(const QDBusVariant &vntOpt) {
    Q_UNUSED(vntOpt);
    serve(&clsCalWiz::Show);
}

void CalWizBusObject::Hide() {
    serve(&clsCalWiz::Hide);
}

void CalWizBusObject::Hide(const QDBusVariant &vntOpt) {
    Q_UNUSED(vntOpt);
    serve(&clsCalWiz::Hide);
}

void CalWizBusObject::serve(void (clsCalWiz::*member)(const Variant &)) {
    try {
        (m_calWiz.*member)(Variant());
    } catch (...) {
        const QString text = CalWizBus::ErrorText(currentAutomationError());
        if (calledFromDBus())
            sendErrorReply(CalWizBus::kErrorName, text);
    }
    if (m_onCall)
        m_onCall(calledFromDBus() ? message().service() : QString());
}

// --- The server ------------------------------------------------------------------------------------------

CalWizServer::CalWizServer(QDBusConnection bus, QObject *parent)
    : QObject(parent), m_bus(std::move(bus)), m_lifetime(*this, *this) {
    m_clock.start();
    m_idleTimer.setSingleShot(true);
    connect(&m_idleTimer, &QTimer::timeout, this, &CalWizServer::check);
    m_callerCheck.setInterval(1000);
    connect(&m_callerCheck, &QTimer::timeout, this, [this] {
        bool gone = false;
        for (const QString &caller : m_lifetime.callers()) {
            if (!m_bus.interface()->isServiceRegistered(caller).value()) {
                m_watcher->removeWatchedService(caller);
                m_lifetime.callerGone(caller);
                gone = true;
            }
        }
        if (m_lifetime.callers().isEmpty())
            m_callerCheck.stop();
        if (gone)
            scheduleCheck();
    });
}

CalWizServer::~CalWizServer() {
    if (m_object)
        m_bus.unregisterObject(CalWizBus::kPath);
}

bool CalWizServer::start(QString *error) {
    if (!m_bus.isConnected()) {
        *error = QStringLiteral("No D-Bus session bus: ") + m_bus.lastError().message();
        return false;
    }
    // Without the variant's type known first, the description of the object leaves out the forms that
    // take one.
    qRegisterMetaType<QDBusVariant>();
    m_watcher = new QDBusServiceWatcher(this);
    m_watcher->setConnection(m_bus);
    m_watcher->setWatchMode(QDBusServiceWatcher::WatchForUnregistration);
    connect(m_watcher, &QDBusServiceWatcher::serviceUnregistered, this, [this](const QString &name) {
        m_watcher->removeWatchedService(name);
        m_lifetime.callerGone(name);
        scheduleCheck();
    });
    m_bus.connect(QString(), QStringLiteral("/org/freedesktop/DBus/Local"),
                  QStringLiteral("org.freedesktop.DBus.Local"), QStringLiteral("Disconnected"), this,
                  SLOT(busDisconnected()));
    m_object = new CalWizBusObject([this](const QString &caller) { callReceived(caller); }, this);
    if (!m_bus.registerObject(CalWizBus::kPath, m_object, QDBusConnection::ExportAllSlots)) {
        *error = QStringLiteral("The object %1 cannot be registered: %2")
                     .arg(CalWizBus::kPath, m_bus.lastError().message());
        return false;
    }
    const QDBusReply<QDBusConnectionInterface::RegisterServiceReply> reply =
        m_bus.interface()->registerService(CalWizBus::kService, QDBusConnectionInterface::DontQueueService,
                                           QDBusConnectionInterface::DontAllowReplacement);
    if (!reply.isValid()) {
        *error = QStringLiteral("The name %1 cannot be taken: %2")
                     .arg(CalWizBus::kService, reply.error().message());
        return false;
    }
    // Not taken: another instance serves already, and this one ends quietly.
    error->clear();
    return reply.value() == QDBusConnectionInterface::ServiceRegistered;
}

AutomationLifetime::Verdict CalWizServer::run() {
    // A hidden wizard or a closed message box must not end the program.
    QApplication::setQuitOnLastWindowClosed(false);
    const qint64 idle = m_lifetime.msecsToIdleEnd();
    if (idle >= 0)
        m_idleTimer.start(int(idle));
    check();
    if (m_verdict == AutomationLifetime::Verdict::Live)
        m_loop.exec();
    if (m_verdict == AutomationLifetime::Verdict::EndBusLost) {
        // No client can answer a question any more. The windows go only here, with every box's loop
        // ended: one deleted under an open box would be gone when the code that opened the box goes on.
        if (frmCalWiz *wizard = frmCalWiz::Loaded())
            wizard->UnloadWithoutQuestion();
        for (Form *form : Forms::Loaded())
            Forms::Unload(form, vbAppWindows);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    return m_verdict;
}

void CalWizServer::busDisconnected() {
    m_lifetime.busLost();
    // This may run inside the loop of a box or dialog the wizard opened (its close question), which
    // would keep the serving loop from ending until someone answered; nobody can any more.
    Services::setUnattended(true);
    check();
}

qint64 CalWizServer::elapsedMsecs() const {
    return m_clock.elapsed();
}

void CalWizServer::watch(const QString &uniqueName) {
    m_watcher->addWatchedService(uniqueName);
    m_callerCheck.start();
}

void CalWizServer::callReceived(const QString &caller) {
    m_lifetime.callReceived(caller);
    // The windows a call loaded keep the program alive until they go.
    for (Form *form : Forms::Loaded()) {
        if (QWidget *widget = form->formWidget())
            connect(widget, &QObject::destroyed, this, &CalWizServer::scheduleCheck, Qt::UniqueConnection);
    }
    scheduleCheck();
}

void CalWizServer::scheduleCheck() {
    if (m_checkPending)
        return;
    m_checkPending = true;
    QMetaObject::invokeMethod(this, &CalWizServer::check, Qt::QueuedConnection);
}

void CalWizServer::check() {
    m_checkPending = false;
    m_verdict = m_lifetime.verdict(!Forms::Loaded().isEmpty());
    if (m_verdict == AutomationLifetime::Verdict::Live)
        return;
    m_idleTimer.stop();
    m_loop.quit();
}

int ServeAutomation() {
    CalWizServer server(QDBusConnection::sessionBus());
    QString error;
    if (!server.start(&error)) {
        if (!error.isEmpty())
            ShowStartupError(AutomationError(ErrNo::InvalidProcedureCall, error));
        return 1;
    }
    server.run();
    return 0;
}
