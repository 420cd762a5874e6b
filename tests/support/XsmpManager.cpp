/*
 * Runs a minimal X session management server for tests: the constructor sets up SMlib with
 * `newClient` and listens on a socket of its own, and `pump` polls that socket and every accepted
 * ICE connection, accepting new ones and handing arrived messages to libSM. libSM then calls the
 * callbacks that `newClient` installed, and each gets the same `State`, where it records
 * registration, interaction and save answers. The expected order is: construct, start the client
 * with the address, pump until it registers, then `save` or `die` and pump again to collect the
 * answers.
 */
#include "tests/support/XsmpManager.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QList>
#include <QStringList>

#include <X11/ICE/ICElib.h>
#include <X11/SM/SMlib.h>

#include <cstdlib>
#include <vector>

#include <poll.h>
#include <unistd.h>

struct XsmpManager::State {
    QString failure;
    QString address;
    int listenCount = 0;
    IceListenObj *listeners = nullptr;
    // Connections accepted whose ICE set-up is still going on, then the one client's.
    QList<IceConn> connections;
    SmsConn client = nullptr;
    // Allocated by SmsGenerateClientID and released with std::free here and in the destructor.
    char *clientId = nullptr;
    bool registered = false;
    bool closed = false;
    // True while a save without shutdown is in progress; `saveYourselfDone` then also sends
    // SaveComplete.
    bool checkpoint = false;
    Answers answers;

    // Removing it from the list first lets `pump` skip a connection closed earlier in the same
    // round. With shutdown negotiation off, IceCloseConnection closes at once.
    void dropConnection(IceConn connection) {
        connections.removeAll(connection);
        IceSetShutdownNegotiation(connection, False);
        IceCloseConnection(connection);
    }
};

