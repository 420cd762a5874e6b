#pragma once

// What the catalogue's table tests share: a command's rows as its family's tables hold them, the
// compact row notation of the descriptions, and the shipped English texts.

#include "catalog/CatalogData.h"
#include "core/modLocale.h"

#include <QString>

#include <gtest/gtest.h>

#include <vector>

// A command's parameter rows and result rows, in display order.
std::vector<const catalog::ParamRow *> paramsOf(qint32 code);
std::vector<const catalog::ResultRow *> resultsOf(qint32 code);
std::vector<qint32> resultIdsOf(qint32 code);

// Checks one parameter row against its token, "TypeID:default": defaults "-" none, "w" and "w+n" the
// work image, "7" a 16-bit and "7L" a 32-bit integer, "0.5" a real; then "[n]" n localised choices
// after the caption, "<a,b>" a slider, "{c}" the colour editor. The caption id is the caller's.
void expectRow(const catalog::ParamRow &row, const QString &token);

// Tests that read the shipped English string table.
class CatalogTexts : public ::testing::Test {
protected:
    void SetUp() override { InitLocale(1033, QStringLiteral(GRAYLOOM_SOURCE_DIR "/resources/LangRes.txt")); }
    static QString text(qint32 id) { return ResStr(Variant(id)); }
};
