#pragma once

// Page 3 of the calibration wizard and its calibration run without their widgets: the point list with
// its rows counted as the wizard counts them, the point texts and their parts, the robot position read
// into texts, the parameters of the two calibration commands, and the placement of the captured images
// in the provider's image memories.

#include "platform/Variant.h"
#include "platform/ozar/Ozar.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <utility>

// The point list. Row 0 is the header, rows 1 to Rows() - 2 hold one world/robot pair each in the
// order entered, and row Rows() - 1 is the entry row, always empty: n pairs make n + 2 rows. The
// current row is never the header.
class CalWizPointList {
public:
    static constexpr int kWorld = 0;
    static constexpr int kRobot = 1;

    // Only the header and an empty entry row, which is current.
    void Reset();

    int Rows() const { return int(m_pairs.size()) + 2; }
    int EntryRow() const { return Rows() - 1; }
    int PairCount() const { return int(m_pairs.size()); }
    // The current row, 1 to Rows() - 1.
    int Row() const { return m_row; }
    // Makes a row current; the header and rows past the entry row raise 9.
    void SetRow(int row);
    // The text of a cell of a pair row or the entry row ("" there); raises 9 outside them.
    QString Text(int row, int col) const;

    // Edit and delete are offered for a pair row only.
    bool CanEditRow() const { return m_row != EntryRow(); }
    // The run needs at least three pairs.
    bool EnoughPairs() const { return Rows() > 4; }

    // Writes the two point texts into the current row. Written into the entry row they make it a pair
    // row and a new entry row follows; the current row stays where it is.
    void Edit(const QString &world, const QString &robot);
    // Removes the current pair row; the row that followed becomes current. The entry row stays.
    void DeleteRow();

    // The point texts of the pair rows, world first.
    const QList<std::pair<QString, QString>> &Pairs() const { return m_pairs; }

private:
    QList<std::pair<QString, QString>> m_pairs;
    int m_row = 1;
};

namespace CalWizPoints {

// "(x,y,z)" with the box texts as they stand.
QString PointText(const QString &x, const QString &y, const QString &z);
// The text without its first and last character, split at every ","; raises 5 for a text too short
// to hold the two.
QStringList PointParts(const QString &pointText);
// What the three boxes show for a cell: its parts, three "0" for an empty cell.
QStringList BoxTexts(const QString &cellText);

// The texts of elements 0, 1 and 2 of a robot position, all read before any is used: 13 for a value
// that is no array, 9 for one without those three elements, and the text conversion's own errors.
QStringList PositionTexts(const Variant &position);

// "CalibrateCamera": Input ID, n as a 32-bit integer, width, height, size, flag and camera ID, the
// texts unconverted.
Variant CameraParameter(const QString &inputId, qint32 count, const QString &width, const QString &height,
                        const QString &size, const QString &flag, const QString &cameraId);
// "CalibrateRobot": the robot ID text and an array with one element per pair, each an array of the
// world point's parts and the robot point's parts as text arrays.
Variant RobotParameter(const QString &robotId, const QList<std::pair<QString, QString>> &pairs);

// The memory for the first image that is not the base: the Input ID text as a 32-bit integer, halves
// to even as a capture converts it, plus 1. Raises 13 for a text that is no number and 6 past 32 bits
// or when no memory follows the Input ID.
qint32 FirstFollowingId(const QString &inputId);

// Writes the image of each list entry into the file's memories, in list order: the base image (the
// entry whose text is the base text) into the Input ID as a 32-bit integer, the others into the IDs
// after it one by one; then the file goes to the camera ID text. images[b] belongs to entries[b]. A
// failure raises where it happens: what was written stays.
void StoreImages(OzarFile &file, const QStringList &entries, const QList<Variant> &images,
                 const QString &baseEntry, const QString &inputId, const QString &cameraId);

} // namespace CalWizPoints
