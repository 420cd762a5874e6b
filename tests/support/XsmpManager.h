#pragma once

#include <QString>

#include <memory>

// A session manager of the test's own, on the server side of the X session management protocol (libSM
// over ICE), as a desktop's session manager (xsm, a desktop environment's) talks to its clients. A program
// started with SESSION_MANAGER set to `address()` registers with it; the test then sends it the messages
// of a checkpoint or of the session's end and reads what the client answered. Nothing runs in the
// background: `pump` handles what arrived.
class XsmpManager {
public:
    XsmpManager();
    ~XsmpManager();
    XsmpManager(const XsmpManager &) = delete;
    XsmpManager &operator=(const XsmpManager &) = delete;

    // Empty when the manager could not listen; `failure()` then says why.
    QString address() const;
    QString failure() const;

    // Handles the messages that arrive within `ms` milliseconds (connections, registration, answers).
    void pump(int ms);

    // What the registered client said since the last save was sent.
    struct Answers {
        int interactRequests = 0;
        bool interactDone = false;
        bool cancelShutdown = false; // the interaction ended cancelling the session's end
        bool saveDone = false;
        bool saveSucceeded = false;
    };
    bool clientRegistered() const;
    bool clientClosed() const;
    const Answers &answers() const;

    // SaveYourself to the client: save both ways, with or without the session's end, interaction allowed
    // (any) or not (none). The manager lets the client interact as soon as it asks.
    void save(bool shutdown, bool interactAny);
    // Die: the session ends.
    void die();

    // What the protocol's callbacks share.
    struct State;

private:
    std::unique_ptr<State> m;
};
