#pragma once

#include "propgrid/clsPropertyGridItem.h"

#include <QHash>
#include <QList>
#include <QString>

#include <memory>
#include <optional>

// The ordered rows a grid shows, keyed by caption without regard to case. Positions seen from outside
// count from 0.
class clsPropertyGridItems {
public:
    using ItemPtr = std::shared_ptr<clsPropertyGridItem>;

    // Starts a new, empty inner list; items that others still hold stay valid.
    void Clear();
    // Makes an item, sets its caption and TypeID, its value through the converting setter and its
    // text from that value (no text form leaves it empty), then its description, contents and tag,
    // and appends it. A caption already present raises 457 and adds nothing; a value the TypeID
    // refuses raises the conversion error and adds nothing.
    ItemPtr Add(const QString &Caption, qint32 TypeID = 0, const std::optional<Variant> &Value = std::nullopt,
                const QString &Description = QString(), const std::optional<Variant> &Contents = std::nullopt,
                const std::optional<Variant> &Tag = std::nullopt);
    // A String is a caption key; any other value a position from 0. Never raises: no item instead.
    ItemPtr Item(const Variant &vntIndexKey) const;
    qint32 Count() const { return qint32(m_entries.size()); }
    // As Item, but a missing key raises 5 and a position out of range 9; nothing is removed then.
    void Remove(const Variant &vntIndexKey);
    // The items in the order they were added, as they stand now.
    QList<ItemPtr> NewEnum() const;

private:
    struct Entry {
        QString key; // case-folded caption as it was when added
        ItemPtr item;
    };
    // The inner list's position (from 0) for a value that is not a key; raises as the list does.
    qsizetype positionOf(const Variant &vntIndex) const;

    QList<Entry> m_entries;
    QHash<QString, ItemPtr> m_keys;
};
