/*
 * Builds a window for trying the property grid: the grid on the left, and a side column with a
 * line edit and a read-only event log. The constructor lays out the widgets, sets the colour
 * chooser, connects the grid's signals and then fills the grid. Every signal handled here is
 * written to both the events list and the log box. FormatText turns a custom row's value into its
 * display text, CustomEditClick opens the editor for the row's kind and writes the result back
 * into the item, and Commit logs the row and refreshes the grid.
 */
#include "tests/propgrid/PropertyGridDemoHost.h"

#include "platform/AutomationError.h"
#include "propgrid/PropertyGridLayout.h"
#include "propgrid/frmCtrlSliderEdit.h"
#include "propgrid/frmPoints.h"

#include <QColorDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QVBoxLayout>

namespace {

// Wraps the values in a VT_VARIANT array, the shape used for a row's Contents and for point
// values.
Variant arrayOf(const QList<Variant> &values) {
    return Variant(VariantArray::fromList(VT_VARIANT, values));
}

// Joins the elements' string forms, so a value of (1, 2) gives "(1, 2)", which is the row text the
// host test expects.
QString numberList(const Variant &value) {
    QStringList parts;
    for (const Variant &element : value.array().toList())
        parts.append(element.toBstr());
    return QStringLiteral("(") + parts.join(QStringLiteral(", ")) + QStringLiteral(")");
}

} // namespace

PropertyGridDemoHost::PropertyGridDemoHost(QWidget *parent) : QWidget(parent) {
    setWindowTitle(QStringLiteral("Property grid"));
    upgParameter = new uctlPropertyGrid(this);
    upgParameter->setObjectName(QStringLiteral("upgParameter"));
    txtOther = new QLineEdit(this);
    txtOther->setObjectName(QStringLiteral("txtOther"));
    txtEvents = new QPlainTextEdit(this);
    // The log is read-only and takes no focus, so Tab moves between the grid and txtOther without
    // stopping on it.
    txtEvents->setReadOnly(true);
    txtEvents->setFocusPolicy(Qt::NoFocus);

    auto *side = new QVBoxLayout;
    side->addWidget(new QLabel(QStringLiteral("Another control:"), this));
    side->addWidget(txtOther);
    side->addWidget(new QLabel(QStringLiteral("Events:"), this));
    side->addWidget(txtEvents, 1);
    auto *layout = new QHBoxLayout(this);
    // The stretch factors 3 and 2 give the grid three fifths of the width and the side column two
    // fifths.
    layout->addWidget(upgParameter, 3);
    layout->addLayout(side, 2);
    resize(640, 420);

    // Colours are packed as red + 256 × green + 65536 × blue. The masks unpack them, so 255 opens
    // the dialog on pure red. An invalid colour from the dialog, which is what Cancel returns,
    // becomes nullopt.
    chooseColor = [this](qint32 initial) -> std::optional<qint32> {
        const QColor chosen = QColorDialog::getColor(
            QColor(initial & 0xFF, (initial >> 8) & 0xFF, (initial >> 16) & 0xFF), this);
        if (!chosen.isValid())
            return std::nullopt;
        return chosen.red() + 256 * chosen.green() + 65536 * chosen.blue();
    };

    // Each handler only logs. The reference arguments are left as the grid passed them, so the
    // grid's own handling goes ahead.
    uctlPropertyGrid *g = upgParameter;
    connect(g, &uctlPropertyGrid::BeforeClear, this, [this] { log(QStringLiteral("BeforeClear")); });
    connect(g, &uctlPropertyGrid::Scroll, this, [this] { log(QStringLiteral("Scroll")); });
    connect(g, &uctlPropertyGrid::Click, this, [this] { log(QStringLiteral("Click")); });
    connect(g, &uctlPropertyGrid::DblClick, this, [this] { log(QStringLiteral("DblClick")); });
    connect(g, &uctlPropertyGrid::EnterCell, this, [this] { log(QStringLiteral("EnterCell")); });
    connect(g, &uctlPropertyGrid::LeaveCell, this, [this] { log(QStringLiteral("LeaveCell")); });
    connect(g, &uctlPropertyGrid::KeyPress, this,
            [this](qint16 &KeyAscii) { log(QStringLiteral("KeyPress %1").arg(KeyAscii)); });
    connect(g, &uctlPropertyGrid::Popup, this,
            [this](float &x, float &Y) { log(QStringLiteral("Popup %1, %2").arg(x).arg(Y)); });
    connect(g, &uctlPropertyGrid::BeforeEdit, this, [this](bool &) { log(QStringLiteral("BeforeEdit")); });
    connect(g, &uctlPropertyGrid::AfterEdit, this,
            [this](bool &, QString &NewString) { log(QStringLiteral("AfterEdit \"%1\"").arg(NewString)); });
    connect(g, &uctlPropertyGrid::CustomSelectClick, this, [this](qint32 Index, bool &, QString &) {
        log(QStringLiteral("CustomSelectClick %1").arg(Index));
    });
    connect(g, &uctlPropertyGrid::FormatText, this, &PropertyGridDemoHost::onFormatText);
    connect(g, &uctlPropertyGrid::CustomEditClick, this, &PropertyGridDemoHost::onCustomEditClick);
    connect(g, &uctlPropertyGrid::Commit, this, &PropertyGridDemoHost::onCommit);

    // Fill runs after the connections are made, so any signal the grid raises while it is filled
    // reaches the log.
    Fill();
}

