/*
 * Holds the text grid of a look-up table for a table view and converts between that grid and
 * numbers. readLutAnswer checks the provider's nested arrays in full and returns each level with
 * its display text. setTable copies those texts into the grid, and edits arrive through setData
 * and setCellText as plain text. toBytes parses and range-checks every cell only when bytes are
 * needed, using acceptedLutLevel as the rule for which texts count as a level. Faults are raised
 * as AutomationError with an error number and a description naming the faulty element.
 */
#include "tools/LutTableModel.h"

#include "platform/AutomationError.h"

#include <cmath>

namespace {

const char *const kChannelNames[] = {"R", "G", "B"};

QString channelName(int channel) {
    // channel must be 0..2; the table index is not checked.
    return QLatin1String(kChannelNames[channel]);
}

// One dimension covering first..last, or the fault as error 13 or 9.
const VariantArray &coveringArray(const Variant &value, qint32 first, qint32 last, const QString &what,
                                  const QString &elements) {
    // A value that is not an array, or has more than one dimension, is error 13. Bounds that do
    // not cover first..last are error 9. Wider bounds pass, and only first..last are read.
    if (!value.isArray() || value.array().dims() != 1)
        throw AutomationError(ErrNo::TypeMismatch, classicErrorDescription(ErrNo::TypeMismatch) +
                                                       QStringLiteral(": ") + what +
                                                       QStringLiteral(" is no list of ") + elements);
    const VariantArray &array = value.array();
    if (array.lBound() > first || array.uBound() < last)
        throw AutomationError(ErrNo::SubscriptOutOfRange,
                              classicErrorDescription(ErrNo::SubscriptOutOfRange) + QStringLiteral(": ") +
                                  what +
                                  QStringLiteral(" holds %1 %2 to %3, not %4 to %5")
                                      .arg(elements)
                                      .arg(array.lBound())
                                      .arg(array.uBound())
                                      .arg(first)
                                      .arg(last));
    return array;
}

} // namespace

std::optional<double> acceptedLutLevel(const QString &text) {
    try {
        const std::optional<double> number = parseAutomationNumber(text, RegionalSettings::decimalPoint());
        if (!number)
            return std::nullopt;
        // The range test uses the rounded value: 255.4 rounds to 255 and is accepted, while 255.6
        // rounds to 256 and is refused.
        const qint32 rounded = RoundToLong(*number);
        if (rounded < 0 || rounded > 255)
            return std::nullopt;
        // The unrounded number is returned; toBytes rounds it again in the same way.
        return number;
    } catch (const AutomationError &) {
        // Too large for a double or for a whole number: no level either.
        return std::nullopt;
    }
}

LutTable readLutAnswer(const Variant &answer) {
    const VariantArray &channels =
        coveringArray(answer, 0, 2, QStringLiteral("the look-up table"), QStringLiteral("channels"));
    LutTable table;
    for (int c = 0; c < 3; ++c) {
        const QString what = QStringLiteral("the ") + channelName(c) + QStringLiteral(" channel");
        // Channels are checked in turn, but the table is returned only after all three pass, so a
        // fault in B discards R and G too.
        const Variant channel = channels.get({c});
        const VariantArray &levels = coveringArray(channel, 0, 255, what, QStringLiteral("levels"));
        for (qint32 i = 0; i < 256; ++i) {
            const Variant level = levels.get({i});
            // Booleans count as numeric in Variant but are refused here. NaN and infinities are
            // refused as well.
            const bool number = level.isNumeric() && level.vt() != VT_BOOL && std::isfinite(level.toR8());
            if (!number)
                throw AutomationError(ErrNo::TypeMismatch,
                                      classicErrorDescription(ErrNo::TypeMismatch) +
                                          QStringLiteral(": level %1 of %2 (%3) is no number")
                                              .arg(i)
                                              .arg(what, varTypeName(level.vt())));
            table.levels[size_t(c)][size_t(i)] = level.toR8();
            // The text is kept beside the number so the grid shows the value as the provider sent
            // it.
            table.texts[size_t(c)][size_t(i)] = level.toDisplayText();
        }
    }
    return table;
}

LutTableModel::LutTableModel(QObject *parent)
    : QAbstractTableModel(parent), m_headers{QString(), QStringLiteral("R"), QStringLiteral("G"),
                                             QStringLiteral("B")} {}

int LutTableModel::rowCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : kLevels;
}

int LutTableModel::columnCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : kColumns;
}

