#pragma once

// An image window opened from a loaded frame, and what its tests read of it: log lines, journal
// calls, the grids' rows and texts.

#include "imagewin/PictureBox.h"
#include "imagewin/frmImage.h"
#include "propgrid/frmPoints.h"
#include "tests/propgrid/GridTestSupport.h"
#include "tests/support/FrameFixture.h"
#include "tests/support/RecordedLines.h"

#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTimer>

#include <csignal>
#include <sys/resource.h>

// Lists of texts read whole in failure messages.
inline void PrintTo(const QStringList &texts, std::ostream *os) {
    *os << '[';
    for (qsizetype i = 0; i < texts.size(); ++i)
        *os << (i ? ", \"" : "\"") << texts[i].toStdString() << '"';
    *os << ']';
}

namespace imagewin_test {

// A value with its type, as failure messages show it.
inline QString describe(const Variant &v) {
    if (v.isArray()) {
        QStringList parts;
        const VariantArray &a = v.array();
        for (qsizetype i = 0; i < a.size() && i < 16; ++i)
            parts.append(describe(a.at(i)));
        if (a.size() > 16)
            parts.append(QStringLiteral("... (%1 in all)").arg(a.size()));
        return QStringLiteral("Array<%1>(%2)").arg(v.vt() & ~VT_ARRAY).arg(parts.join(QStringLiteral(", ")));
    }
    if (v.isEmpty())
        return QStringLiteral("Empty");
    try {
        const QString text = v.toBstr();
        return v.vt() == VT_BSTR ? QLatin1Char('"') + text + QLatin1Char('"')
                                 : QStringLiteral("%1<%2>").arg(text).arg(v.vt());
    } catch (const AutomationError &) {
        return QStringLiteral("<%1>").arg(v.vt());
    }
}

// The elements of an array as whole numbers, whatever their element type.
inline QList<qint32> ints(const Variant &v) {
    QList<qint32> out;
    if (v.isArray()) {
        for (const Variant &e : v.array().toList())
            out.append(e.toI4());
    }
    return out;
}

inline Variant arrayOf(const QList<Variant> &values) {
    return Variant(VariantArray::fromList(VT_VARIANT, values));
}
// Values of one type each, as rows and the provider hold them.
inline Variant i2(qint16 v) {
    return Variant(v);
}
inline Variant i4(qint32 v) {
    return Variant(v);
}
inline Variant r4(float v) {
    return Variant(v);
}
inline Variant r8(double v) {
    return Variant(v);
}
// An array of Variants holding 32-bit integers.
inline Variant longs(const QList<qint32> &values) {
    QList<Variant> v;
    for (qint32 x : values)
        v.append(Variant(x));
    return arrayOf(v);
}
inline Variant point(double x, double y) {
    return arrayOf({Variant(x), Variant(y)});
}
inline QString text(qint32 id) {
    return ResStr(Variant(id));
}

// --- Files the window loads and saves ---

inline QByteArray readAll(const QString &path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

inline void writeAll(const QString &path, const QByteArray &bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    ASSERT_EQ(f.write(bytes), bytes.size());
}

// A soft limit on the size of files this process writes. A write past it fails instead of raising
// SIGXFSZ, which is ignored while the limit is set; both are put back afterwards.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &m_old);
        m_oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = m_old;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &m_old);
        std::signal(SIGXFSZ, m_oldHandler);
    }

private:
    rlimit m_old{};
    void (*m_oldHandler)(int) = nullptr;
};

