// The extreme-value sweep: every numeric parameter row of every command a window offers is set to each
// extreme value, accepted as the grid accepts an edit (which couples the rows to the selection), and
// executed once with Draw Result as the command sets it, under the sanitizers. Nothing may abort, and
// each run ends with "Succeeded." or with an error line that carries a number and a text.
//
// One window on a small image, under a region of interest, keeps the run short; the rows go back to
// their values after each case, and the images and the region are put back before each command.
#include "imagewin/frmImage.h"
#include "platform/ozar/sim/SimWorld.h"
#include "tests/imagewin/ImageWindowFixture.h"

#include <QComboBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>

#include <limits>

namespace {

using namespace imagewin_test;

constexpr qint32 kId = 1;      // a camera's image: its window offers every tab, the Video tab included
constexpr qint32 kWork = 101;  // the window's first work image, where the commands write by default
constexpr int kWorkImages = 5; // the work images the forms name
const QRect kRegion(4, 3, 24, 18);

// A grey scene of 32 x 24 pixels with a white square and a darker bar, so that the finds find something.
QImage scene() {
    QImage image(32, 24, QImage::Format_Grayscale8);
    image.fill(40);
    for (int y = 6; y < 16; ++y) {
        for (int x = 8; x < 18; ++x)
            image.scanLine(y)[x] = 255;
    }
    for (int x = 20; x < 30; ++x)
        image.scanLine(19)[x] = 120;
    return image;
}

// The values every numeric row takes in turn: whole ones as 32-bit integers, the others as reals.
const QList<Variant> &extremes() {
    static const QList<Variant> values{
        Variant(std::numeric_limits<qint32>::max()),
        Variant(std::numeric_limits<qint32>::min()),
        Variant(qint32(0)),
        Variant(qint32(-1)),
        Variant(1e300),
        Variant(-1e300),
        Variant(1e-300),
    };
    return values;
}

// Rows whose value is a number: whole numbers, hexadecimal, reals, and the colour and slider editors.
bool isNumericRow(const clsPropertyGridItem &row) {
    switch (row.TypeID()) {
    case pgtLong:
    case pgtHex:
    case pgtDouble:
        return true;
    case pgtCustom: {
        const Variant contents = row.Contents();
        if (!contents.isArray() || contents.array().isEmpty())
            return false;
        const qint32 kind = contents.array().at(0).toI4();
        return kind == ceColor || kind == ceSlider;
    }
    default:
        return false;
    }
}

// Working values for the rows a command refuses at their defaults before it reads the others: a
// rectangle of no size. With them, the other rows' extremes reach the command's arithmetic.
QList<std::pair<qint32, Variant>> workingForm(qint32 code) {
    switch (code) {
    case 100: // SetROI: x, y, w, h
        return {{2, Variant(qint32(8))}, {3, Variant(qint32(6))}};
    case 201: // Cut: destination, x, y, w, h
        return {{3, Variant(qint32(8))}, {4, Variant(qint32(6))}};
    default:
        return {};
    }
}

// A failure's line: the number in eight hexadecimal digits and a text that is not empty.
const QRegularExpression kErrorLine(QStringLiteral("^Failed\\. \\(0x[0-9A-F]{8}: .+\\)$"));

class ExtremeValueSweep : public ImageWindow {
protected:
    ozarsim::ImageProvider &vexa() { return world->localVexa(); }

    // The images the commands read and write, and the region, as at the start of the sweep.
    void resetImages() {
        for (qint32 id = kWork; id < kWork + kWorkImages; ++id) {
            vexa().setImage(id, scene());
            vexa().memory(id).roi = QRect();
        }
        vexa().setImage(kId, scene());
        vexa().memory(kId).roi = kRegion;
    }

    // One case: the command chosen, its row r given the value and accepted as the grid accepts an
    // edit, then executed once. The rows get their values back afterwards. False when the row's type
    // cannot hold the value: the grid's editor refuses it there, and nothing runs.
    bool runCase(frmImage *w, qint32 code, qint32 r, const Variant &value) {
        resetImages();
        w->chooseCommand(code);
        EXPECT_EQ(w->m_lCmdCode, code);
        const auto rows = w->upgParameter->Items();
        QList<Variant> kept;
        for (qint32 i = 0; i < rows->Count(); ++i)
            kept.append(rows->Item(Variant(i))->Value());
        // A growable list's commit builds its rows anew: only the rows still there are put back.
        const auto restore = qScopeGuard([&] {
            for (qint32 i = 0; i < kept.size() && i < rows->Count(); ++i)
                rows->Item(Variant(i))->setValue(kept[i]);
        });
        for (const auto &[at, working] : workingForm(code))
            rows->Item(Variant(at))->setValue(working);
        const auto row = rows->Item(Variant(r));
        try {
            row->setValue(value);
        } catch (const AutomationError &) {
            return false;
        }
        frame->txtLog->clear();
        world->clearJournal();
        boxes.shown.clear();
        // What the grid and the button call are Qt handlers: nothing may leave them.
        try {
            w->upgParameter->FireCommit(row);
            w->upgParameter->Refresh();
            w->cmdExec->click();
            // The refresh tick draws the result over the picture.
            w->timRefresh_Timer();
        } catch (const std::exception &e) {
            ADD_FAILURE() << "an exception left the window's handlers: " << e.what();
            return true;
        }
        const QStringList log = logBodies(frame);
        EXPECT_FALSE(log.isEmpty()) << "Execute wrote nothing";
        if (!log.isEmpty()) {
            EXPECT_TRUE(log.last() == QLatin1String("Succeeded.") || kErrorLine.match(log.last()).hasMatch())
                << log.last().toStdString();
        }
        for (const QString &line : log) {
            if (line.startsWith(QLatin1String("Failed."))) {
                EXPECT_TRUE(kErrorLine.match(line).hasMatch()) << line.toStdString();
            }
        }
        EXPECT_TRUE(boxes.shown.isEmpty()) << boxes.shown.first().text.toStdString();
        return true;
    }
};

TEST_F(ExtremeValueSweep, EveryNumericRowOfEveryCommandTakesEachExtremeValue) {
    frame = loadLocal();
    resetImages();
    frmImage *w = open(frame, kId);
    ASSERT_NE(w, nullptr);
    int cases = 0;
    for (int tab = 1; tab <= 13; ++tab) {
        const QComboBox *list = w->cmbExeCmd[size_t(tab)];
        for (int entry = 0; entry < list->count(); ++entry) {
            const qint32 code = list->itemData(entry).toInt();
            const auto params = w->commands().Item(code)->Params;
            for (qint32 r = 0; params && r < params->Count(); ++r) {
                if (!isNumericRow(*params->Item(Variant(r))))
                    continue;
                for (const Variant &value : extremes()) {
                    SCOPED_TRACE(testing::Message()
                                 << list->itemText(entry).toStdString() << " (" << code << ") row " << r
                                 << " = " << describe(value).toStdString());
                    cases += runCase(w, code, r, value) ? 1 : 0;
                    if (HasFailure())
                        return;
                }
            }
        }
        g_oScriptGen->Clear();
    }
    // The sweep reached the rows: a catalogue whose rows it no longer recognises would pass it empty.
    EXPECT_GT(cases, 0);
}

} // namespace
