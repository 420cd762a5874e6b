#pragma once

// What the robot-connection dialog decides without its widgets: the settings a user confirmed, whether
// a new choice needs a new connection, and the option texts the controller providers take.

#include <QString>
#include <QtGlobal>

#include <array>
#include <optional>

// The controller kinds the dialog offers, in the order of its option buttons.
enum class RobotKind : qint32 {
    Linkade = 0, // ZT5 and ZT7 controllers, over Ethernet or a serial port
    ZT8 = 1,     // ZT8 controllers, over Ethernet only
};

// The devices, in the order of the dialog's option buttons.
enum class RobotDevice : qint32 {
    Ethernet = 0,
    Serial = 1,
};

using IPv4Bytes = std::array<quint8, 4>;

// One set of the dialog's choices: what the controls show, or what the user last confirmed with OK.
struct RobotConnSettings {
    RobotKind kind = RobotKind::Linkade;
    RobotDevice device = RobotDevice::Ethernet;
    IPv4Bytes address{127, 0, 0, 1};
    qint16 portIndex = -1; // list position of the serial port; -1 when the list is empty
    qint16 baudIndex = 0;  // list position of the baud rate
    QString idMin = QStringLiteral("11");
    QString idMax = QStringLiteral("20");

    bool operator==(const RobotConnSettings &) const = default;

    // Whether a connection made with `confirmed` also serves these choices: the same kind, the same
    // device and the same parameters of that device. The parameters of the other device and the
    // number range do not count.
    bool sameConnection(const RobotConnSettings &confirmed) const;
};

namespace RobotConn {

// The provider's option text and the ProgID it goes to.
struct ProviderOption {
    QString progId;
    QString option;
};

constexpr qint32 kBaudRates[] = {9600, 19200, 38400, 57600, 115200};

// The device option: "eth:" and the dotted address, or "com:", the port number, ":", the baud rate and
// ":N:8:1". A serial option with no port raises 5 (invalid procedure call).
QString deviceOption(RobotDevice device, const IPv4Bytes &address, std::optional<qint32> port,
                     qint32 baudRate);

// The provider and its option for a device option: "conn=" + the device option for ZT5/ZT7, "Server=" +
// the device option without its first four characters for ZT8.
ProviderOption providerOption(RobotKind kind, const QString &deviceOption);

// The four bytes of a dotted IPv4 address ("192.0.2.7"), or nothing for any other text (a host name,
// an IPv6 address, a number out of range).
std::optional<IPv4Bytes> parseIPv4(const QString &text);

// Whether a Min or Max ID text is a number (blanks around it, a sign, "." as the decimal point, an
// exponent, "&H" and "&O" forms). A number beyond a double is none.
bool isNumberText(const QString &text);

} // namespace RobotConn