QVariant LutTableModel::data(const QModelIndex &index, int role) const {
    if (!index.isValid() || index.row() >= kLevels || index.column() >= kColumns)
        return {};
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        // Column 0 is derived from the row and not stored; value columns are shifted down by one
        // into m_cells.
        if (index.column() == 0)
            return QString::number(index.row());
        return m_cells[size_t(index.row())][size_t(index.column() - 1)];
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(Qt::Alignment(Qt::AlignRight | Qt::AlignVCenter));
    default:
        return {};
    }
}

QVariant LutTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || section < 0 || section >= kColumns)
        return QAbstractTableModel::headerData(section, orientation, role);
    if (role == Qt::DisplayRole)
        return m_headers[size_t(section)];
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(Qt::Alignment(Qt::AlignRight | Qt::AlignVCenter));
    return {};
}

bool LutTableModel::setHeaderData(int section, Qt::Orientation orientation, const QVariant &value, int role) {
    if (orientation != Qt::Horizontal || section < 0 || section >= kColumns ||
        (role != Qt::EditRole && role != Qt::DisplayRole))
        return false;
    m_headers[size_t(section)] = value.toString();
    emit headerDataChanged(orientation, section, section);
    return true;
}

Qt::ItemFlags LutTableModel::flags(const QModelIndex &index) const {
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (index.column() > 0)
        f |= Qt::ItemIsEditable;
    return f;
}

bool LutTableModel::setData(const QModelIndex &index, const QVariant &value, int role) {
    // Column 0 is refused here too, so the index column stays read-only even if a view ignores
    // flags.
    if (role != Qt::EditRole || !index.isValid() || index.column() == 0 || index.row() >= kLevels ||
        index.column() >= kColumns)
        return false;
    setCellText(index.row(), index.column() - 1, value.toString());
    return true;
}

QString LutTableModel::cellText(int level, int channel) const {
    return m_cells[size_t(level)][size_t(channel)];
}

void LutTableModel::setCellText(int level, int channel, const QString &text) {
    QString &cell = m_cells[size_t(level)][size_t(channel)];
    // An unchanged text emits nothing, so setting a cell to its own value triggers no views.
    if (cell == text)
        return;
    cell = text;
    const QModelIndex changed = index(level, channel + 1);
    emit dataChanged(changed, changed, {Qt::DisplayRole, Qt::EditRole});
}

void LutTableModel::setTable(const LutTable &table) {
    for (int level = 0; level < kLevels; ++level) {
        // texts is indexed channel by level and m_cells level by channel, so the indexes swap
        // here.
        for (int c = 0; c < 3; ++c)
            m_cells[size_t(level)][size_t(c)] = table.texts[size_t(c)][size_t(level)];
    }
    // One notice covers all 768 value cells.
    emit dataChanged(index(0, 1), index(kLevels - 1, kColumns - 1), {Qt::DisplayRole, Qt::EditRole});
}

std::array<QByteArray, 3> LutTableModel::toBytes() const {
    std::array<QByteArray, 3> bytes;
    for (int c = 0; c < 3; ++c) {
        bytes[size_t(c)].resize(kLevels);
        for (int level = 0; level < kLevels; ++level) {
            const QString &text = m_cells[size_t(level)][size_t(c)];
            if (const std::optional<double> number = acceptedLutLevel(text)) {
                // Halves go to even: "12.5" becomes 12 and "13.5" becomes 14.
                bytes[size_t(c)][level] = char(quint8(RoundToLong(*number)));
                continue;
            }
            // No number at all is a type mismatch; a number beyond a byte, or beyond a double, overflows.
            bool isNumber = true;
            try {
                // This parse only chooses the error number. A text that parses, or that throws
                // because it is too large, keeps isNumber true and gives overflow; only a text
                // with no number at all gives a type mismatch.
                isNumber = parseAutomationNumber(text, RegionalSettings::decimalPoint()).has_value();
            } catch (const AutomationError &) {
            }
            const qint32 error = isNumber ? ErrNo::Overflow : ErrNo::TypeMismatch;
            // The throw stops at the first bad cell, scanning all of R before G and B, so the cell
            // it names is the first in that order.
            throw AutomationError(error, classicErrorDescription(error) +
                                             QStringLiteral(": the %1 level of input %2 (\"%3\") is %4")
                                                 .arg(channelName(c))
                                                 .arg(level)
                                                 .arg(text, isNumber ? QStringLiteral("no level 0 to 255")
                                                                     : QStringLiteral("no number")));
        }
    }
    return bytes;
}
