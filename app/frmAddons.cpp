/*
 * Runs the add-on manager: it loads extensions into the controller held in g_oIpr, lists them,
 * unloads the selected one and executes a command on it with one typed parameter. m_colAddons and
 * the tree's top-level rows are appended together on load and removed at the same index on unload,
 * so row i and entry i always name the same add-on. Every button's work runs inside reported, so a
 * thrown error is shown in a box and ends that work at the step that failed. When the user closes
 * the window, QueryUnload only hides it, so the list and the loaded extensions survive until the
 * form is unloaded by code.
 */
#include "app/frmAddons.h"

#include "core/modLocale.h"
#include "core/modMain.h"
#include "platform/AppPaths.h"
#include "platform/AutomationError.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>

namespace {
// Converts twips to pixels at 15 twips a pixel, truncating: the form's 7560 by 6240 twips give 504
// by 416 pixels.
QRect twips(int left, int top, int width, int height) {
    return QRect(left / 15, top / 15, width / 15, height / 15);
}
} // namespace

frmAddons::frmAddons(QWidget *parent) : QWidget(parent), Form(this, QStringLiteral("frmAddons")) {
    setWindowTitle(QStringLiteral("Addon Manager#22000"));
    setFixedSize(twips(0, 0, 7560, 6240).size());
    // Places a label on the form itself, or on the given frame when one is passed, so the Execute
    // group's labels use coordinates relative to that group.
    auto label = [this](const QString &text, const QRect &place, QWidget *parentWidget = nullptr) {
        auto *l = new QLabel(text, parentWidget ? parentWidget : this);
        l->setGeometry(place);
        return l;
    };
    label(QStringLiteral("Name#22001"), twips(120, 180, 1200, 255));
    txtName = new QLineEdit(QStringLiteral("test"), this);
    txtName->setGeometry(twips(1440, 120, 2400, 315));
    fraType = new QGroupBox(QStringLiteral("Type#22002"), this);
    fraType->setGeometry(twips(4080, 0, 3360, 600));
    optType[0] = new QRadioButton(QStringLiteral("Script#22003"), fraType);
    optType[0]->setGeometry(twips(120, 255, 1500, 300));
    optType[1] = new QRadioButton(QStringLiteral("DLL#22004"), fraType);
    optType[1]->setGeometry(twips(1680, 255, 1500, 300));
    // Script is the type selected at first, so the browse button starts enabled to match it.
    optType[0]->setChecked(true);
    label(QStringLiteral("Path/PROGID#22005"), twips(120, 720, 1320, 255));
    txtTarget = new QLineEdit(this);
    txtTarget->setGeometry(twips(1440, 660, 5520, 315));
    cmdOpen = new QPushButton(QStringLiteral("..."), this);
    cmdOpen->setGeometry(twips(7020, 660, 420, 315));
    cmdLoad = new QPushButton(QStringLiteral("Load#22006"), this);
    cmdLoad->setGeometry(twips(4800, 1080, 1200, 375));
    cmdUnload = new QPushButton(QStringLiteral("Unload#22007"), this);
    cmdUnload->setGeometry(twips(6240, 1080, 1200, 375));
    // Unload stays disabled until a load adds the first row.
    cmdUnload->setEnabled(false);
    lstAddons = new QTreeWidget(this);
    lstAddons->setGeometry(twips(120, 1560, 7320, 1860));
    lstAddons->setRootIsDecorated(false);
    lstAddons->setColumnCount(3);
    // Fixed header texts: not localised.
    lstAddons->setHeaderLabels(
        {QStringLiteral("Name"), QStringLiteral("Type"), QStringLiteral("Path/ProgID")});
    auto *fraExecute = new QGroupBox(QStringLiteral("Execute#22008"), this);
    fraExecute->setGeometry(twips(120, 3540, 7320, 2580));
    label(QStringLiteral("Command : #22010"), twips(120, 300, 1320, 255), fraExecute);
    txtCommand = new QLineEdit(fraExecute);
    txtCommand->setGeometry(twips(1440, 240, 5760, 315));
    label(QStringLiteral("Type : #22011"), twips(120, 720, 1320, 255), fraExecute);
    cmbValueType = new QComboBox(fraExecute);
    cmbValueType->setGeometry(twips(1440, 660, 2760, 315));
    label(QStringLiteral("Parameter : #22012"), twips(120, 1140, 1320, 255), fraExecute);
    txtParameter = new QLineEdit(fraExecute);
    txtParameter->setGeometry(twips(1440, 1080, 5760, 315));
    label(QStringLiteral("Result : #22013"), twips(120, 1560, 1320, 255), fraExecute);
    txtResult = new QLineEdit(fraExecute);
    txtResult->setReadOnly(true);
    // The result box is read-only and takes the form's Button colour as its background, so it
    // looks different from the editable boxes.
    QPalette grey = txtResult->palette();
    grey.setColor(QPalette::Base, palette().color(QPalette::Button));
    txtResult->setPalette(grey);
    txtResult->setGeometry(twips(1440, 1500, 5760, 315));
    cmdExecute = new QPushButton(QStringLiteral("Execute#22009"), fraExecute);
    cmdExecute->setGeometry(twips(6000, 2040, 1200, 375));

    connect(optType[0], &QRadioButton::clicked, this, [this] { optType_Click(0); });
    connect(optType[1], &QRadioButton::clicked, this, [this] { optType_Click(1); });
    connect(cmdOpen, &QPushButton::clicked, this, &frmAddons::cmdOpen_Click);
    connect(cmdLoad, &QPushButton::clicked, this, &frmAddons::cmdLoad_Click);
    connect(cmdUnload, &QPushButton::clicked, this, &frmAddons::cmdUnload_Click);
    connect(cmdExecute, &QPushButton::clicked, this, &frmAddons::cmdExecute_Click);
}

