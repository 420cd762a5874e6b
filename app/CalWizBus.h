#pragma once

#include "app/AutomationLifetime.h"
#include "platform/AutomationError.h"
#include "robot/clsCalWiz.h"

#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusVariant>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>

class QDBusServiceWatcher;

// Where automation clients find the calibration wizard.
namespace CalWizBus {
inline const QString kService = QStringLiteral("org.grayloom.Grayloom");
inline const QString kPath = QStringLiteral("/clsCalWiz");
inline const QString kInterface = QStringLiteral("org.grayloom.clsCalWiz");
inline const QString kErrorName = QStringLiteral("org.grayloom.clsCalWiz.Error");

// The message of a failed call: "ERROR 0x", the number in upper-case hexadecimal, " : " and the
// description.
QString ErrorText(const AutomationError &error);
} // namespace CalWizBus

// The automation class on the bus. Each method also takes one variant, which it ignores; a failure
// answers the caller with the error above.
class CalWizBusObject : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.grayloom.clsCalWiz")
public:
    // onCall runs after every call, with the caller's unique bus name.
    explicit CalWizBusObject(std::function<void(const QString &)> onCall, QObject *parent = nullptr);

public Q_SLOTS:
    void Show();
    void Show(const QDBusVariant &vntOpt);
    void Hide();
    void Hide(const QDBusVariant &vntOpt);

private:
    void serve(void (clsCalWiz::*member)(const Variant &));

    clsCalWiz m_calWiz;
    std::function<void(const QString &)> m_onCall;
};

// Serves the automation class on a bus until the program's lifetime ends.
class CalWizServer : public QObject,
                     private AutomationLifetime::Clock,
                     private AutomationLifetime::CallerWatcher {
    Q_OBJECT
public:
    explicit CalWizServer(QDBusConnection bus, QObject *parent = nullptr);
    ~CalWizServer() override;

    // Registers the object, then takes the bus name without queueing. False when the bus is not there
    // (error says why) or when another instance holds the name (error stays empty).
    bool start(QString *error);
    // Runs events until the lifetime ends. A lost bus closes the open boxes and dialogs, answers any
    // later one at once, and unloads the windows without their close question.
    AutomationLifetime::Verdict run();

private Q_SLOTS:
    void busDisconnected();

private:
    qint64 elapsedMsecs() const override;
    void watch(const QString &uniqueName) override;
    void callReceived(const QString &caller);
    void scheduleCheck();
    void check();

    QDBusConnection m_bus;
    QElapsedTimer m_clock;
    QDBusServiceWatcher *m_watcher = nullptr;
    AutomationLifetime m_lifetime;
    CalWizBusObject *m_object = nullptr;
    QTimer m_idleTimer;
    // Asks the bus now and then whether each caller is still there: a caller that left before its
    // watch was in place sends no notice of its going.
    QTimer m_callerCheck;
    QEventLoop m_loop;
    AutomationLifetime::Verdict m_verdict = AutomationLifetime::Verdict::Live;
    bool m_checkPending = false;
};

// The automation start after start-up: serves the session bus, and shows the start-up error box when
// there is none. Returns the process's exit code.
int ServeAutomation();
