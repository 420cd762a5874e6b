// Answers a real engine may give, at the edges of what a value holds, through the result layout of each
// kind with the result drawing on: NaN, the infinities, ±1e300, the ends of the integer and Currency
// ranges, empty arrays and arrays with other lower bounds. Whatever the answer, the execution ends in
// "Succeeded." or in an error line with a number and a text, nothing else is reported, and the next
// tick shows the drawing or the plain image with the file's ID and region as they were. One window
// serves every case.
#include "imagewin/PictureBox.h"
#include "imagewin/frmImage.h"
#include "tests/imagewin/ImageWindowFixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QRegularExpression>

#include <cmath>
#include <functional>
#include <limits>

namespace {

using namespace imagewin_test;

constexpr qint32 kId = 150;
constexpr qint32 kMax = std::numeric_limits<qint32>::max();
constexpr qint32 kMin = std::numeric_limits<qint32>::min();
const QRect kRegion(4, 3, 40, 30);

Variant vars(const QList<Variant> &values) {
    return arrayOf(values);
}
Variant typedArray(int vt, const QList<Variant> &values) {
    return Variant(VariantArray::fromList(vt, values));
}
Variant reals(int n, double first) {
    QList<Variant> v;
    for (int i = 0; i < n; ++i)
        v.append(r8(first + i));
    return typedArray(VT_R8, v);
}

// A well-formed answer of each layout's kind; the extremes are put into it.
struct Command {
    qint32 code;
    Variant answer;
};

QList<Command> commands() {
    return {
        {101, longs({4, 3, 40, 30})},                         // GetROI: elements, copy, rectangle
        {104, vars({i4(10), i4(20), i4(30)})},                // GetColor: colour, copy
        {105, vars({i4(64), i4(48)})},                        // ImageSize: elements
        {107, longs({10, 5, 20, 15})},                        // Trim: elements, rectangle
        {108, r8(12.5)},                                      // Distance: the whole
        {603, vars({i4(1), i4(2), i4(3), i4(4)})},            // BoundingRect: rectangle
        {605, vars({r8(20), r8(15), r8(10), r8(6), r8(30)})}, // FitEllipse: ellipse
        {704, vars({r8(20), r8(15), r8(10), r8(6), r8(30)})}, // BlobEllipse: ellipse
        {1203, vars({r8(100), r8(10), r8(20), r8(45)})},      // MeasureInfo: places
        {1209, vars({point(1, 2), point(3, 4), point(5, 6), point(7, 8)})}, // BoxPoints: whole and Tags
        {705, vars({vars({i4(12), i4(7), r8(45), r8(0.9)}), longs({1, 1, 1, 1})})}, // lists: cross
        {901, vars({vars({i4(2), i4(3), r8(180), r8(0.9)})})},
        {900, vars({vars({i4(12), i4(7), r8(0.5)})})}, // circle of radius 1
        {904, vars({longs({12, 7, 20, 10})})},         // rectangle from a row
        {1007, vars({vars({r8(2), r8(3), r8(15), r8(1), r8(1)})})},
        {1204, vars({longs({0, 0, 10, 10}), longs({5, 5, 6, 6})})},      // line
        {1205, vars({vars({i4(12), i4(7), r8(5.5)})})},                  // circle
        {1213, vars({typedArray(VT_R4, {r4(1.5f), r4(2.5f)})})},         // Single pairs
        {800, reals(4, 1)},                                              // histogram
        {1103, vars({reals(4, 1), reals(4, 5), reals(12, 9)})},          // record, copied
        {1109, vars({Variant(true), vars({point(1, 2), point(3, 4)})})}, // record with entries
        {1202, vars({reals(10, 1), reals(7, 1), r8(0.5)})},
    };
}

// The values a number may take at the edges, and whether the whole answer is tried as one too (a
// single value where a layout takes elements fails alike for any of them: a few suffice).
struct Extreme {
    const char *what;
    Variant value;
    bool whole;
};

QList<Extreme> extremes() {
    return {
        {"NaN", r8(std::nan("")), true},
        {"+Infinity", r8(INFINITY), false},
        {"-Infinity", r8(-INFINITY), true},
        {"1e300", r8(1e300), true},
        {"-1e300", r8(-1e300), false},
        {"the top Long", i4(kMax), false},
        {"the bottom Long", i4(kMin), true},
        {"the top Integer", i2(32767), false},
        {"the top Currency", Variant::fromCurrency(std::numeric_limits<qint64>::max()), true},
        {"the bottom Currency", Variant::fromCurrency(std::numeric_limits<qint64>::min()), false},
    };
}

// Every number in v replaced by x, arrays kept in their shape (a typed array becomes one of Variants
// where x is of another type).
Variant everyNumberAs(const Variant &v, const Variant &x) {
    if (!v.isArray())
        return v.vt() == VT_BSTR || v.vt() == VT_BOOL ? v : x;
    const VariantArray &a = v.array();
    QList<Variant> out;
    for (const Variant &e : a.toList())
        out.append(everyNumberAs(e, x));
    return Variant(VariantArray::fromList(VT_VARIANT, out, a.lBound()));
}

// v with its arrays starting at `lower`: the top level only, or every level.
Variant rebased(const Variant &v, qint32 lower, bool nested) {
    if (!v.isArray())
        return v;
    const VariantArray &a = v.array();
    QList<Variant> out;
    for (const Variant &e : a.toList())
        out.append(nested ? rebased(e, lower, true) : e);
    return Variant(VariantArray::fromList(a.elemType(), out, lower));
}

struct Answer {
    QString what;
    Variant value;
    // The answer counts its elements from another lower bound: laid out, it reads as the plain answer.
    bool rebased = false;
};

QList<Answer> answersFor(const Command &c) {
    QList<Answer> out;
    for (const auto &[what, x, whole] : extremes()) {
        out.append({QStringLiteral("every number %1").arg(QLatin1String(what)), everyNumberAs(c.answer, x)});
        if (whole)
            out.append({QStringLiteral("the whole answer %1").arg(QLatin1String(what)), x});
    }
    const qint32 n = c.answer.isArray() ? qint32(c.answer.array().size()) : 1;
    out.append({QStringLiteral("an empty array"), Variant(VariantArray(VT_VARIANT, 0))});
    out.append({QStringLiteral("an empty Long array"), Variant(VariantArray(VT_I4, 0))});
    out.append({QStringLiteral("lower bound -5"), rebased(c.answer, -5, false), true});
    out.append({QStringLiteral("lower bound 1 on every level"), rebased(c.answer, 1, true), true});
    out.append(
        {QStringLiteral("an upper bound at the top Long"), rebased(c.answer, kMax - n + 1, false), true});
    return out;
}

class ExtremeAnswers : public ImageWindow {
protected:
    QImage plain() const {
        QImage image(64, 48, QImage::Format_RGB888);
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                image.setPixelColor(x, y, QColor(x * 3, y * 4, 100));
        return image;
    }
    static QImage comparable(const QImage &image) { return image.convertToFormat(QImage::Format_RGB32); }
    // What the result grid holds and shows: each row's caption, Value, Tag and text.
    static QStringList resultRows(frmImage *w) {
        QStringList out;
        const auto rows = w->upgResult->Items();
        for (qint32 i = 0; i < rows->Count(); ++i) {
            const auto row = rows->Item(Variant(i));
            out.append(QStringLiteral("%1 | %2 | %3 | %4")
                           .arg(row->Caption(), describe(row->Value()), describe(row->Tag()),
                                cell(w->upgResult, i)));
        }
        return out;
    }
};

TEST_F(ExtremeAnswers, EveryLayoutEndsInSuccessOrAnErrorLineAndThePictureStaysWhole) {
    frame = loadLocal();
    ozarsim::ImageProvider &vexa = world->localVexa();
    vexa.setImage(kId, plain());
    frmImage *w = open(frame, kId);
    ASSERT_NE(w, nullptr);
    const QRegularExpression failed(QStringLiteral("^Failed\\. \\(0x[0-9A-F]{8}: .+\\)$"));
    const QImage untouched(1, 1, QImage::Format_RGB888);
    for (const Command &c : commands()) {
        w->chooseCommand(c.code);
        ASSERT_EQ(w->m_lCmdCode, c.code);
        // A point list needs one point, and the empty row after it, before the command is sent.
        if (const GrowableList *list = FindGrowableList(c.code)) {
            const auto first = w->upgParameter->Items()->Item(Variant(qint32(list->firstListRow)));
            first->setValue(point(1, 2));
            w->upgParameter->AddItem(ResStrFormat(Variant(list->captionId), {Variant(qint32(2))}), 9,
                                     std::nullopt, QString(), first->Contents());
        }
        const QString name = w->cmbExeCmd[size_t(w->selectedTab())]->currentText();
        QStringList plainRows;
        for (const Answer &a : QList<Answer>{{QStringLiteral("as it is"), c.answer}} + answersFor(c)) {
            SCOPED_TRACE(QStringLiteral("%1 %2: %3").arg(c.code).arg(name, a.what).toStdString());
            vexa.clearCannedResult(QStringLiteral("GetROI"));
            w->m_ImageFile->Execute(QStringLiteral("SetROI"), longs({4, 3, 40, 30}));
            vexa.setCannedResult(name, a.value);
            vexa.setImage(-2, untouched);
            w->chkDrawResult->setChecked(w->chkDrawResult->isEnabled());
            mark();
            w->cmdExec->click();
            const QStringList lines = newLog();
            ASSERT_EQ(lines.size(), 2) << lines.join(QLatin1Char('|')).toStdString();
            EXPECT_TRUE(lines[1] == QLatin1String("Succeeded.") || failed.match(lines[1]).hasMatch())
                << lines[1].toStdString();
            if (plainRows.isEmpty()) {
                ASSERT_EQ(lines[1], QLatin1String("Succeeded."));
                plainRows = resultRows(w);
            } else if (a.rebased) {
                EXPECT_EQ(lines[1], QLatin1String("Succeeded."));
                EXPECT_EQ(resultRows(w), plainRows);
            }
            // The picture is drawn anew from whatever the rows hold now, as choosing a row would.
            w->m_dateLastModify = 0;
            w->timRefresh_Timer();
            EXPECT_EQ(newLog().size(), 2) << "the tick reports nothing";
            EXPECT_TRUE(boxes.shown.isEmpty());
            boxes.shown.clear();
            EXPECT_EQ(w->m_ImageFile->ID(), kId);
            if (c.code != 101) {
                EXPECT_EQ(vexa.memory(kId).roi, kRegion);
            }
            const QImage shown = comparable(w->picImage->picture());
            const bool drawn = vexa.memory(-2).image.size() != untouched.size();
            EXPECT_TRUE(shown == comparable(plain()) || (drawn && shown == comparable(vexa.memory(-2).image)))
                << "neither the plain image nor this answer's drawing";
        }
        vexa.clearCannedResult(name);
    }
}

} // namespace
