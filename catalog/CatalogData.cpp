/*
 * Holds the thirteen families in one static array built on first call, in tab order, and finds a
 * command by scanning only its own family.
 */
#include "catalog/CatalogData.h"

#include <array>

namespace catalog {

std::span<const Family> Families() {
    static const std::array<Family, 13> families = {
        GeneralFamily(),     EditFamily(), FilterFamily(),    MaskFamily(),     DrawFamily(),
        ContoursFamily(),    BlobFamily(), HistogramFamily(), MatchingFamily(), QVADFamily(),
        CalibrationFamily(), MiscFamily(), VideoFamily(),
    };
    return families;
}

const Family &FamilyOfTab(int tab) {
    // Tab 1 maps to index 0, so tab must lie in 1..13.
    return Families()[size_t(tab - 1)];
}

const CommandEntry *FindCommand(qint32 code) {
    // The hundreds give the tab: 1213 / 100 = 12, so only that family's entries are scanned.
    const int tab = code / 100;
    if (tab < 1 || tab > 13)
        return nullptr;
    for (const CommandEntry &entry : FamilyOfTab(tab).commands) {
        if (entry.code == code)
            return &entry;
    }
    return nullptr;
}

} // namespace catalog
