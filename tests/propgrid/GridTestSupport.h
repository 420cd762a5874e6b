#pragma once

// Helpers the property grid's widget tests share.

#include "propgrid/FlexGrid.h"
#include "propgrid/uctlPropertyGrid.h"

#include <QApplication>
#include <QStringList>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>
#include <ostream>

// Readable texts in failure messages.
inline void PrintTo(const QString &text, std::ostream *os) {
    *os << '"' << text.toStdString() << '"';
}

// Records the grid's events by name, in the order they are raised.
class EventRecorder {
public:
    explicit EventRecorder(uctlPropertyGrid *grid) {
        QObject::connect(grid, &uctlPropertyGrid::BeforeClear, &context, [this] { add("BeforeClear"); });
        QObject::connect(grid, &uctlPropertyGrid::Scroll, &context, [this] { add("Scroll"); });
        QObject::connect(grid, &uctlPropertyGrid::Resize, &context, [this] { add("Resize"); });
        QObject::connect(grid, &uctlPropertyGrid::Click, &context, [this] { add("Click"); });
        QObject::connect(grid, &uctlPropertyGrid::DblClick, &context, [this] { add("DblClick"); });
        QObject::connect(grid, &uctlPropertyGrid::EnterCell, &context, [this] { add("EnterCell"); });
        QObject::connect(grid, &uctlPropertyGrid::LeaveCell, &context, [this] { add("LeaveCell"); });
        QObject::connect(grid, &uctlPropertyGrid::KeyDown, &context,
                         [this](qint16 &code, qint16 &) { add(QStringLiteral("KeyDown %1").arg(code)); });
        QObject::connect(grid, &uctlPropertyGrid::KeyPress, &context,
                         [this](qint16 &code) { add(QStringLiteral("KeyPress %1").arg(code)); });
        QObject::connect(grid, &uctlPropertyGrid::KeyUp, &context,
                         [this](qint16 &code, qint16 &) { add(QStringLiteral("KeyUp %1").arg(code)); });
        QObject::connect(grid, &uctlPropertyGrid::Popup, &context,
                         [this](float &, float &) { add("Popup"); });
        QObject::connect(grid, &uctlPropertyGrid::BeforeEdit, &context,
                         [this](bool &) { add("BeforeEdit"); });
        QObject::connect(grid, &uctlPropertyGrid::AfterEdit, &context,
                         [this](bool &, QString &text) { add(QStringLiteral("AfterEdit %1").arg(text)); });
        QObject::connect(grid, &uctlPropertyGrid::Commit, &context,
                         [this](std::shared_ptr<clsPropertyGridItem> &item) {
                             add(QStringLiteral("Commit %1").arg(item->Caption()));
                         });
        QObject::connect(grid, &uctlPropertyGrid::CustomEditClick, &context,
                         [this](bool &, QString &) { add("CustomEditClick"); });
        QObject::connect(grid, &uctlPropertyGrid::CustomSelectClick, &context,
                         [this](qint32 index, bool &, QString &) {
                             add(QStringLiteral("CustomSelectClick %1").arg(index));
                         });
    }

    // The recorded names without the noise of mouse moves, key ups and cell changes, unless asked.
    QStringList only(const QStringList &kinds) const {
        QStringList out;
        for (const QString &e : events) {
            for (const QString &k : kinds) {
                if (e == k || e.startsWith(k + QLatin1Char(' '))) {
                    out.append(e);
                    break;
                }
            }
        }
        return out;
    }
    QStringList editing() const {
        return only(
            {"BeforeEdit", "AfterEdit", "Commit", "CustomEditClick", "CustomSelectClick", "BeforeClear"});
    }
    void clear() { events.clear(); }

    QStringList events;

private:
    void add(const QString &e) { events.append(e); }
    QObject context;
};

// Shows a window and waits until it is the active one, so focus events arrive as for a user.
inline void showActive(QWidget *window) {
    window->show();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
}

// Runs `drive` once the next modal window is up and active; afterwards any modal window still open
// is closed, so a failed check never leaves the test waiting.
inline void whenModal(std::function<void(QWidget *)> drive) {
    QTimer::singleShot(0, qApp, [drive] {
        QWidget *modal = nullptr;
        const bool up = QTest::qWaitFor([&] {
            modal = QApplication::activeModalWidget();
            return modal && modal->isActiveWindow();
        });
        EXPECT_TRUE(up) << "no modal window came up";
        if (up)
            drive(modal);
        if (QWidget *left = QApplication::activeModalWidget(); left && left == modal && left->isVisible()) {
            ADD_FAILURE() << "the modal window was left open";
            left->close();
        }
    });
}

// The grid's point for a cell, for the mouse.
inline QPoint cellCenter(uctlPropertyGrid *grid, int row, int col) {
    FlexGrid *g = grid->GridControl();
    return g->viewport()->mapFrom(g, g->cellRect(row, col).center());
}
