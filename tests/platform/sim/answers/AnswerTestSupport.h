#pragma once

// What the tests of the provider's answers share: parameter values as the window hands them over,
// and grey images to run on.

#include "platform/Variant.h"
#include "platform/ozar/sim/ImageProvider.h"
#include "platform/ozar/sim/SimWorld.h"

#include <QImage>
#include <QList>

#include <gtest/gtest.h>

// An array of values.
inline Variant A(std::initializer_list<Variant> items) {
    return Variant(VariantArray::fromList(VT_VARIANT, QList<Variant>(items)));
}
inline Variant A(const QList<Variant> &items) {
    return Variant(VariantArray::fromList(VT_VARIANT, items));
}
// Choice positions come as 16-bit integers, whole-number rows as 32-bit ones, real rows as doubles.
inline Variant I2(int v) {
    return Variant(qint16(v));
}
inline Variant I4(qint32 v) {
    return Variant(v);
}
inline Variant R8(double v) {
    return Variant(v);
}

inline QImage grey(int w, int h, int level) {
    QImage image(w, h, QImage::Format_Grayscale8);
    image.fill(level);
    return image;
}
// QImage::setPixel would read the level as a colour.
inline void setLevel(QImage &image, int x, int y, int level) {
    image.scanLine(y)[x] = uchar(level);
}
inline int level(const QImage &image, int x, int y) {
    return image.constScanLine(y)[x];
}

// The local provider of a world of the test's own, and its commands run on a memory.
class AnswerTest : public ::testing::Test {
protected:
    ozarsim::SimWorld world;
    ozarsim::ImageProvider &vexa = world.localVexa();

    Variant run(qint32 id, const QString &name, const Variant &param = Variant()) {
        return vexa.execute(id, name, param);
    }
    // The description of the refusal a call must raise.
    QString refusal(qint32 id, const QString &name, const Variant &param) {
        try {
            run(id, name, param);
        } catch (const AutomationError &e) {
            return e.description();
        }
        ADD_FAILURE() << name.toStdString() << " was not refused";
        return QString();
    }
};
