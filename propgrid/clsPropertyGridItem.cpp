/*
 * Stores a row's value converted to the variant type its TypeID calls for; pgtReadOnly, pgtList,
 * pgtEditList, pgtCustom and unknown kinds keep the value as given.
 */
#include "propgrid/clsPropertyGridItem.h"

void clsPropertyGridItem::setValue(const Variant &vntValue) {
    switch (m_lTypeID) {
    case pgtString:
        m_vntValue = vntValue.convert(VT_BSTR);
        break;
    case pgtBoolean:
        m_vntValue = vntValue.convert(VT_BOOL);
        break;
    case pgtLong:
    case pgtHex:
        m_vntValue = vntValue.convert(VT_I4);
        break;
    case pgtDouble:
        m_vntValue = vntValue.convert(VT_R8);
        break;
    default:
        m_vntValue = vntValue;
        break;
    }
}
