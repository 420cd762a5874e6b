// The point editor: what each mode shows, the boxes that cannot be left without a number, and what
// Set, Delete, Cancel and the close box leave in CurVal.
#include "platform/AutomationError.h"
#include "propgrid/frmPoints.h"
#include "tests/propgrid/GridTestSupport.h"
#include "tests/propgrid/PropertyGridDemoHost.h"
#include "tests/support/FakeServices.h"

#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QWindow>

#include <gtest/gtest.h>

namespace {

Variant arrayOf(const QList<Variant> &values) {
    return Variant(VariantArray::fromList(VT_VARIANT, values));
}

QStringList texts(const QList<QLineEdit *> &boxes) {
    QStringList out;
    for (const QLineEdit *box : boxes)
        out.append(box->text());
    return out;
}

QList<double> numbers(const Variant &value) {
    QList<double> out;
    for (const Variant &element : value.array().toList()) {
        if (element.isArray()) {
            for (const Variant &inner : element.array().toList())
                out.append(inner.toR8());
        } else {
            out.append(element.toR8());
        }
    }
    return out;
}

class PointEditor : public ::testing::Test {
protected:
    void SetUp() override {
        owner = std::make_unique<QWidget>();
        owner->resize(300, 200);
        showActive(owner.get());
    }
    void TearDown() override {
        frmPoints::Unload();
        owner.reset();
    }
    // Shows the dialog modal in a mode with a value and drives it while it is up.
    frmPoints &run(qint32 mode, const Variant &value, std::function<void(frmPoints &)> drive) {
        frmPoints &dlg = frmPoints::Instance(owner.get());
        dlg.setMode(mode);
        dlg.CurVal = value;
        whenModal([&dlg, drive](QWidget *) { drive(dlg); });
        dlg.ShowModal();
        // A window manager gives the owner the focus back; the offscreen platform needs telling.
        showActive(owner.get());
        return dlg;
    }
    static QList<QLineEdit *> boxesOf(frmPoints &dlg, qint32 mode) {
        switch (mode) {
        case 0:
            return dlg.txtWorldCoordinate + dlg.txtRobotCoordinate;
        case 1:
            return dlg.txtBeforePoint + dlg.txtAfterPoint;
        case 2:
            return dlg.txtCamRobCoordinate;
        default:
            return dlg.txtPoint;
        }
    }

