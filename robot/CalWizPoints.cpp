/*
 * Keeps the point-mapping list as world and robot text pairs plus an entry row, and addresses rows
 * from 1. The row numbered EntryRow() holds no pair: Text shows it empty and Edit appends through
 * it. The CalWizPoints functions convert "(x,y,z)" texts into box texts, position texts and the
 * parameter arrays the provider takes. StoreImages writes the captured images into consecutive
 * image IDs around the Input ID.
 */
#include "robot/CalWizPoints.h"

#include "platform/AutomationError.h"

#include <limits>

void CalWizPointList::Reset() {
    m_pairs.clear();
    m_row = 1;
}

void CalWizPointList::SetRow(int row) {
    // A row of 0 or beyond the entry row raises SubscriptOutOfRange and keeps the current row.
    if (row < 1 || row > EntryRow())
        throw AutomationError(ErrNo::SubscriptOutOfRange);
    m_row = row;
}

QString CalWizPointList::Text(int row, int col) const {
    if (row < 1 || row > EntryRow() || col < kWorld || col > kRobot)
        throw AutomationError(ErrNo::SubscriptOutOfRange);
    // The entry row reads as empty text in both columns.
    if (row == EntryRow())
        return QString();
    const auto &pair = m_pairs[row - 1];
    return col == kWorld ? pair.first : pair.second;
}

void CalWizPointList::Edit(const QString &world, const QString &robot) {
    // On the entry row the edit appends a new pair; on any other row it replaces that row's pair.
    // The current row stays the same in both cases.
    if (m_row == EntryRow())
        m_pairs.append({world, robot});
    else
        m_pairs[m_row - 1] = {world, robot};
}

void CalWizPointList::DeleteRow() {
    // The entry row is no pair: removing it would leave the list without one.
    if (m_row == EntryRow())
        return;
    // The current row is 1-based, so its pair sits at index m_row - 1.
    m_pairs.removeAt(m_row - 1);
}

namespace CalWizPoints {

QString PointText(const QString &x, const QString &y, const QString &z) {
    return QLatin1Char('(') + x + QLatin1Char(',') + y + QLatin1Char(',') + z + QLatin1Char(')');
}

QStringList PointParts(const QString &pointText) {
    // Only the first and last characters are dropped, whatever they are. "(1,2,3)" becomes "1,2,3"
    // and then ["1","2","3"]; texts shorter than two characters raise.
    if (pointText.size() < 2)
        throw AutomationError(ErrNo::InvalidProcedureCall);
    return pointText.mid(1, pointText.size() - 2).split(QLatin1Char(','));
}

QStringList BoxTexts(const QString &cellText) {
    // An empty cell gives the three boxes "0". A longer point keeps only its first three parts,
    // and fewer than three raise.
    if (cellText.isEmpty())
        return {QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("0")};
    const QStringList parts = PointParts(cellText);
    if (parts.size() < 3)
        throw AutomationError(ErrNo::SubscriptOutOfRange);
    return parts.first(3);
}

QStringList PositionTexts(const Variant &position) {
    if (!position.isArray())
        throw AutomationError(ErrNo::TypeMismatch);
    const VariantArray &elements = position.array();
    if (elements.dims() != 1)
        throw AutomationError(ErrNo::SubscriptOutOfRange);
    QStringList texts;
    // Reads indices 0 to 2 of the one-dimensional array and shows each element as display text.
    for (qint32 i = 0; i < 3; ++i)
        texts.append(elements.get({i}).toDisplayText());
    return texts;
}

Variant CameraParameter(const QString &inputId, qint32 count, const QString &width, const QString &height,
                        const QString &size, const QString &flag, const QString &cameraId) {
    // Seven elements in this order, with the count as a number and the other six as the box texts.
    return Variant(
        VariantArray::fromList(VT_VARIANT, {Variant(inputId), Variant(count), Variant(width), Variant(height),
                                            Variant(size), Variant(flag), Variant(cameraId)}));
}

Variant RobotParameter(const QString &robotId, const QList<std::pair<QString, QString>> &pairs) {
    const auto parts = [](const QString &pointText) {
        QList<Variant> texts;
        for (const QString &part : PointParts(pointText))
            texts.append(Variant(part));
        return Variant(VariantArray::fromList(VT_BSTR, texts));
    };
    QList<Variant> list;
    for (const auto &[world, robot] : pairs)
        list.append(Variant(VariantArray::fromList(VT_VARIANT, {parts(world), parts(robot)})));
    // The result is [robotId, [[world parts, robot parts], ...]], with each part list a string
    // array split from its point text.
    return Variant(VariantArray::fromList(
        VT_VARIANT, {Variant(robotId), Variant(VariantArray::fromList(VT_VARIANT, list))}));
}

qint32 FirstFollowingId(const QString &inputId) {
    const qint32 base = Variant(inputId).toI4();
    // The largest qint32 raises Overflow instead of wrapping to a negative ID.
    if (base == std::numeric_limits<qint32>::max())
        throw AutomationError(ErrNo::Overflow);
    return base + 1;
}

void StoreImages(OzarFile &file, const QStringList &entries, const QList<Variant> &images,
                 const QString &baseEntry, const QString &inputId, const QString &cameraId) {
    // One conversion places the base and the others, so an Input ID that is not whole cannot round
    // one way for the base and another for the next image and write both into one memory.
    qint32 next = FirstFollowingId(inputId);
    const qint32 baseId = next - 1;
    // Example: with Input ID "10", entries [a, b, c] and base b, the images go to a→11, b→10 and
    // c→12.
    for (qsizetype b = 0; b < entries.size(); ++b) {
        if (entries[b] == baseEntry) {
            file.SetID(Variant(baseId));
        } else {
            file.SetID(Variant(next));
            // When next is the largest qint32, the loop raises after selecting that ID but before
            // writing an image there.
            if (next == std::numeric_limits<qint32>::max())
                throw AutomationError(ErrNo::Overflow);
            ++next;
        }
        // More entries than images raises SubscriptOutOfRange. The file is then left at the ID
        // just set.
        if (b >= images.size())
            throw AutomationError(ErrNo::SubscriptOutOfRange);
        file.SetValue(images[b]);
    }
    // After all the writes the file is set to the Camera ID text.
    file.SetID(Variant(cameraId));
}

} // namespace CalWizPoints