// Each Add takes a caption, a TypeID, a value, a description and, optionally, contents. For custom
// rows, element 0 of the contents is the editor kind, which onFormatText and onCustomEditClick
// read. The slider row adds 0 and 360 as its bounds. The point rows pass std::nullopt as their
// value.
void PropertyGridDemoHost::Fill() {
    auto items = std::make_shared<clsPropertyGridItems>();
    items->Add(QStringLiteral("ReadOnly"), pgtReadOnly, Variant("fixed"),
               QStringLiteral("A row without an editor."));
    items->Add(QStringLiteral("String"), pgtString, Variant("hello"), QStringLiteral("Any text."));
    items->Add(QStringLiteral("Boolean"), pgtBoolean, Variant(true), QStringLiteral("True or False."));
    items->Add(QStringLiteral("Long"), pgtLong, Variant(qint32(42)), QStringLiteral("A 32-bit integer."));
    items->Add(QStringLiteral("Hex"), pgtHex, Variant(qint32(255)),
               QStringLiteral("A 32-bit integer in hexadecimal."));
    items->Add(QStringLiteral("Double"), pgtDouble, Variant(2.5), QStringLiteral("A real number."));
    items->Add(QStringLiteral("List"), pgtList, Variant(qint32(1)), QStringLiteral("One entry of a list."),
               arrayOf({Variant("A"), Variant("B"), Variant("C")}));
    items->Add(QStringLiteral("EditList"), pgtEditList, Variant("Apple"),
               QStringLiteral("A text, or an entry."),
               arrayOf({Variant("Apple"), Variant("Banana"), Variant("Cherry")}));
    items->Add(QStringLiteral("Colour"), pgtCustom, Variant(qint32(255)), QStringLiteral("A colour."),
               arrayOf({Variant(qint32(ceColor))}));
    items->Add(QStringLiteral("XML file"), pgtCustom, Variant(QString()), QStringLiteral("An XML file."),
               arrayOf({Variant(qint32(ceXmlFile))}));
    items->Add(QStringLiteral("Slider"), pgtCustom, Variant(qint32(45)),
               QStringLiteral("An angle from 0 to 360."),
               arrayOf({Variant(qint32(ceSlider)), Variant(qint32(0)), Variant(qint32(360))}));
    items->Add(QStringLiteral("World and robot"), pgtCustom, std::nullopt,
               QStringLiteral("A world and a robot point."), arrayOf({Variant(qint32(ceWorldRobotPair))}));
    items->Add(QStringLiteral("Robot pose"), pgtCustom, std::nullopt, QStringLiteral("A robot pose."),
               arrayOf({Variant(qint32(ceRobotPose))}));
    items->Add(QStringLiteral("Point pair"), pgtCustom, std::nullopt,
               QStringLiteral("A point before and after."), arrayOf({Variant(qint32(cePointPair))}));
    items->Add(QStringLiteral("Point"), pgtCustom, std::nullopt, QStringLiteral("One point."),
               arrayOf({Variant(qint32(cePoint))}));
    // The grid is cleared before the new items are set, and Refresh comes last, so the grid is
    // drawn from the complete list.
    upgParameter->Clear();
    upgParameter->setItems(items);
    upgParameter->Refresh();
}

void PropertyGridDemoHost::log(const QString &line) {
    // The events list holds the same lines as the log box, so a test can read them without parsing
    // the widget.
    events.append(line);
    txtEvents->appendPlainText(line);
}

