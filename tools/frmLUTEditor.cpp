/*
 * Runs a modal editor for look-up tables 1 to 10 kept by the global provider g_oIpr. Load
 * registers a LUTEdit file with the provider and fills the ID list. Choosing an ID sends GetLUT to
 * that file, checks the whole answer, then fills the grid model and the chart. Grid edits pass
 * through a delegate whose hooks save a cell's text before the edit and, after the commit, either
 * move the chart point or put the saved text back. Set sends the ID and three byte arrays as
 * SetLUT; FormUnload removes the file.
 */
#include "tools/frmLUTEditor.h"

#include "core/Twips.h"
#include "core/modLocale.h"
#include "core/modMain.h"
#include "tools/LutChart.h"
#include "tools/LutTableModel.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStyledItemDelegate>
#include <QTableView>

#include <functional>

namespace {

constexpr int kColumnWidth = 40; // 600 twips

// The grid's in-place editing: the editor's opening is the before-edit event, its commit writes the text
// as typed and is the after-edit event. The index column reads like a fixed grid column.
class LutCellDelegate : public QStyledItemDelegate {
public:
    using Hook = std::function<void(int row, int col)>;
    // Both hooks take the view's row and column. Column 0 is the index column, so the editor maps
    // grid column c to table column c - 1.
    LutCellDelegate(Hook before, Hook after, QObject *parent)
        : QStyledItemDelegate(parent), m_before(std::move(before)), m_after(std::move(after)) {}

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &,
                          const QModelIndex &index) const override {
        // The before hook runs as the editor is made, before any text is typed, so the model still
        // holds the cell's old text.
        m_before(index.row(), index.column());
        auto *editor = new QLineEdit(parent);
        editor->setFrame(false);
        editor->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        return editor;
    }
    void setEditorData(QWidget *editor, const QModelIndex &index) const override {
        static_cast<QLineEdit *>(editor)->setText(index.data(Qt::EditRole).toString());
    }
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override {
        model->setData(index, static_cast<QLineEdit *>(editor)->text(), Qt::EditRole);
        // The after hook runs only once setData has stored the typed text, so it checks the
        // committed value and can undo it.
        m_after(index.row(), index.column());
    }

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override {
        QStyledItemDelegate::initStyleOption(option, index);
        // Column 0 is painted with the button brush, so it looks like a header column.
        if (index.column() == 0)
            option->backgroundBrush = option->palette.button();
    }

private:
    Hook m_before;
    Hook m_after;
};

} // namespace

// Load runs before exec, so a failed start reports its error and never opens a half-filled dialog.
void frmLUTEditor::ShowModal(QWidget *owner) {
    auto *editor = new frmLUTEditor(owner);
    try {
        editor->Load();
    } catch (...) {
        // The error is taken first, while still inside the handler, because Unload runs more code
        // before the error is shown.
        const AutomationError error = currentAutomationError();
        Forms::Unload(editor, vbFormCode);
        ShowCommandError(error, 0);
        return;
    }
    editor->exec();
}