// Clears the keyed list and fills the value-type combo. cmdExecute_Click later passes the combo's
// current index to TextToVariant as the parameter's type.
void frmAddons::Load() {
    LocalizeForm(this);
    m_colAddons.clear();
    FillValueTypeCombo(cmbValueType);
}

// A close from the window's control menu hides the window's frame and refuses the unload. Every
// other unload mode is allowed.
bool frmAddons::QueryUnload(UnloadMode mode) {
    if (mode == vbFormControlMenu) {
        // Closed by hand: hidden, so the list and the loaded add-ons stay.
        frameWidget()->hide();
        return false;
    }
    return true;
}

// Accepts the close only when closedByUser reports one. Any other close event is ignored, and the
// window stays.
void frmAddons::closeEvent(QCloseEvent *event) {
    if (closedByUser())
        event->accept();
    else
        event->ignore();
}

void frmAddons::optType_Click(int index) {
    // Only the Script type can browse for a file. With DLL, index 1, the target is a PROGID typed
    // into the box, so the browse button is disabled.
    cmdOpen->setEnabled(index == 0);
}

void frmAddons::cmdOpen_Click() {
    const QString path =
        ShowFileDialog(dlgOpen, 1, ResStr(Variant(qint32(1092))), ResStr(Variant(qint32(1096))),
                       ResStr(Variant(qint32(1093))), QString(), AppDir(), 6);
    // An empty path from the dialog leaves the current target text as it is.
    if (!path.isEmpty())
        txtTarget->setText(path);
}

void frmAddons::reported(const std::function<void()> &work) {
    try {
        work();
    } catch (...) {
        // Any exception is caught here, not only AutomationError. The error passed to the box is
        // whatever currentAutomationError reports for it.
        ShowCommandError(currentAutomationError());
    }
}

std::shared_ptr<OzarExtension> frmAddons::addon(const QString &name) const {
    // Looks up the name linearly and without regard to case, so "Cam" finds an entry stored as
    // "cam". The first match wins.
    for (const auto &[key, extension] : m_colAddons) {
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return extension;
    }
    throw AutomationError(ErrNo::InvalidProcedureCall,
                          QStringLiteral("No add-on named \"%1\" is loaded").arg(name));
}

// Raises ObjectNotSet when no row is current. Column 0 holds the name that cmdLoad_Click stored.
QString frmAddons::selectedName() const {
    QTreeWidgetItem *item = lstAddons->currentItem();
    if (!item)
        throw AutomationError(ErrNo::ObjectNotSet, QStringLiteral("No add-on is selected"));
    return item->text(0);
}

void frmAddons::cmdLoad_Click() {
    reported([this] {
        const bool script = optType[0]->isChecked();
        const QString name = txtName->text();
        // A name the list holds already is refused first, so the list and the controller stay in step.
        for (const auto &entry : std::as_const(m_colAddons)) {
            if (entry.first.compare(name, Qt::CaseInsensitive) == 0)
                throw AutomationError(ErrNo::DuplicateKey);
        }
        // Builds the option from the type and the target. For example, Script with the target
        // /x/a.vbs gives "SCRIPT=/x/a.vbs", and DLL with Foo.Bar gives "PROGID=Foo.Bar".
        const QString option =
            (script ? QStringLiteral("SCRIPT=") : QStringLiteral("PROGID=")) + txtTarget->text();
        // If the controller refuses the extension, the throw ends the work here, and no row or
        // list entry is added for it.
        auto extension = g_oIpr->AddExtension(name, option);
        auto *row = new QTreeWidgetItem(
            lstAddons, {name, script ? QStringLiteral("SCRIPT") : QStringLiteral("DLL"), txtTarget->text()});
        // The new row becomes current, so Unload and Execute act on it until another row is
        // chosen.
        lstAddons->setCurrentItem(row);
        m_colAddons.append({name, extension});
        cmdUnload->setEnabled(true);
    });
}

void frmAddons::cmdUnload_Click() {
    reported([this] {
        const QString name = selectedName();
        const auto extension = addon(name);
        // The extension is removed from the controller before the row is touched. If that removal
        // throws, the row and its list entry both stay.
        g_oIpr->Extensions()->Remove(Variant(extension->Index()));
        // The row's position is also the add-on's index in m_colAddons, because both were appended
        // in the same order.
        const int at = lstAddons->indexOfTopLevelItem(lstAddons->currentItem());
        m_colAddons.removeAt(at);
        delete lstAddons->takeTopLevelItem(at);
        if (lstAddons->topLevelItemCount() == 0)
            cmdUnload->setEnabled(false);
    });
}

void frmAddons::cmdExecute_Click() {
    reported([this] {
        // The parameter is converted before the add-on is looked up. A text that does not fit the
        // chosen type therefore fails before the selection is even checked.
        const Variant parameter = TextToVariant(txtParameter->text(), qint16(cmbValueType->currentIndex()));
        const auto extension = addon(selectedName());
        // The result box changes only when Execute returns. A failure leaves the previous result
        // showing.
        const Variant result = extension->Execute(txtCommand->text(), parameter);
        txtResult->setText(VariantToText(result));
    });
}