class ImageWindow : public FrameFixture {
protected:
    // Every log line and script item a test's frame recorded has the form the recorder gives them.
    void TearDown() override {
        if (frame) {
            EXPECT_EQ(CheckLogLines(logLines(frame)), QStringList());
            EXPECT_EQ(CheckScriptText(g_oScriptGen->ScriptText()), QStringList());
        }
        frmPoints::Unload();
        FrameFixture::TearDown();
    }
    // Loads a local frame, shown and active, with the journal starting afterwards.
    frmMDI *loadLocal() {
        frmMDI *f = load(true);
        showActive(f);
        world->clearJournal();
        return f;
    }
    // Types the text into the ID box and presses Enter there.
    void enterId(frmMDI *f, const QString &id) {
        f->txtID->setText(id);
        QTest::keyClick(f->txtID, Qt::Key_Return);
    }
    static QList<frmImage *> images() {
        QList<frmImage *> out;
        for (Form *form : Forms::Loaded()) {
            if (form->formName() == QLatin1String("frmImage"))
                out.append(static_cast<frmImage *>(form));
        }
        return out;
    }
    // Opens the window of an ID through Go; fails the test when none opened. Its refresh timer is
    // stopped, so only the test's own calls of timRefresh_Timer() tick it; timerRanAtOpen says whether
    // the load had started it.
    frmImage *open(frmMDI *f, qint32 id) {
        enterId(f, QString::number(id));
        for (frmImage *w : images()) {
            if (w->m_lID == id) {
                timerRanAtOpen = w->timRefresh->isActive();
                w->timRefresh->stop();
                return w;
            }
        }
        ADD_FAILURE() << "no window for " << id;
        return nullptr;
    }
    QStringList logBodies(frmMDI *f) const {
        QStringList out;
        for (const QString &line : logLines(f))
            out.append(body(line));
        return out;
    }
    static QStringList captions(const std::shared_ptr<clsPropertyGridItems> &items) {
        QStringList out;
        for (const auto &item : items->NewEnum())
            out.append(item->Caption());
        return out;
    }
    static QStringList texts(uctlPropertyGrid *grid) {
        QStringList out;
        for (int r = 0; r < grid->GridControl()->rows(); ++r)
            out.append(grid->GridControl()->textMatrix(r, 1));
        return out;
    }
    static QString cell(uctlPropertyGrid *grid, int r) { return grid->GridControl()->textMatrix(r, 1); }
    // Opens the editor of a parameter row as the user does, with Enter on the row.
    static void openRow(frmImage *w, int r) {
        w->upgParameter->setRow(r);
        w->upgParameter->GridControl()->setFocus();
        QTest::keyClick(w->upgParameter->GridControl(), Qt::Key_Return);
        // A window manager gives the frame the focus back after a dialog; the offscreen platform
        // needs telling.
        showActive(w->window());
    }
    // Shows a record that no list offers, as a selection of it would.
    static void showRecord(frmImage *w, qint32 code) {
        w->m_lCmdCode = code;
        w->upgParameter->setItems(w->commands().Item(code)->Params);
    }
    // The window of an ID on a command, its picture 640 x 480, and the log and journal marked. A record
    // that no list offers is shown as a selection of it would show it.
    frmImage *openOnCommand(qint32 id, qint32 code) {
        frame = loadLocal();
        frmImage *w = open(frame, id);
        if (!w)
            return nullptr;
        w->chooseCommand(code);
        if (w->m_lCmdCode != code)
            showRecord(w, code);
        w->picImage->resize(640, 480);
        mark();
        return w;
    }
    static int imageSubWindows(frmMDI *f) {
        int n = 0;
        for (QMdiSubWindow *sub : f->mdiArea->subWindowList())
            n += qobject_cast<frmImage *>(sub->widget()) ? 1 : 0;
        return n;
    }
    static void setValues(frmImage *w, const QList<qint32> &positions, const QList<qint32> &values) {
        for (qsizetype i = 0; i < positions.size(); ++i)
            w->upgParameter->Items()->Item(Variant(positions[i]))->setValue(Variant(values[i]));
    }
    // Accepts a parameter row as the grid does after an edit.
    static void commit(frmImage *w, qint32 position) {
        w->upgParameter->FireCommit(w->upgParameter->Items()->Item(Variant(position)));
    }
    static QList<qint32> values(frmImage *w, const QList<qint32> &positions) {
        QList<qint32> out;
        for (qint32 p : positions)
            out.append(w->upgParameter->Items()->Item(Variant(p))->Value().toI4());
        return out;
    }
    static QList<qint32> selection(frmImage *w) {
        return {w->m_lSelStartX, w->m_lSelStartY, w->m_lSelEndX, w->m_lSelEndY};
    }
    bool timerRanAtOpen = false;

    // The frame a test loaded, and where its log stood at the last mark.
    frmMDI *frame = nullptr;
    qsizetype logMark = 0;
    // From here on: the log lines after the mark, and a journal started afresh.
    void mark() {
        logMark = logLines(frame).size();
        world->clearJournal();
    }
    QStringList newLog() const { return logBodies(frame).mid(logMark); }

    QString lastTargetCommand(qint32 id) const {
        const QStringList calls = journal(QStringLiteral("ipr/img_%1.Execute(\"SetTargetCommand\"").arg(id));
        return calls.isEmpty() ? QString() : calls.last();
    }
};

} // namespace imagewin_test

// Values read whole, with their types, in failure messages.
inline void PrintTo(const Variant &v, std::ostream *os) {
    *os << imagewin_test::describe(v).toStdString();
}
