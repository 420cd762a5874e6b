#pragma once

#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QString>
#include <QStringList>

#include <optional>

#include <fcntl.h>
#include <unistd.h>

// An X server of the test's own (Xvfb), started on a free display and stopped with the object. Tests
// that need real windows, decorations or X events run the program or a tool against it; when the
// server cannot start, `failure()` says why, and the test reports itself skipped with that reason.
class XvfbServer {
public:
    explicit XvfbServer(const QString &screen = QStringLiteral("1280x1024x24")) {
        const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
        if (xvfb.isEmpty()) {
            m_failure = QStringLiteral("Xvfb is not installed (Debian package xvfb)");
            return;
        }
        // The server writes the display number it chose to this pipe once it accepts clients.
        int fds[2];
        if (::pipe(fds) != 0) {
            m_failure = QStringLiteral("no pipe for Xvfb's display number");
            return;
        }
        m_server.setProgram(xvfb);
        m_server.setArguments({QStringLiteral("-displayfd"), QString::number(fds[1]), QStringLiteral("-screen"),
                               QStringLiteral("0"), screen, QStringLiteral("-nolisten"), QStringLiteral("tcp")});
        m_server.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_server.setChildProcessModifier([fd = fds[1]] { ::fcntl(fd, F_SETFD, 0); });
        m_server.start();
        ::close(fds[1]);
        if (!m_server.waitForStarted(10000)) {
            ::close(fds[0]);
            m_failure = QStringLiteral("Xvfb did not start: ") + m_server.errorString();
            return;
        }
        QByteArray number;
        char c = 0;
        while (::read(fds[0], &c, 1) == 1 && c != '\n')
            number.append(c);
        ::close(fds[0]);
        if (number.isEmpty()) {
            m_server.waitForFinished(2000);
            m_failure = QStringLiteral("Xvfb gave no display number (it exited with code %1)")
                            .arg(m_server.exitCode());
            return;
        }
        m_display = QStringLiteral(":") + QString::fromLatin1(number);
    }

    ~XvfbServer() {
        if (m_server.state() != QProcess::NotRunning) {
            m_server.terminate();
            if (!m_server.waitForFinished(5000)) {
                m_server.kill();
                m_server.waitForFinished(2000);
            }
        }
    }

    XvfbServer(const XvfbServer &) = delete;
    XvfbServer &operator=(const XvfbServer &) = delete;

    bool running() const { return !m_display.isEmpty(); }
    QString failure() const { return m_failure; }
    QString display() const { return m_display; }

    // The system environment with DISPLAY on this server and the xcb platform.
    QProcessEnvironment environment() const {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DISPLAY"), m_display);
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        env.remove(QStringLiteral("WAYLAND_DISPLAY"));
        return env;
    }

    // Runs a short tool (xdotool, import, xprop) on this server; its standard output, or a null
    // nothing when it failed.
    std::optional<QString> run(const QString &program, const QStringList &arguments, int timeoutMs = 20000) const {
        QProcess tool;
        tool.setProcessEnvironment(environment());
        tool.start(program, arguments);
        if (!tool.waitForFinished(timeoutMs) || tool.exitStatus() != QProcess::NormalExit || tool.exitCode() != 0)
            return std::nullopt;
        return QString::fromLocal8Bit(tool.readAllStandardOutput());
    }

private:
    QProcess m_server;
    QString m_display;
    QString m_failure;
};