    FakeMessageBox boxes;
    std::unique_ptr<QWidget> owner;
};

TEST_F(PointEditor, EachModeShowsItsValueOrItsDefaults) {
    const struct {
        qint32 mode;
        Variant value;
        QStringList shown;
    } cases[] = {
        {2, Variant(), {"0", "0", "0", "0", "1", "0", "0", "0", "1"}},
        {1,
         arrayOf({arrayOf({Variant(1), Variant(2)}), arrayOf({Variant(3), Variant(4)})}),
         {"1", "2", "3", "4"}},
        {0, Variant(), {"0", "0", "0", "0", "0", "0"}},
        {3, arrayOf({Variant(1.5), Variant(-2.0)}), {"1.5", "-2"}},
        // A value of another shape shows the defaults.
        {3, arrayOf({arrayOf({Variant(1), Variant(2)}), arrayOf({Variant(3), Variant(4)})}), {"0", "0"}},
    };
    for (const auto &c : cases) {
        QStringList shown;
        bool onlyItsPanel = false;
        frmPoints &dlg = run(c.mode, c.value, [&](frmPoints &d) {
            shown = texts(boxesOf(d, c.mode));
            onlyItsPanel = true;
            for (int i = 0; i < 4; ++i)
                onlyItsPanel = onlyItsPanel && d.picFrame[i]->isVisible() == (i == c.mode);
            QTest::mouseClick(d.cmdCancel, Qt::LeftButton);
        });
        EXPECT_EQ(shown, c.shown) << c.mode;
        EXPECT_TRUE(onlyItsPanel) << c.mode;
        EXPECT_TRUE(dlg.CurVal == c.value) << "Cancel keeps the value";
    }
}

TEST_F(PointEditor, SetStoresTheModesShapeOfReals) {
    frmPoints &dlg = run(2, Variant(), [](frmPoints &d) { QTest::mouseClick(d.cmdSet, Qt::LeftButton); });
    EXPECT_FALSE(dlg.isVisible());
    ASSERT_EQ(dlg.CurVal.vt(), VT_ARRAY | VT_VARIANT);
    EXPECT_EQ(numbers(dlg.CurVal), (QList<double>{0, 0, 0, 0, 1, 0, 0, 0, 1}));
    EXPECT_EQ(dlg.CurVal.array().at(4).vt(), VT_R8);

    run(0, Variant(), [](frmPoints &d) {
        for (int i = 0; i < 3; ++i) {
            d.txtWorldCoordinate[i]->setText(QString::number(i + 1));
            d.txtRobotCoordinate[i]->setText(QString::number(i + 4) + QStringLiteral(".5"));
        }
        QTest::mouseClick(d.cmdSet, Qt::LeftButton);
    });
    ASSERT_EQ(dlg.CurVal.array().size(), 2);
    EXPECT_EQ(numbers(dlg.CurVal.array().at(0)), (QList<double>{1, 2, 3}));
    EXPECT_EQ(numbers(dlg.CurVal.array().at(1)), (QList<double>{4.5, 5.5, 6.5}));
}

TEST_F(PointEditor, TheSinglePointReadsLeadingNumbersWithoutChecking) {
    frmPoints &dlg = run(3, Variant(), [](frmPoints &d) {
        d.txtPoint[0]->selectAll();
        QTest::keyClicks(d.txtPoint[0], QStringLiteral("12abc"));
        QTest::keyClick(d.txtPoint[0], Qt::Key_Tab);
        EXPECT_TRUE(d.txtPoint[1]->hasFocus());
        d.txtPoint[1]->selectAll();
        QTest::keyClicks(d.txtPoint[1], QStringLiteral("abc"));
        QTest::mouseClick(d.cmdSet, Qt::LeftButton);
    });
    EXPECT_EQ(numbers(dlg.CurVal), (QList<double>{12, 0}));
}

TEST_F(PointEditor, TabOutOfABoxWithoutANumberRestoresItAndKeepsTheFocus) {
    const Variant value = arrayOf({arrayOf({Variant(1.0), Variant(2.0), Variant(3.0)}),
                                   arrayOf({Variant(4.0), Variant(5.0), Variant(6.0)})});
    run(0, value, [](frmPoints &d) {
        QLineEdit *worldY = d.txtWorldCoordinate[1];
        worldY->setFocus();
        worldY->selectAll();
        QTest::keyClicks(worldY, QStringLiteral("abc"));
        QTest::keyClick(worldY, Qt::Key_Tab);
        EXPECT_EQ(worldY->text(), QStringLiteral("2"));
        EXPECT_TRUE(worldY->hasFocus());
        // A number may be left.
        worldY->selectAll();
        QTest::keyClicks(worldY, QStringLiteral("-7.25"));
        QTest::keyClick(worldY, Qt::Key_Tab);
        EXPECT_TRUE(d.txtWorldCoordinate[2]->hasFocus());
        QTest::mouseClick(d.cmdCancel, Qt::LeftButton);
    });
}

TEST_F(PointEditor, LeavingABoxWithoutANumberByTheMouseRestoresItsDefault) {
    run(2, Variant(), [](frmPoints &d) {
        QLineEdit *oy = d.txtCamRobCoordinate[4];
        oy->setFocus();
        oy->selectAll();
        QTest::keyClicks(oy, QStringLiteral("x"));
        QTest::mouseClick(d.txtCamRobCoordinate[0], Qt::LeftButton);
        EXPECT_EQ(oy->text(), QStringLiteral("1"));
        EXPECT_TRUE(QTest::qWaitFor([&] { return oy->hasFocus(); }));
        QTest::mouseClick(d.cmdCancel, Qt::LeftButton);
    });
}

TEST_F(PointEditor, AClickOnAButtonFirstOnlyRestoresABoxWithoutANumber) {
    frmPoints &dlg = run(1, Variant(), [](frmPoints &d) {
        QLineEdit *before = d.txtBeforePoint[0];
        before->setFocus();
        before->selectAll();
        QTest::keyClicks(before, QStringLiteral("1,5"));
        QTest::mouseClick(d.cmdSet, Qt::LeftButton);
        EXPECT_TRUE(d.isVisible());
        EXPECT_EQ(before->text(), QStringLiteral("0"));
        QTest::mouseClick(d.cmdDelete, Qt::LeftButton);
    });
    EXPECT_TRUE(dlg.CurVal.isEmpty());
}

TEST_F(PointEditor, DeleteStoresEmptyAndCancelAndTheCloseBoxKeepTheValue) {
    const Variant value = arrayOf({Variant(1.0), Variant(2.0)});
    frmPoints &dlg = run(3, value, [](frmPoints &d) { QTest::mouseClick(d.cmdDelete, Qt::LeftButton); });
    EXPECT_TRUE(dlg.CurVal.isEmpty());

    run(3, value, [](frmPoints &d) {
        d.txtPoint[0]->setText(QStringLiteral("9"));
        QTest::mouseClick(d.cmdCancel, Qt::LeftButton);
    });
    EXPECT_TRUE(dlg.CurVal == value);

    frmPoints *first = &dlg;
    run(3, value, [](frmPoints &d) {
        d.txtPoint[0]->setText(QStringLiteral("9"));
        d.windowHandle()->close();
    });
    EXPECT_TRUE(dlg.CurVal == value);
    EXPECT_FALSE(dlg.isVisible());
    ASSERT_TRUE(frmPoints::IsLoaded());
    EXPECT_EQ(&frmPoints::Instance(owner.get()), first) << "hidden, not unloaded";
}

TEST_F(PointEditor, EachModeHasItsCaptionSizeAndButtons) {
    frmPoints &dlg = frmPoints::Instance(owner.get());
    const struct {
        qint32 mode;
        const char *caption;
        QSize size;
        int cancelLeft, cancelTop;
    } cases[] = {
        {0, "World and Robot Coordinates", QSize(369, 162), 281, 130},
        {1, "Point Pair", QSize(270, 162), 182, 130},
        {2, "Robot Pose", QSize(369, 146), 281, 114},
        {3, "Point", QSize(270, 99), 182, 67},
    };
    for (const auto &c : cases) {
        dlg.setMode(c.mode);
        EXPECT_EQ(dlg.windowTitle(), QString::fromLatin1(c.caption));
        EXPECT_EQ(dlg.size(), c.size) << c.mode;
        EXPECT_EQ(dlg.cmdCancel->pos(), QPoint(c.cancelLeft, c.cancelTop)) << c.mode;
        // Set, Delete, Cancel stand right-aligned with 90 twips (6 pixels) between them.
        EXPECT_EQ(dlg.cmdDelete->geometry().right() + 1 + 6, dlg.cmdCancel->x());
        EXPECT_EQ(dlg.cmdSet->geometry().right() + 1 + 6, dlg.cmdDelete->x());
        EXPECT_EQ(dlg.cmdSet->y(), dlg.cmdCancel->y());
    }
    dlg.setMode(5);
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Point"));
    EXPECT_EQ(dlg.size(), QSize(270, 99));
    EXPECT_TRUE(dlg.picFrame[3]->isVisibleTo(&dlg));
}

TEST_F(PointEditor, ItsTextsComeFromTheStringTable) {
    frmPoints &dlg = frmPoints::Instance(owner.get());
    EXPECT_EQ(dlg.cmdSet->text(), QStringLiteral("Set"));
    EXPECT_EQ(dlg.cmdDelete->text(), QStringLiteral("Delete"));
    EXPECT_EQ(dlg.cmdCancel->text(), QStringLiteral("Cancel"));
    QStringList frames;
    for (const QGroupBox *frame : dlg.findChildren<QGroupBox *>())
        frames.append(frame->title());
    EXPECT_EQ(frames, (QStringList{"World coordinate", "Robot coordinate", "Before point", "After point",
                                   "Robot coordinate", "Point"}));
}

TEST_F(PointEditor, NumbersUseAPointWhateverTheRegionalSettings) {
    RegionalSettings::setDecimalPoint(QLatin1Char(','));
    QString shown;
    frmPoints &dlg = run(0, Variant(), [&](frmPoints &d) {
        d.txtWorldCoordinate[0]->setFocus();
        d.txtWorldCoordinate[0]->selectAll();
        QTest::keyClicks(d.txtWorldCoordinate[0], QStringLiteral("2.5"));
        QTest::keyClick(d.txtWorldCoordinate[0], Qt::Key_Tab);
        shown = d.txtWorldCoordinate[0]->text();
        QTest::mouseClick(d.cmdSet, Qt::LeftButton);
    });
    RegionalSettings::setDecimalPoint(QLatin1Char('.'));
    EXPECT_EQ(shown, QStringLiteral("2.5"));
    EXPECT_EQ(numbers(dlg.CurVal), (QList<double>{2.5, 0, 0, 0, 0, 0}));
}

TEST_F(PointEditor, ANumberBeyondADoubleIsReportedAndTheDialogStays) {
    frmPoints &dlg = run(3, Variant(), [&](frmPoints &d) {
        d.txtPoint[0]->setText(QStringLiteral("1e999"));
        QTest::mouseClick(d.cmdSet, Qt::LeftButton);
        EXPECT_TRUE(d.isVisible());
        QTest::mouseClick(d.cmdCancel, Qt::LeftButton);
    });
    ASSERT_EQ(boxes.shown.size(), 1);
    EXPECT_EQ(boxes.shown[0].text, QStringLiteral("Overflow"));
    EXPECT_TRUE(dlg.CurVal.isEmpty());
}

// Through a host: the row's value and text follow what the dialog leaves.
TEST(PointEditorHost, SetAndDeleteReachTheRow) {
    PropertyGridDemoHost host;
    showActive(&host);
    uctlPropertyGrid *grid = host.upgParameter;
    const int pointRow = 14;
    ASSERT_EQ(grid->GridControl()->textMatrix(pointRow, 0), QStringLiteral("Point"));
    grid->setRow(pointRow);
    grid->GridControl()->setFocus();
    whenModal([](QWidget *w) {
        auto *d = qobject_cast<frmPoints *>(w);
        d->txtPoint[0]->setText(QStringLiteral("1"));
        d->txtPoint[1]->setText(QStringLiteral("2"));
        QTest::mouseClick(d->cmdSet, Qt::LeftButton);
    });
    QTest::keyClick(grid->GridControl(), Qt::Key_Return);
    showActive(&host);
    EXPECT_EQ(numbers(grid->SelectedItem()->Value()), (QList<double>{1, 2}));
    EXPECT_EQ(grid->GridControl()->textMatrix(pointRow, 1), QStringLiteral("(1, 2)"));
    whenModal([](QWidget *w) { QTest::mouseClick(qobject_cast<frmPoints *>(w)->cmdDelete, Qt::LeftButton); });
    QTest::keyClick(grid->GridControl(), Qt::Key_Return);
    EXPECT_TRUE(grid->SelectedItem()->Value().isEmpty());
    EXPECT_TRUE(grid->GridControl()->textMatrix(pointRow, 1).isEmpty());
}

} // namespace
