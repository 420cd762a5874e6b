/*
 * Keeps a grid's rows twice: a list of entries in insertion order, each holding the case-folded
 * caption it was added under, and a hash from that key to the same shared item. Add and Remove
 * update both together, so lookups by key and by position agree. Item turns every failure into a
 * null result, while Remove raises.
 */
#include "propgrid/clsPropertyGridItems.h"

#include "platform/AutomationError.h"

#include <cmath>

namespace {
QString keyOf(const QString &caption) {
    // Case folding maps captions that differ only in case to one key, so "Speed" and "SPEED"
    // collide in Add.
    return caption.toCaseFolded();
}
} // namespace

void clsPropertyGridItems::Clear() {
    m_entries = QList<Entry>();
    m_keys = QHash<QString, ItemPtr>();
}

clsPropertyGridItems::ItemPtr clsPropertyGridItems::Add(const QString &Caption, qint32 TypeID,
                                                        const std::optional<Variant> &Value,
                                                        const QString &Description,
                                                        const std::optional<Variant> &Contents,
                                                        const std::optional<Variant> &Tag) {
    auto item = std::make_shared<clsPropertyGridItem>();
    item->setCaption(Caption);
    item->setTypeID(TypeID);
    if (Value)
        item->setValue(*Value);
    // Text is set after setValue, so it shows the converted value: a pgtLong row given 2.5 shows
    // "2".
    try {
        item->setText(item->Value().toBstr());
    } catch (const AutomationError &) {
        // An array or Null has no text; the row shows what its host makes of it.
    }
    item->setDescription(Description);
    if (Contents)
        item->setContents(*Contents);
    if (Tag)
        item->setTag(*Tag);
    // The duplicate check comes after the item is built, so a conversion error from setValue is
    // raised first; either way nothing is added.
    const QString key = keyOf(Caption);
    if (m_keys.contains(key))
        throw AutomationError(ErrNo::DuplicateKey);
    m_entries.append(Entry{key, item});
    m_keys.insert(key, item);
    return item;
}

qsizetype clsPropertyGridItems::positionOf(const Variant &vntIndex) const {
    // The inner list counts from 1: the position is the value plus 1, rounded as a whole number.
    const double oneBased = vntIndex.toR8() + 1.0;
    const qint32 index = Variant(oneBased).toI4();
    // Example with three rows: Item(2) gives 3 and position 2, while Item(-1) gives 0 and raises,
    // which Item turns into a null item.
    if (index < 1 || index > m_entries.size())
        throw AutomationError(ErrNo::SubscriptOutOfRange);
    return index - 1;
}

clsPropertyGridItems::ItemPtr clsPropertyGridItems::Item(const Variant &vntIndexKey) const {
    try {
        if (vntIndexKey.vt() == VT_BSTR)
            return m_keys.value(keyOf(vntIndexKey.rawString()));
        return m_entries[positionOf(vntIndexKey)].item;
    } catch (const AutomationError &) {
        return nullptr;
    }
}

void clsPropertyGridItems::Remove(const Variant &vntIndexKey) {
    qsizetype position = -1;
    if (vntIndexKey.vt() == VT_BSTR) {
        const ItemPtr item = m_keys.value(keyOf(vntIndexKey.rawString()));
        if (!item)
            throw AutomationError(ErrNo::InvalidProcedureCall);
        // The key was found in the hash, so its item is in m_entries; the shared pointers are
        // compared by the object they point to.
        for (qsizetype i = 0; i < m_entries.size(); ++i) {
            if (m_entries[i].item == item) {
                position = i;
                break;
            }
        }
    } else {
        position = positionOf(vntIndexKey);
    }
    // The stored key is removed rather than one computed now, because the item's caption may have
    // been changed through setCaption since it was added.
    m_keys.remove(m_entries[position].key);
    m_entries.removeAt(position);
}

QList<clsPropertyGridItems::ItemPtr> clsPropertyGridItems::NewEnum() const {
    QList<ItemPtr> items;
    items.reserve(m_entries.size());
    for (const Entry &entry : m_entries)
        items.append(entry.item);
    return items;
}