frmLUTEditor::frmLUTEditor(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      Form(this, QStringLiteral("frmLUTEditor")) {
    setObjectName(QStringLiteral("frmLUTEditor"));
    setWindowTitle(QStringLiteral("Look-up table editor#18000"));
    setFixedSize(twipsToPx(7425), twipsToPx(5100));

    Label1 = new QLabel(QStringLiteral("ID:#18001"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setGeometry(twipsToPx(300, 360, 495, 195));

    cmbLUTID = new QComboBox(this);
    cmbLUTID->setObjectName(QStringLiteral("cmbLUTID"));
    cmbLUTID->setGeometry(twipsToPx(870, 300, 675, 300));

    cmdSet = new QPushButton(QStringLiteral("Set#18002"), this);
    cmdSet->setObjectName(QStringLiteral("cmdSet"));
    cmdSet->setGeometry(twipsToPx(1710, 300, 1215, 345));

    m_model = new LutTableModel(this);
    itgLUT = new QTableView(this);
    itgLUT->setObjectName(QStringLiteral("itgLUT"));
    itgLUT->setGeometry(twipsToPx(240, 750, 2715, 3825));
    itgLUT->setModel(m_model);
    itgLUT->setItemDelegate(new LutCellDelegate([this](int row, int col) { itgLUT_BeforeEdit(row, col); },
                                                [this](int row, int col) { itgLUT_AfterEdit(row, col); },
                                                itgLUT));
    itgLUT->verticalHeader()->hide();
    itgLUT->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    itgLUT->horizontalHeader()->setMinimumSectionSize(1);
    itgLUT->horizontalHeader()->setDefaultSectionSize(kColumnWidth);
    itgLUT->horizontalHeader()->setDefaultAlignment(Qt::AlignRight | Qt::AlignVCenter);
    itgLUT->horizontalHeader()->setSectionsClickable(false);
    itgLUT->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    itgLUT->verticalHeader()->setMinimumSectionSize(1);
    itgLUT->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    itgLUT->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    itgLUT->setSelectionMode(QAbstractItemView::SingleSelection);
    itgLUT->setSelectionBehavior(QAbstractItemView::SelectItems);
    itgLUT->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                            QAbstractItemView::AnyKeyPressed);
    itgLUT->setWordWrap(false);

    chtLUT = new LutChart(this);
    chtLUT->setObjectName(QStringLiteral("chtLUT"));
    chtLUT->setGeometry(twipsToPx(3060, 300, 4155, 4275));

    cmdClose = new QPushButton(QStringLiteral("Close#18003"), this);
    cmdClose->setObjectName(QStringLiteral("cmdClose"));
    cmdClose->setGeometry(twipsToPx(5940, 4620, 1215, 345));

    // Enter in the grid or the list must not press a button: the window has no default button.
    for (QPushButton *button : {cmdSet, cmdClose}) {
        button->setAutoDefault(false);
        button->setDefault(false);
    }
    setTabOrder(cmbLUTID, cmdSet);
    setTabOrder(cmdSet, itgLUT);
    setTabOrder(itgLUT, cmdClose);

    // The list's first entry becomes current as it is added, which reads the table: exactly one read.
    connect(cmbLUTID, &QComboBox::currentIndexChanged, this, [this] { cmbLUTID_Click(); });
    connect(cmdSet, &QPushButton::clicked, this, [this] { cmdSet_Click(); });
    connect(cmdClose, &QPushButton::clicked, this, [this] { cmdClose_Click(); });
}

frmLUTEditor::~frmLUTEditor() = default;

void frmLUTEditor::Load() {
    LocalizeForm(this, Variant(QString()));
    // Rows as high as the localised font needs, no higher: the grid shows as many levels as it can.
    itgLUT->verticalHeader()->setDefaultSectionSize(itgLUT->fontMetrics().height() + 4);

    // Without a provider, Load throws, and ShowModal reports the error and unloads the editor.
    if (!g_oIpr)
        throw AutomationError(ErrNo::ObjectNotSet);
    // The file must exist before the IDs are added: adding the first ID makes it current and runs
    // cmbLUTID_Click, which would otherwise throw ObjectNotSet.
    m_oLUTFile = g_oIpr->AddFile(QStringLiteral("LUTEdit"), QStringLiteral("ID=1"));

    for (int id = 1; id <= 10; ++id)
        cmbLUTID->addItem(QString::number(id));
    // Row 0, column 1 is the first level cell, not the index column.
    itgLUT->setCurrentIndex(m_model->index(0, 1));
}

void frmLUTEditor::FormUnload() {
    if (!m_oLUTFile)
        return;
    // Moving the pointer out leaves m_oLUTFile empty, so a second unload returns at the check
    // above instead of removing the file twice.
    const std::shared_ptr<OzarFile> file = std::move(m_oLUTFile);
    try {
        g_oIpr->Files()->Remove(Variant(file->Index()));
    } catch (...) {
        // The editor closes all the same; the provider's refusal is one error line.
        if (g_oLogMsg)
            g_oLogMsg->WriteErrorLogMsg();
    }
}

void frmLUTEditor::cmbLUTID_Click() {
    try {
        if (!m_oLUTFile)
            throw AutomationError(ErrNo::ObjectNotSet);
        const Variant answer =
            m_oLUTFile->Execute(QStringLiteral("GetLUT"), Variant(cmbLUTID->currentText()));
        // The whole answer is checked before a cell or a point changes.
        const LutTable table = readLutAnswer(answer);
        m_model->setTable(table);
        chtLUT->setLevels(table.levels);
        // m_shownIndex changes only after both the grid and the chart have taken the new table, so
        // it always names what they show.
        m_shownIndex = cmbLUTID->currentIndex();
    } catch (...) {
        ShowCommandError(currentAutomationError(), 0);
        // The list names the table the grid shows, so Set never writes one table's levels into another.
        const QSignalBlocker quiet(cmbLUTID);
        // The blocker keeps this restore from running cmbLUTID_Click again. For example, if the
        // read for ID 7 fails while 3 is shown, the list goes back to 3 with no new GetLUT.
        cmbLUTID->setCurrentIndex(m_shownIndex);
    }
}

void frmLUTEditor::cmdSet_Click() {
    try {
        if (!m_oLUTFile)
            throw AutomationError(ErrNo::ObjectNotSet);
        // Every cell is converted before anything is sent.
        const std::array<QByteArray, 3> bytes = m_model->toBytes();
        // The parameter is one array: the ID text, then the three byte arrays in the model's
        // order.
        const Variant parameter(VariantArray::fromList(
            VT_VARIANT, {Variant(cmbLUTID->currentText()), Variant::fromBytes(bytes[0]),
                         Variant::fromBytes(bytes[1]), Variant::fromBytes(bytes[2])}));
        m_oLUTFile->Execute(QStringLiteral("SetLUT"), parameter);
    } catch (...) {
        ShowCommandError(currentAutomationError(), 0);
    }
}

void frmLUTEditor::cmdClose_Click() {
    Forms::Unload(this, vbFormCode);
}

void frmLUTEditor::itgLUT_BeforeEdit(int row, int col) {
    if (col < 1)
        return;
    // Keeps the cell's text as the model holds it, for AfterEdit to put back.
    m_strPrevText = m_model->cellText(row, col - 1);
}

void frmLUTEditor::itgLUT_AfterEdit(int row, int col) {
    if (col < 1)
        return;
    // A rejected level sets the cell back to the text saved before the edit and leaves the chart
    // unchanged. An accepted one moves the chart point at table column col - 1 and this row.
    if (const std::optional<double> level = acceptedLutLevel(m_model->cellText(row, col - 1)))
        chtLUT->setLevel(col - 1, row, *level);
    else
        m_model->setCellText(row, col - 1, m_strPrevText);
}

// Only a close that closedByUser approves goes through; any other close request is ignored and the
// dialog stays open.
void frmLUTEditor::closeEvent(QCloseEvent *event) {
    if (closedByUser())
        event->accept();
    else
        event->ignore();
}

// The body is empty, so Escape and any other reject leave the dialog open; it ends through Unload
// or an approved close.
void frmLUTEditor::reject() {}
