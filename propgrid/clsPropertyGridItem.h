#pragma once

#include "platform/Variant.h"

#include <QString>

// The editor kind of a row. Any other number behaves like pgtReadOnly.
enum PropertyGridTypeID : qint32 {
    pgtReadOnly = 1,
    pgtString = 2,
    pgtBoolean = 3,
    pgtLong = 4,
    pgtHex = 5,
    pgtDouble = 6,
    pgtList = 7,
    pgtEditList = 8,
    pgtCustom = 9,
};

// Element 0 of a pgtCustom row's Contents: which of the host's editors edits the row.
enum CustomEditorKind : qint32 {
    ceColor = 0,
    ceXmlFile = 1,
    ceSlider = 2, // Contents(1) and Contents(2) are the slider's minimum and maximum
    ceWorldRobotPair = 3,
    ceRobotPose = 4,
    cePointPair = 5,
    cePoint = 6,
};

// One row of a property grid: a named, typed value with its shown text, help text and editor data.
// Items are shared by reference between a collection, the grid that shows it and its hosts.
class clsPropertyGridItem {
public:
    qint32 Index() const { return m_lIndex; }
    void setIndex(qint32 lIndex) { m_lIndex = lIndex; }

    qint32 TypeID() const { return m_lTypeID; }
    // Does not convert the stored value; only the next setValue does.
    void setTypeID(qint32 lTypeID) { m_lTypeID = lTypeID; }

    const QString &Caption() const { return m_strCaption; }
    void setCaption(const QString &strCaption) { m_strCaption = strCaption; }

    const QString &Text() const { return m_strText; }
    void setText(const QString &strText) { m_strText = strText; }

    const QString &Description() const { return m_strDescription; }
    void setDescription(const QString &strDescription) { m_strDescription = strDescription; }

    Variant Value() const { return m_vntValue; }
    // Stores the value converted by TypeID: text, Boolean, 32-bit integer (half to even) or real; any
    // other kind stores it unchanged. A failed conversion raises (13, 6 or 94) and keeps the stored
    // value. Text is not touched.
    void setValue(const Variant &vntValue);

    Variant Tag() const { return m_vntTag; }
    void setTag(const Variant &vntTag) { m_vntTag = vntTag; }

    Variant Contents() const { return m_vntContents; }
    void setContents(const Variant &vntContents) { m_vntContents = vntContents; }

private:
    qint32 m_lIndex = 0;
    qint32 m_lTypeID = 0;
    QString m_strCaption;
    QString m_strText;
    QString m_strDescription;
    Variant m_vntValue;
    Variant m_vntTag;
    Variant m_vntContents;
};
