#pragma once

#include "platform/Variant.h"

#include <QAbstractTableModel>
#include <QByteArray>
#include <QString>

#include <array>
#include <optional>

// The output levels of one look-up table: channel (R, G, B) by input level 0..255.
using LutLevels = std::array<std::array<double, 256>, 3>;

// A typed output level when it is accepted: a number under the regional settings whose value, rounded
// with halves to even, lies in 0..255. The number itself is returned, unrounded. Texts that are no
// number ("True" included) and numbers too large to round give none; nothing raises.
std::optional<double> acceptedLutLevel(const QString &text);

// One table as read from the provider: each level's number and the text a cell shows of it.
struct LutTable {
    LutLevels levels{};
    std::array<std::array<QString, 256>, 3> texts;
};

// Reads the provider's answer to "GetLUT": an array covering indexes 0..2 (R, G, B) of arrays covering
// 0..255, every element a finite number (a Boolean is none). Raises 13 or 9 with a description of the
// first fault; nothing is read in part.
LutTable readLutAnswer(const Variant &answer);

// The grid of one table: 256 rows (input levels) of the index and the R, G and B texts. The index column
// is read-only; the value cells keep their texts exactly as they were typed or read.
class LutTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit LutTableModel(QObject *parent = nullptr);

    static constexpr int kLevels = 256;
    static constexpr int kColumns = 4; // index, R, G, B

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    bool setHeaderData(int section, Qt::Orientation orientation, const QVariant &value,
                       int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    // A value cell takes any text, as a grid cell does; checking it is the editor's business.
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;

    // channel 0..2 (R, G, B), level 0..255.
    QString cellText(int level, int channel) const;
    void setCellText(int level, int channel, const QString &text);

    // Every value cell at once, with one change notice.
    void setTable(const LutTable &table);

    // The three channels as 256 bytes each, every cell rounded with halves to even. All 768 cells are
    // converted before anything is returned: the first that is no level 0..255 raises 13 (no number) or
    // 6 (beyond a byte), naming the cell.
    std::array<QByteArray, 3> toBytes() const;

private:
    std::array<std::array<QString, 3>, kLevels> m_cells;
    std::array<QString, kColumns> m_headers;
};