namespace {

// ICE's own handlers end the process on a broken connection; a test must go on and report it.
void ignoreIoError(IceConn) {}
void ignoreIceError(IceConn, Bool, int, unsigned long, int, int, IcePointer) {}
void ignoreSmsError(SmsConn, Bool, int, unsigned long, int, int, SmPointer) {}

// Any client that reaches the socket may connect: only the test's program is told its address.
Bool acceptHost(char *) {
    return True;
}

using State = XsmpManager::State;

State *stateOf(SmPointer data) {
    return static_cast<State *>(data);
}

// The callback owns `previousId` and frees it. A second registration replaces the ID and client of
// the first. Returning 0 refuses the registration.
Status registerClient(SmsConn connection, SmPointer data, char *previousId) {
    State *s = stateOf(data);
    std::free(previousId);
    std::free(s->clientId);
    s->clientId = SmsGenerateClientID(connection);
    if (!s->clientId)
        return 0;
    s->client = connection;
    s->registered = true;
    SmsRegisterClientReply(connection, s->clientId);
    return 1;
}

// Every request is granted at once and counted.
void interactRequest(SmsConn connection, SmPointer data, int) {
    ++stateOf(data)->answers.interactRequests;
    SmsInteract(connection);
}

void interactDone(SmsConn connection, SmPointer data, Bool cancelShutdown) {
    State *s = stateOf(data);
    s->answers.interactDone = true;
    // Combined with OR, so a later interaction that does not cancel keeps an earlier cancellation
    // recorded.
    s->answers.cancelShutdown = s->answers.cancelShutdown || cancelShutdown;
    // As a session manager does: every client hears that the session goes on.
    if (cancelShutdown)
        SmsShutdownCancelled(connection);
}

// Save requests from the client are ignored; only the test starts a save.
void saveYourselfRequest(SmsConn, SmPointer, int, Bool, int, Bool, Bool) {}

void saveYourselfPhase2Request(SmsConn connection, SmPointer) {
    SmsSaveYourselfPhase2(connection);
}

// `saveSucceeded` holds the last answer when the client reports more than once.
void saveYourselfDone(SmsConn connection, SmPointer data, Bool success) {
    State *s = stateOf(data);
    s->answers.saveDone = true;
    s->answers.saveSucceeded = success;
    if (s->checkpoint)
        SmsSaveComplete(connection);
}

// The SMS side is cleaned up before its ICE connection is closed. `closed` is set for any closing
// connection, not only the tracked client.
void closeConnection(SmsConn connection, SmPointer data, int count, char **reasons) {
    State *s = stateOf(data);
    SmFreeReasons(count, reasons);
    IceConn ice = SmsGetIceConnection(connection);
    SmsCleanUp(connection);
    if (s->client == connection)
        s->client = nullptr;
    s->closed = true;
    s->dropConnection(ice);
}

// The callback owns the properties; they are freed and not kept.
void setProperties(SmsConn, SmPointer, int count, SmProp **properties) {
    for (int i = 0; i < count; ++i)
        SmFreeProperty(properties[i]);
    std::free(properties);
}

void deleteProperties(SmsConn, SmPointer, int count, char **names) {
    for (int i = 0; i < count; ++i)
        std::free(names[i]);
    std::free(names);
}

// Always answers with an empty property list.
void getProperties(SmsConn connection, SmPointer) {
    SmsReturnProperties(connection, 0, nullptr);
}

// Every connection gets the same `State` pointer, so only one client's answers are tracked at a
// time.
Status newClient(SmsConn, SmPointer data, unsigned long *mask, SmsCallbacks *callbacks, char **) {
    *mask = SmsRegisterClientProcMask | SmsInteractRequestProcMask | SmsInteractDoneProcMask |
            SmsSaveYourselfRequestProcMask | SmsSaveYourselfP2RequestProcMask | SmsSaveYourselfDoneProcMask |
            SmsCloseConnectionProcMask | SmsSetPropertiesProcMask | SmsDeletePropertiesProcMask |
            SmsGetPropertiesProcMask;
    callbacks->register_client = {registerClient, data};
    callbacks->interact_request = {interactRequest, data};
    callbacks->interact_done = {interactDone, data};
    callbacks->save_yourself_request = {saveYourselfRequest, data};
    callbacks->save_yourself_phase2_request = {saveYourselfPhase2Request, data};
    callbacks->save_yourself_done = {saveYourselfDone, data};
    callbacks->close_connection = {closeConnection, data};
    callbacks->set_properties = {setProperties, data};
    callbacks->delete_properties = {deleteProperties, data};
    callbacks->get_properties = {getProperties, data};
    return 1;
}

} // namespace

XsmpManager::XsmpManager() : m(std::make_unique<State>()) {
    IceSetIOErrorHandler(ignoreIoError);
    IceSetErrorHandler(ignoreIceError);
    SmsSetErrorHandler(ignoreSmsError);
    char error[256] = {};
    if (!SmsInitialize("Grayloom tests", "1.0", newClient, m.get(), acceptHost, sizeof error, error)) {
        m->failure = QStringLiteral("SmsInitialize failed: ") + QString::fromLocal8Bit(error);
        return;
    }
    // A name of its own, so that managers one after another never share a socket.
    static int made = 0;
    // For example, the second manager in process 4242 listens as "grayloom-test-4242-2".
    QByteArray port = "grayloom-test-" + QByteArray::number(::getpid()) + '-' + QByteArray::number(++made);
    if (!IceListenForWellKnownConnections(port.data(), &m->listenCount, &m->listeners, sizeof error, error)) {
        m->failure = QStringLiteral("no ICE listener: ") + QString::fromLocal8Bit(error);
        return;
    }
    for (int i = 0; i < m->listenCount; ++i)
        IceSetHostBasedAuthProc(m->listeners[i], acceptHost);
    // Only the local socket: no network port takes part.
    char *ids = IceComposeNetworkIdList(m->listenCount, m->listeners);
    // The IDs are comma-separated; if several are local or unix, the last one is used.
    const QStringList all = QString::fromLocal8Bit(ids).split(QLatin1Char(','));
    std::free(ids);
    for (const QString &id : all) {
        if (id.startsWith(QLatin1String("local/")) || id.startsWith(QLatin1String("unix/")))
            m->address = id;
    }
    if (m->address.isEmpty())
        m->failure = QStringLiteral("no local ICE listener among ") + all.join(QLatin1Char(','));
}