// Rows that are not pgtCustom keep the text the grid made. For custom rows, the kind taken from
// Contents element 0 selects the format.
void PropertyGridDemoHost::onFormatText(std::shared_ptr<clsPropertyGridItem> &PropertyItem, QString &Text) {
    if (PropertyItem->TypeID() != pgtCustom)
        return;
    const qint32 kind = PropertyItem->Contents().array().get({0}).toI4();
    const Variant value = PropertyItem->Value();
    switch (kind) {
    case ceColor: {
        // The colour is read from Text, not from the value. For 255 this gives r 255, g 0 and b 0,
        // shown as "RGB(FF,0,0)", and the three channels are also stored in the row's Tag.
        const qint32 c = Text.toInt();
        const qint32 r = c % 256;
        const qint32 g = (c % 65536) / 256;
        const qint32 b = c / 65536;
        const auto hex = [](qint32 v) { return QString::number(v, 16).toUpper(); };
        Text = QStringLiteral("RGB(%1,%2,%3)").arg(hex(r), hex(g), hex(b));
        PropertyItem->setTag(arrayOf({Variant(r), Variant(g), Variant(b)}));
        break;
    }
    case ceWorldRobotPair:
    case cePointPair:
        // Pair kinds hold two inner arrays, so ((1, 2, 3), (4, 5, 6)) shows as "(1, 2, 3), (4, 5,
        // 6)". A value that is not an array, such as the empty one left by Delete, shows as empty
        // text.
        Text = value.isArray() ? numberList(value.array().get({0})) + QStringLiteral(", ") +
                                     numberList(value.array().get({1}))
                               : QString();
        break;
    case ceRobotPose:
    case cePoint:
        Text = value.isArray() ? numberList(value) : QString();
        break;
    default:
        break;
    }
}

// The editor kind is taken from element 0 of the selected row's Contents. An AutomationError
// thrown in any branch skips the rest of that branch, so Commit is not set there. DialogCancelled
// passes silently, and any other error is logged with its number and description.
void PropertyGridDemoHost::onCustomEditClick(bool &Commit, QString &NewString) {
    try {
        const auto R = upgParameter->SelectedItem();
        const Variant S = R->Contents();
        const qint32 kind = S.array().get({0}).toI4();
        log(QStringLiteral("CustomEditClick %1").arg(kind));
        switch (kind) {
        case ceColor: {
            const std::optional<qint32> chosen = chooseColor(R->Value().toI4());
            if (!chosen)
                throw AutomationError(ErrNo::DialogCancelled);
            R->setValue(Variant(*chosen));
            NewString = QString::number(*chosen);
            Commit = true;
            break;
        }
        case ceXmlFile:
            dlgCommon.CancelError = true;
            dlgCommon.Filter = QStringLiteral("XML file(*.xml)|*.xml");
            // If ShowOpen throws, the file name is not stored and Commit stays as it came in.
            dlgCommon.ShowOpen();
            NewString = dlgCommon.FileName;
            R->setValue(Variant(NewString));
            Commit = true;
            break;
        case ceSlider: {
            qint32 x = 0, y = 0, dx = 0, dy = 0;
            // The edit control's position and size come back in twips. The pop-up's right edge is
            // aligned with the control's right edge (x + dx), and its top with the control's top,
            // after converting to pixels.
            upgParameter->GetCurEditCtrlPos(x, y, dx, dy);
            frmCtrlSliderEdit &popup = frmCtrlSliderEdit::Instance(this);
            popup.move(PropertyGridLayout::TwipsToPixels(x + dx) - popup.width(),
                       PropertyGridLayout::TwipsToPixels(y));
            popup.Init(upgParameter);
            // The bounds are Contents elements 1 and 2, for example 0 and 360, and the start
            // position is the row's current value.
            popup.SetSlider(S.array().get({1}).toI4(), S.array().get({2}).toI4(), R->Value().toI4());
            popup.ShowModal();
            NewString = QString();
            Commit = true;
            break;
        }
        case ceWorldRobotPair:
        case cePointPair:
        case ceRobotPose:
        case cePoint: {
            frmPoints &points = frmPoints::Instance(this);
            // The four kinds map to the dialog modes 0 to 3, in the order world/robot, point pair,
            // robot pose, point.
            points.setMode(kind == ceWorldRobotPair ? 0
                           : kind == cePointPair    ? 1
                           : kind == ceRobotPose    ? 2
                                                    : 3);
            points.CurVal = R->Value();
            points.ShowModal();
            // CurVal is copied back whichever way the dialog closed. Cancel and the close box
            // leave the seeded value, Delete leaves it empty, and Set stores the boxes as reals.
            R->setValue(points.CurVal);
            NewString = QString();
            Commit = true;
            break;
        }
        default:
            break;
        }
    } catch (const AutomationError &e) {
        if (e.number() != ErrNo::DialogCancelled)
            log(QStringLiteral("Failed. (%1: %2)").arg(e.number()).arg(e.description()));
    }
}

void PropertyGridDemoHost::onCommit(std::shared_ptr<clsPropertyGridItem> &PropertyItem) {
    // Runs for each committed edit, logging a line such as "Commit Point".
    log(QStringLiteral("Commit %1").arg(PropertyItem->Caption()));
    upgParameter->RefreshPropertyItem(-1);
}
