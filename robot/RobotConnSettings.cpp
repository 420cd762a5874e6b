/*
 * Implements the robot-connection dialog's logic. sameConnection decides whether confirmed
 * settings still fit, deviceOption and providerOption build the provider's option texts, and
 * parseIPv4 and isNumberText check typed text.
 */
#include "robot/RobotConnSettings.h"

#include "platform/AutomationError.h"
#include "platform/Variant.h"

#include <QStringList>

bool RobotConnSettings::sameConnection(const RobotConnSettings &confirmed) const {
    if (kind != confirmed.kind || device != confirmed.device)
        return false;
    // For Ethernet only the address counts, and for serial only the two list indexes.
    if (device == RobotDevice::Ethernet)
        return address == confirmed.address;
    return portIndex == confirmed.portIndex && baudIndex == confirmed.baudIndex;
}

namespace RobotConn {

QString deviceOption(RobotDevice device, const IPv4Bytes &address, std::optional<qint32> port,
                     qint32 baudRate) {
    if (device == RobotDevice::Serial) {
        if (!port)
            throw AutomationError(ErrNo::InvalidProcedureCall);
        return QStringLiteral("com:%1:%2:N:8:1").arg(*port).arg(baudRate);
    }
    return QStringLiteral("eth:%1.%2.%3.%4").arg(address[0]).arg(address[1]).arg(address[2]).arg(address[3]);
}

ProviderOption providerOption(RobotKind kind, const QString &deviceOption) {
    if (kind == RobotKind::ZT8)
        return {QStringLiteral("ozarProv.Torvane.ZT8"), QStringLiteral("Server=") + deviceOption.mid(4)};
    return {QStringLiteral("ozarProv.Torvane.Linkade"), QStringLiteral("conn=") + deviceOption};
}

std::optional<IPv4Bytes> parseIPv4(const QString &text) {
    const QStringList parts = text.split(QLatin1Char('.'));
    if (parts.size() != 4)
        return std::nullopt;
    IPv4Bytes bytes{};
    for (int i = 0; i < 4; ++i) {
        const QString &part = parts[i];
        // A part may have at most three digits, so "0255" fails even though its value fits, while
        // "007" passes as 7.
        if (part.isEmpty() || part.size() > 3)
            return std::nullopt;
        for (QChar c : part) {
            if (c < QLatin1Char('0') || c > QLatin1Char('9'))
                return std::nullopt;
        }
        const int value = part.toInt();
        if (value > 255)
            return std::nullopt;
        bytes[size_t(i)] = quint8(value);
    }
    return bytes;
}

bool isNumberText(const QString &text) {
    try {
        return parseAutomationNumber(text, QLatin1Char('.')).has_value();
    } catch (const AutomationError &) {
        return false;
    }
}

} // namespace RobotConn
