#pragma once

#include "catalog/CatalogData.h"
#include "catalog/clsCommandInfo.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>

// A window's records, keyed by the command code written in decimal ("100", "1213").
class CommandCollection {
public:
    using RecordPtr = std::shared_ptr<clsCommandInfo>;
    // Raises 457 for a key that is there already.
    void Add(const RecordPtr &record, const QString &key);
    // Raises 5 for a key that is not there.
    RecordPtr Item(const QString &key) const;
    RecordPtr Item(qint32 code) const { return Item(QString::number(code)); }
    bool Contains(qint32 code) const { return m_records.contains(QString::number(code)); }
    qint32 Count() const { return qint32(m_records.size()); }
    // The keys in the order the records were added.
    const QStringList &Keys() const { return m_order; }

private:
    QHash<QString, RecordPtr> m_records;
    QStringList m_order;
};

// Builds every record of one family into the collection by the builder pattern; a failure passes to
// the caller, and the records already added stay.
void BuildFamily(const catalog::Family &family, CommandCollection &commands, qint32 workImageId);

// The thirteen builders, in tab order, each a thin call of BuildFamily.
void BuildGeneralCommands(CommandCollection &c, qint32 workImageId);
void BuildEditCommands(CommandCollection &c, qint32 workImageId);
void BuildFilterCommands(CommandCollection &c, qint32 workImageId);
void BuildMaskCommands(CommandCollection &c, qint32 workImageId);
void BuildDrawCommands(CommandCollection &c, qint32 workImageId);
void BuildContoursCommands(CommandCollection &c, qint32 workImageId);
void BuildBlobCommands(CommandCollection &c, qint32 workImageId);
void BuildHistogramCommands(CommandCollection &c, qint32 workImageId);
void BuildMatchingCommands(CommandCollection &c, qint32 workImageId);
void BuildQVADCommands(CommandCollection &c, qint32 workImageId);
void BuildCalibrationCommands(CommandCollection &c, qint32 workImageId);
void BuildMiscCommands(CommandCollection &c, qint32 workImageId);
void BuildVideoCommands(CommandCollection &c, qint32 workImageId);
void BuildCommandCatalog(CommandCollection &c, qint32 workImageId);

// The names a tab's command list offers, sorted as the list sorts them.
QStringList OfferedCommandNames(int tab);
// The code of a name in a tab's family, compared exactly; 0 for no name of the family.
qint32 CommandCodeOf(int tab, const QString &name);

// Commands whose result can be drawn on the picture.
bool IsDrawableCommand(qint32 code);
// Commands whose call text cannot be copied.
bool IsCopyDisabledCommand(qint32 code);

// A growable point list: the rows from the first list row on are points of one editor kind, each
// captioned with a numbered text, and one empty row closes the list.
struct GrowableList {
    qint32 code;
    int firstListRow;
    qint32 captionId;
    qint32 kind;
};
const GrowableList *FindGrowableList(qint32 code);