// The client is cleaned up before its connection is dropped; connections still in ICE set-up are
// closed after it.
XsmpManager::~XsmpManager() {
    if (m->client) {
        IceConn ice = SmsGetIceConnection(m->client);
        SmsCleanUp(m->client);
        m->dropConnection(ice);
    }
    while (!m->connections.isEmpty())
        m->dropConnection(m->connections.first());
    std::free(m->clientId);
    if (m->listeners)
        IceFreeListenObjs(m->listenCount, m->listeners);
}

QString XsmpManager::address() const {
    return m->address;
}
QString XsmpManager::failure() const {
    return m->failure;
}
bool XsmpManager::clientRegistered() const {
    // After the client closes, `client` is null, so this turns false although `registered` stays
    // set.
    return m->registered && m->client;
}
bool XsmpManager::clientClosed() const {
    return m->closed;
}
const XsmpManager::Answers &XsmpManager::answers() const {
    return m->answers;
}

// Runs at least one round even for `ms` of 0. Each round rebuilds the poll list, because
// connections come and go: the first `listenCount` entries are listeners, and the rest index the
// `polled` snapshot.
void XsmpManager::pump(int ms) {
    QElapsedTimer timer;
    timer.start();
    do {
        std::vector<pollfd> fds;
        for (int i = 0; i < m->listenCount; ++i)
            fds.push_back({IceGetListenConnectionNumber(m->listeners[i]), POLLIN, 0});
        // A copy, so that connections dropped while messages are handled do not shift the indexes.
        const QList<IceConn> polled = m->connections;
        for (IceConn c : polled)
            fds.push_back({IceConnectionNumber(c), POLLIN, 0});
        // For example, with `ms` 100 and 30 elapsed, poll waits at most 70 ms.
        const int wait = int(qMax<qint64>(0, ms - timer.elapsed()));
        if (::poll(fds.data(), fds.size(), wait) <= 0)
            continue;
        for (size_t i = 0; i < fds.size(); ++i) {
            if (!(fds[i].revents & (POLLIN | POLLHUP | POLLERR)))
                continue;
            if (int(i) < m->listenCount) {
                IceAcceptStatus status;
                // A new connection still has its ICE set-up to finish; later messages on it
                // complete it.
                if (IceConn c = IceAcceptConnection(m->listeners[i], &status))
                    m->connections.append(c);
                continue;
            }
            IceConn c = polled[qsizetype(i) - m->listenCount];
            if (!m->connections.contains(c))
                continue; // closed by an earlier message of this round
            // On a read error, a tracked client is treated as closed before its connection is
            // dropped.
            if (IceProcessMessages(c, nullptr, nullptr) == IceProcessMessagesIOError) {
                if (m->client && SmsGetIceConnection(m->client) == c) {
                    SmsCleanUp(m->client);
                    m->client = nullptr;
                    m->closed = true;
                }
                m->dropConnection(c);
            }
        }
    } while (timer.elapsed() < ms);
}

void XsmpManager::save(bool shutdown, bool interactAny) {
    if (!m->client)
        return;
    // Clears the answers so they reflect only this save.
    m->answers = Answers();
    m->checkpoint = !shutdown;
    // Sends SaveYourself without the fast flag.
    SmsSaveYourself(m->client, SmSaveBoth, shutdown ? True : False,
                    interactAny ? SmInteractStyleAny : SmInteractStyleNone, False);
}

// Does nothing when no client is registered.
void XsmpManager::die() {
    if (m->client)
        SmsDie(m->client);
}
