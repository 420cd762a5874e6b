/*
 * Shows an item collection as a two-column FlexGrid, with captions in column 0 and display text in
 * column 1, and each row's data holding its item's Index; a help frame shows the current row's
 * caption and description. Row text comes from DrawItemRow, which lets the host reshape it through
 * FormatText, and ReBuild renumbers the indices and redraws every row. Editing floats one of four
 * editors over the current row's value cell. EditControlShow picks the editor by the item's
 * TypeID, and EditControlHide reads it back, raises AfterEdit, converts the text to the value's
 * type and raises Commit when the value changed. Grid signals and key events reach guarded
 * handlers and the event filter, most moves close an open editor first and commit it, and layout
 * runs in twips through PropertyGridLayout.
 */
#include "propgrid/uctlPropertyGrid.h"

#include "platform/AutomationError.h"
#include "platform/Services.h"
#include "propgrid/FlexGrid.h"
#include "propgrid/KeyCodes.h"
#include "propgrid/PropertyEditRules.h"
#include "propgrid/PropertyGridLayout.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QFocusEvent>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QToolButton>
#include <QtDebug>

namespace {

// A fixed scale for the twips given to PropertyGridLayout and reported to the host: a width of 200
// pixels becomes 3000 twips.
constexpr int kTwipsPerPixel = 15;

// No failure leaves a Qt handler of the grid; the grid's handlers report nothing.
template<typename F>
void guarded(const char *where, F &&f) {
    // Exceptions are logged with qDebug and dropped, so the caller carries on as if the handler
    // had returned.
    try {
        f();
    } catch (const std::exception &e) {
        qDebug() << "uctlPropertyGrid:" << where << e.what();
    } catch (...) {
        qDebug() << "uctlPropertyGrid:" << where << "failed";
    }
}

// The custom-edit button's picture: three dots on a light face with a shaded right and bottom edge.
QPixmap threeDotsPicture() {
    // The dots are 2-by-2 squares covering columns 3-4, 7-8 and 11-12 on rows 10-11 of the
    // 17-by-17 face.
    QPixmap picture(17, 17);
    picture.fill(QColor(0xF0, 0xF0, 0xF0));
    QPainter p(&picture);
    p.setPen(QColor(0xFF, 0xFF, 0xFF));
    p.drawLine(0, 0, 15, 0);
    p.drawLine(0, 0, 0, 15);
    p.setPen(QColor(0xA0, 0xA0, 0xA0));
    p.drawLine(1, 15, 15, 15);
    p.drawLine(15, 1, 15, 15);
    p.setPen(QColor(0x69, 0x69, 0x69));
    p.drawLine(0, 16, 16, 16);
    p.drawLine(16, 0, 16, 16);
    for (int x : {4, 8, 12})
        p.fillRect(QRect(x - 1, 10, 2, 2), Qt::black);
    return picture;
}

bool isNumericText(const QString &text) {
    try {
        // Decides whether a string key is a row number or a caption: "2" counts as a number,
        // "Width" does not.
        return parseAutomationNumber(text, RegionalSettings::decimalPoint()).has_value();
    } catch (const AutomationError &) {
        return true; // digits beyond a double are still a number
    }
}

} // namespace

uctlPropertyGrid::uctlPropertyGrid(QWidget *parent) : QWidget(parent) {
    Grid = new FlexGrid(this);
    Grid->setObjectName(QStringLiteral("Grid"));

    HelpFrame = new QFrame(this);
    HelpFrame->setObjectName(QStringLiteral("HelpFrame"));
    HelpFrame->setFrameShape(QFrame::NoFrame);
    Caption = new QLabel(HelpFrame);
    Caption->setObjectName(QStringLiteral("Caption"));
    QFont bold = Caption->font();
    bold.setBold(true);
    Caption->setFont(bold);
    Description = new QPlainTextEdit(HelpFrame);
    Description->setObjectName(QStringLiteral("Description"));
    Description->setReadOnly(true);
    Description->setFrameShape(QFrame::NoFrame);
    // Click focus only, so Tab skips the description box.
    Description->setFocusPolicy(Qt::ClickFocus);
    QPalette descriptionPalette = Description->palette();
    // The text area takes the button colour, so it blends with the help frame.
    descriptionPalette.setBrush(QPalette::Base, descriptionPalette.brush(QPalette::Button));
    // The selection stays visible without the focus.
    for (auto role : {QPalette::Highlight, QPalette::HighlightedText})
        descriptionPalette.setBrush(QPalette::Inactive, role,
                                    descriptionPalette.brush(QPalette::Active, role));
    Description->setPalette(descriptionPalette);

    // The editors come after the grid, so Tab from an editor leaves the control.
    txtEdit = new QLineEdit(this);
    txtEdit->setObjectName(QStringLiteral("txtEdit"));
    txtEdit->setFrame(false);
    txtEdit->hide();
    cmbList = new QComboBox(this);
    cmbList->setObjectName(QStringLiteral("cmbList"));
    cmbList->hide();
    cmbEdit = new QComboBox(this);
    cmbEdit->setObjectName(QStringLiteral("cmbEdit"));
    cmbEdit->setEditable(true);
    // NoInsert keeps typed text out of the entries, and with no completer, typing is never
    // finished off from them.
    cmbEdit->setInsertPolicy(QComboBox::NoInsert);
    cmbEdit->setCompleter(nullptr);
    // The combo box would report a typed text that matches an entry as a pick when its text box
    // loses the focus (also to its own drop-down); only a pick from the list is one here.
    QObject::disconnect(cmbEdit->lineEdit(), SIGNAL(editingFinished()), cmbEdit, nullptr);
    cmbEdit->hide();
    picEdit = new QToolButton(this);
    picEdit->setObjectName(QStringLiteral("picEdit"));
    picEdit->setIcon(QIcon(threeDotsPicture()));
    picEdit->setIconSize(QSize(17, 17));
    // Tab never reaches the button; it takes the focus only from a click.
    picEdit->setFocusPolicy(Qt::ClickFocus);
    picEdit->hide();

    // Rows are as tall as a combo box, so the list editors fit a row.
    Grid->setRowHeight(cmbList->sizeHint().height());
    m_lSavedResizing = Grid->allowUserResizing();

    // The filter sees the keys of the grid and the editors, the list's focus loss and the
    // drop-down's showing.
    for (QObject *part :
         std::initializer_list<QObject *>{Grid, Description, txtEdit, cmbList, cmbEdit, picEdit})
        part->installEventFilter(this);
    // The editable list's drop-down is a window of its own; its showing is the drop-down.
    if (QWidget *popup = cmbEdit->view()->parentWidget())
        popup->installEventFilter(this);

    connect(Grid, &FlexGrid::leaveCell, this, &uctlPropertyGrid::onGridLeaveCell);
    connect(Grid, &FlexGrid::enterCell, this, &uctlPropertyGrid::onGridEnterCell);
    connect(Grid, &FlexGrid::rowColChange, this, &uctlPropertyGrid::onGridRowColChange);
    connect(Grid, &FlexGrid::scrolled, this, &uctlPropertyGrid::onGridScrolled);
    connect(Grid, &FlexGrid::mouseDown, this,
            [this](int button, const QPoint &) { onGridMouseDown(button); });
    connect(Grid, &FlexGrid::mouseMove, this,
            [this](int buttons, const QPoint &) { onGridMouseMove(buttons); });
    connect(Grid, &FlexGrid::mouseUp, this, &uctlPropertyGrid::onGridMouseUp);
    connect(Grid, &FlexGrid::clicked, this, &uctlPropertyGrid::onGridClick);
    connect(Grid, &FlexGrid::doubleClicked, this, &uctlPropertyGrid::onGridDblClick);
    connect(cmbList, &QComboBox::activated, this, &uctlPropertyGrid::onListActivated);
    connect(cmbEdit, &QComboBox::activated, this, &uctlPropertyGrid::onEditListActivated);
    connect(picEdit, &QToolButton::clicked, this, [this] { guarded("picEdit", [this] { DoCustomEdit(); }); });

    resize(PropertyGridLayout::TwipsToPixels(3045), PropertyGridLayout::TwipsToPixels(4290));
    guarded("layout", [this] { ArrangeControls(); });
}

uctlPropertyGrid::~uctlPropertyGrid() {
    // The host is going too: its handlers are not called any more.
    m_pEditor = nullptr;
    // QWidget's destructor destroys the children after this body runs; without removing the
    // filters and connections, their focus-outs or signals at that point would reach a
    // uctlPropertyGrid already torn down.
    const auto parts = findChildren<QObject *>();
    for (QObject *part : parts) {
        part->removeEventFilter(this);
        disconnect(part, nullptr, this, nullptr);
    }
}

// --- Properties ------------------------------------------------------------------------------------

void uctlPropertyGrid::setHelpFrameSize(qint32 lSize) {
    // Negative sizes are ignored and raise no PropertyChanged.
    if (lSize < 0)
        return;
    m_lHelpFrameSize = lSize;
    emit PropertyChanged(QStringLiteral("HelpFrameSize"));
    // Re-laying out also closes an open editor and commits it.
    ArrangeControls();
}

void uctlPropertyGrid::setNameColumSize(qint32 lSize) {
    if (lSize < 0)
        return;
    m_lNameColumSize = lSize;
    emit PropertyChanged(QStringLiteral("NameColumSize"));
    ArrangeControls();
}

// With AutoRedraw off, ArrangeControls only closes the editor and leaves the layout as it is.
void uctlPropertyGrid::setAutoRedraw(bool bEnable) {
    m_bAutoRedraw = bEnable;
    emit PropertyChanged(QStringLiteral("AutoRedraw"));
    ArrangeControls();
}

void uctlPropertyGrid::setModified(bool bEnable) {
    m_bModified = bEnable;
    emit PropertyChanged(QStringLiteral("Modified"));
}

uctlPropertyGrid::ItemPtr uctlPropertyGrid::SelectedItem() {
    if (Grid->rows() == 0)
        return nullptr;
    // A qint32 key is a row number, which FindItem turns into that row's caption key.
    return FindItem(Variant(qint32(Grid->row())));
}

void uctlPropertyGrid::setSelectedItem(const ItemPtr &Item) {
    // The editor closes and commits, even for a null item.
    EditControlHide(true, true);
    if (!Item)
        return;
    for (int r = 0; r < Grid->rows(); ++r) {
        // Rows are matched by the Index in their row data, not by caption; with no match the
        // current row stays.
        if (Grid->rowData(r) == Item->Index()) {
            Grid->setRow(r);
            return;
        }
    }
}

qint32 uctlPropertyGrid::row() const {
    return Grid->row();
}

void uctlPropertyGrid::setRow(qint32 lRow) {
    // PropertyChanged goes out before the grid moves.
    emit PropertyChanged(QStringLiteral("Row"));
    Grid->setRow(lRow);
}

uctlPropertyGrid::ItemsPtr uctlPropertyGrid::Items() {
    // Created empty on first use, so callers never get null.
    if (!m_oItems)
        m_oItems = std::make_shared<clsPropertyGridItems>();
    return m_oItems;
}

// A null collection is allowed: ReBuild's call to Items makes an empty one.
void uctlPropertyGrid::setItems(const ItemsPtr &NewItems) {
    m_oItems = NewItems;
    ReBuild();
}

void uctlPropertyGrid::ReadProperties(const QVariantMap &bag) {
    // A missing key keeps the current value; no PropertyChanged is raised.
    m_lHelpFrameSize = bag.value(QStringLiteral("HelpFrameSize"), m_lHelpFrameSize).toInt();
    m_lNameColumSize = bag.value(QStringLiteral("NameColumSize"), m_lNameColumSize).toInt();
    m_bAutoRedraw = bag.value(QStringLiteral("AutoRedraw"), m_bAutoRedraw).toBool();
    guarded("layout", [this] { ArrangeControls(); });
}

QVariantMap uctlPropertyGrid::WriteProperties() const {
    return QVariantMap{{QStringLiteral("HelpFrameSize"), m_lHelpFrameSize},
                       {QStringLiteral("NameColumSize"), m_lNameColumSize},
                       {QStringLiteral("AutoRedraw"), m_bAutoRedraw}};
}

// --- Rows ------------------------------------------------------------------------------------------

void uctlPropertyGrid::Clear() {
    // Closed and committed before BeforeClear, so the host sees a finished edit.
    EditControlHide(true, true);
    emit BeforeClear();
    m_bModified = false;
    m_lNextIndex = 0;
    m_lLastClickedRow = -1;
    Grid->setRows(0);
    Caption->clear();
    Description->clear();
    // A new empty collection takes the place of the old one; the old object is left as it was.
    m_oItems = std::make_shared<clsPropertyGridItems>();
}

void uctlPropertyGrid::Refresh() {
    ArrangeControls();
    for (int r = 0; r < Grid->rows(); ++r) {
        // Column 0's caption is the key into Items; a row whose caption has no item throws
        // ObjectNotSet, leaving earlier rows redrawn and later ones not.
        ItemPtr item = Items()->Item(Variant(Grid->textMatrix(r, 0)));
        if (!item)
            throw AutomationError(ErrNo::ObjectNotSet);
        DrawItemRow(r, item);
    }
}

void uctlPropertyGrid::ReBuild() {
    EditControlHide(true, true);
    m_bModified = false;
    // Indices restart at 0 in enumeration order, so after a rebuild each row's data equals its row
    // number.
    m_lNextIndex = 0;
    m_lLastClickedRow = -1;
    Grid->setRows(0);
    Caption->clear();
    Description->clear();
    // Drawing comes back on even when a row fails to draw.
    struct RedrawOff {
        QPointer<FlexGrid> grid;
        explicit RedrawOff(FlexGrid *g) : grid(g) { grid->setRedraw(false); }
        ~RedrawOff() {
            if (grid)
                grid->setRedraw(true);
        }
    } redrawOff(Grid);
    const QList<ItemPtr> items = Items()->NewEnum();
    for (const ItemPtr &item : items)
        AppendItemRow(item);
}

void uctlPropertyGrid::AppendItemRow(const ItemPtr &item) {
    // m_lNextIndex only grows until Clear or ReBuild: after indices 0, 1 and 2, removing index 1
    // leaves 0 and 2, and the next item gets 3.
    item->setIndex(m_lNextIndex++);
    Grid->addRow(item->Index());
    DrawItemRow(Grid->rows() - 1, item);
}

uctlPropertyGrid::ItemPtr uctlPropertyGrid::AddItem(const QString &strCaption, qint32 TypeID,
                                                    const std::optional<Variant> &Value,
                                                    const QString &strDescription,
                                                    const std::optional<Variant> &Contents,
                                                    const std::optional<Variant> &Tag) {
    const ItemsPtr items = Items();
    // The item is added bare and its fields are set afterwards, so a refused field can be undone
    // by one removal.
    ItemPtr item = items->Add(strCaption, 0, std::nullopt, QString());
    try {
        item->setTypeID(TypeID);
        if (Value)
            item->setValue(*Value);
        item->setDescription(strDescription);
        if (Contents)
            item->setContents(*Contents);
        if (Tag)
            item->setTag(*Tag);
    } catch (...) {
        // A refused value leaves no item without its row.
        items->Remove(Variant(qint32(items->Count() - 1)));
        throw;
    }
    AppendItemRow(item);
    return item;
}

int uctlPropertyGrid::findCaptionRow(const QString &caption) const {
    for (int r = 0; r < Grid->rows(); ++r) {
        // The first caption that matches, without regard to case, wins; no match gives -1.
        if (Grid->textMatrix(r, 0).compare(caption, Qt::CaseInsensitive) == 0)
            return r;
    }
    return -1;
}

std::optional<QString> uctlPropertyGrid::GetItemKey(const Variant &vntIndexKey) const {
    qint32 r = -1;
    try {
        // Text that does not read as a number is the key itself, whether or not a row shows it;
        // numbers and numeric text are row numbers, so "2" gives row 2's caption.
        if (vntIndexKey.vt() == VT_BSTR && !isNumericText(vntIndexKey.rawString()))
            return vntIndexKey.rawString();
        r = vntIndexKey.toI4();
    } catch (const AutomationError &) {
        // A key that cannot become a number gives no key instead of an error.
        return std::nullopt;
    }
    if (r < 0 || r >= Grid->rows())
        return std::nullopt;
    return Grid->textMatrix(r, 0);
}

void uctlPropertyGrid::RemoveItem(const Variant &vntIndexKey) {
    EditControlHide(true, true);
    // The row removed is the row of the key removed, so the grid and Items stay in step.
    int r = -1;
    QString key;
    // A caption with no row leaves r at -1: the item is still removed from Items, but no row goes.
    if (vntIndexKey.vt() == VT_BSTR && !isNumericText(vntIndexKey.rawString())) {
        key = vntIndexKey.rawString();
        r = findCaptionRow(key);
    } else {
        r = vntIndexKey.toI4();
        // A row number out of range throws before anything is removed.
        if (r < 0 || r >= Grid->rows())
            throw AutomationError(ErrNo::SubscriptOutOfRange);
        key = Grid->textMatrix(r, 0);
    }
    Items()->Remove(Variant(key));
    if (r >= 0 && r < Grid->rows())
        Grid->removeRow(r);
}

void uctlPropertyGrid::SelectItem(const Variant &vntIndexKey) {
    EditControlHide(true, true);
    // A string here is always a caption search, even numeric text; a caption with no row passes -1
    // to the grid.
    const int r = vntIndexKey.vt() == VT_BSTR ? findCaptionRow(vntIndexKey.rawString()) : vntIndexKey.toI4();
    Grid->setRow(r);
}

uctlPropertyGrid::ItemPtr uctlPropertyGrid::FindItem(const Variant &vntIndexKey) {
    const std::optional<QString> key = GetItemKey(vntIndexKey);
    if (!key)
        return nullptr;
    return Items()->Item(Variant(*key));
}

void uctlPropertyGrid::DrawItemRow(int r, ItemPtr item) {
    if (!item)
        throw AutomationError(ErrNo::ObjectNotSet);
    Grid->setTextMatrix(r, 0, item->Caption());
    // The help frame follows only when this is the current row.
    if (r == Grid->row()) {
        Caption->setText(item->Caption());
        Description->setPlainText(item->Description());
    }
    // While an editor is open, the text is not recomputed from the value.
    if (!m_pEditor) {
        if (std::optional<QString> text = PropertyEditRules::RecomputedText(*item))
            item->setText(*text);
    }
    QString s = item->Text();
    // A custom item shows its value as text; a value that does not convert, such as an array,
    // keeps Text.
    if (item->TypeID() == pgtCustom) {
        try {
            s = item->Value().toBstr();
        } catch (const AutomationError &) {
            // An array shows the text its host gave it.
        }
    }
    // Whatever s holds after FormatText becomes both the item's Text and column 1.
    emit FormatText(item, s);
    if (!item)
        throw AutomationError(ErrNo::ObjectNotSet);
    item->setText(s);
    // A handler may have rebuilt the rows meanwhile.
    if (r < Grid->rows())
        Grid->setTextMatrix(r, 1, s);
}

void uctlPropertyGrid::RedrawIfShown(int r, const ItemPtr &item) {
    if (r < 0 || r >= Grid->rows())
        return;
    // Drawn only if the row still shows this item by Index and caption, because a Commit handler
    // may have rebuilt or reordered the rows.
    if (Grid->rowData(r) != item->Index() || Grid->textMatrix(r, 0) != item->Caption())
        return;
    DrawItemRow(r, item);
}

void uctlPropertyGrid::RefreshPropertyItem(qint32 &ItemRow) {
    try {
        // A negative row means the current row, and that row number is written back to the caller.
        if (ItemRow < 0)
            ItemRow = Grid->row();
        ItemPtr item = Items()->Item(Variant(Grid->textMatrix(ItemRow, 0)));
        if (item)
            DrawItemRow(ItemRow, item);
    } catch (...) {
        // Ignored, as the hosts expect.
    }
}

void uctlPropertyGrid::FireCommit(ItemPtr PropertyItem) {
    emit Commit(PropertyItem);
}

// The open editor's screen position and size in twips, with Y at its bottom edge; all are zero
// when no editor is open.
void uctlPropertyGrid::GetCurEditCtrlPos(qint32 &x, qint32 &Y, qint32 &DX, qint32 &dy) const {
    x = m_lEditX;
    Y = m_lEditY;
    DX = m_lEditDX;
    dy = m_lEditDY;
}

// --- Layout and font -------------------------------------------------------------------------------

void uctlPropertyGrid::ArrangeControls() {
    // An open editor would stay over the old cell position after the grid moves, so it closes
    // first and commits.
    EditControlHide(true, true);
    if (!m_bAutoRedraw)
        return;
    // Sizes go in as twips, and the result says which parts were computed: a control of 200 by 300
    // pixels asks for 3000 by 4500 twips.
    const PropertyGridLayout::Result layout = PropertyGridLayout::Arrange(
        width() * kTwipsPerPixel, height() * kTwipsPerPixel, m_lHelpFrameSize, m_lNameColumSize);
    if (layout.gridPlaced)
        Grid->setGeometry(PropertyGridLayout::TwipsToPixels(layout.grid));
    if (layout.columnsSet) {
        Grid->setColWidth(0, PropertyGridLayout::TwipsToPixels(layout.nameColumn));
        Grid->setColWidth(1, PropertyGridLayout::TwipsToPixels(layout.valueColumn));
    }
    // The help frame is shown or hidden as the layout decides, with its caption and description
    // placed inside it.
    if (layout.helpFrameVisible) {
        HelpFrame->setGeometry(PropertyGridLayout::TwipsToPixels(layout.helpFrame));
        Caption->setGeometry(PropertyGridLayout::TwipsToPixels(layout.caption));
        Description->setGeometry(PropertyGridLayout::TwipsToPixels(layout.description));
        HelpFrame->show();
    } else {
        HelpFrame->hide();
    }
}

void uctlPropertyGrid::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    guarded("Resize", [this] {
        ArrangeControls();
        // Resize is raised after the new layout, so the host sees the controls in place.
        emit Resize();
    });
}

void uctlPropertyGrid::m_oMyFont_FontChanged(const QString &PropertyName) {
    guarded("font", [&] {
        const QFont watched = font();
        // Only "Name" and "Size" changes are copied to the parts; any other property returns at
        // once.
        const bool name = PropertyName.compare(QLatin1String("Name"), Qt::CaseInsensitive) == 0;
        const bool size = PropertyName.compare(QLatin1String("Size"), Qt::CaseInsensitive) == 0;
        // Qt fonts carry no character set, so "Charset" has nothing to copy.
        if (!name && !size)
            return;
        for (QWidget *part : std::initializer_list<QWidget *>{Grid, Caption, Description, txtEdit, cmbList,
                                                              cmbEdit, picEdit}) {
            QFont f = part->font();
            if (name)
                f.setFamilies(watched.families().isEmpty() ? QStringList{watched.family()}
                                                           : watched.families());
            else if (watched.pointSizeF() > 0)
                f.setPointSizeF(watched.pointSizeF());
            else
                f.setPixelSize(watched.pixelSize());
            part->setFont(f);
        }
        // The row height follows the combo box's new height.
        Grid->setRowHeight(cmbList->sizeHint().height());
    });
}

void uctlPropertyGrid::changeEvent(QEvent *event) {
    QWidget::changeEvent(event);
    // Nothing is copied until the grid exists.
    if (event->type() == QEvent::FontChange && Grid) {
        // Both the family and the size of the control's font go to every part.
        m_oMyFont_FontChanged(QStringLiteral("Name"));
        m_oMyFont_FontChanged(QStringLiteral("Size"));
    }
}

// --- Editing ---------------------------------------------------------------------------------------

void uctlPropertyGrid::EditControlShow(qint16 KeyAscii) {
    // The key is remembered even when an editor is already open and nothing else happens.
    m_iPreKeyAscii = KeyAscii;
    if (m_pEditor)
        return;
    bool bCancel = false;
    emit BeforeEdit(bCancel);
    if (bCancel)
        return;
    ItemPtr item = SelectedItem();
    if (!item)
        return;
    // Kept so EditControlHide can tell whether the edit changed the value.
    m_vntPreEditValue = item->Value();
    m_lEditKind = item->TypeID();

    QWidget *editor = nullptr;
    switch (m_lEditKind) {
    case pgtString:
    case pgtLong:
    case pgtHex:
    case pgtDouble:
        txtEdit->setText(item->Text());
        editor = txtEdit;
        break;
    case pgtBoolean: {
        // A value that does not convert to a boolean shows as false.
        bool isTrue = false;
        try {
            isTrue = item->Value().toBool();
        } catch (const AutomationError &) {
        }
        cmbList->clear();
        // Item data 0 and 1 mark false and true; the texts come from Variant's own conversion.
        cmbList->addItem(Variant(false).toBstr(), 0);
        cmbList->addItem(Variant(true).toBstr(), 1);
        cmbList->setCurrentIndex(isTrue ? 1 : 0);
        editor = cmbList;
        break;
    }
    case pgtList: {
        const PropertyEditRules::ListChoice choice =
            PropertyEditRules::ListEntries(item->Contents(), item->Value());
        // A list with no entries offers nothing to choose: no editor opens.
        if (choice.entries.isEmpty())
            return;
        cmbList->clear();
        // Each entry's data is its position, which EditControlHide reads back for lists.
        for (int position = 0; position < choice.entries.size(); ++position)
            cmbList->addItem(choice.entries[position], position);
        cmbList->setCurrentIndex(choice.selected);
        editor = cmbList;
        break;
    }
    case pgtEditList: {
        const QStringList entries = PropertyEditRules::ContentsTexts(item->Contents());
        cmbEdit->clear();
        for (int position = 0; position < entries.size(); ++position)
            cmbEdit->addItem(entries[position], position);
        // No entry is chosen, so the box shows the item's text rather than a list entry.
        cmbEdit->setCurrentIndex(-1);
        cmbEdit->setEditText(item->Text());
        editor = cmbEdit;
        break;
    }
    case pgtCustom:
        editor = picEdit;
        break;
    default:
        // Other types get no editor, and nothing is changed.
        return;
    }
    m_pEditor = editor;
    // Resizing is saved and switched off so column widths cannot move under the open editor;
    // EditControlHide restores it.
    m_lSavedResizing = Grid->allowUserResizing();
    Grid->setAllowUserResizing(FlexGrid::ResizeNone);

    try {
        const int notedCol = Grid->col();
        // Redraw is off while the grid briefly moves to column 1, so the move is not painted; the
        // noted column comes back after placing.
        Grid->setRedraw(false);
        Grid->setCol(1);
        placeEditor(editor);
        Grid->setCol(notedCol);
    } catch (...) {
        // The editor opens wherever the steps that worked put it.
    }
    Grid->setRedraw(true);
    if (m_pEditor != editor)
        return; // a handler of the cell change closed the grid's editing meanwhile
    editor->show();
    editor->raise();
    editor->setFocus();

    if (editor == txtEdit) {
        // Codes 0 to 32, which include a click's 0 and the space, keep the text with the cursor at
        // its end; any other code replaces the text with that one character, so typing '5' opens
        // the box holding "5" with the cursor after it.
        if (KeyAscii >= 0 && KeyAscii <= 32) {
            txtEdit->setCursorPosition(int(txtEdit->text().size()));
        } else {
            txtEdit->setText(QString(QChar(char16_t(quint16(KeyAscii)))));
            txtEdit->setCursorPosition(1);
        }
    }
    if (m_lEditKind == pgtCustom) {
        // A custom item does not wait for input: its edit runs at once, and the button closes
        // again, committing the item's current text.
        DoCustomEdit();
        EditControlHide(true, true);
    }
}

void uctlPropertyGrid::placeEditor(QWidget *editor) {
    // The current row's value cell, moved from grid coordinates to control coordinates.
    const QRect cell = Grid->cellRect(Grid->row(), 1).translated(Grid->pos());
    // The grid line, 10 twips, rounds to one pixel.
    const int line = PropertyGridLayout::TwipsToPixels(Grid->gridLineWidth() * 10);
    QRect place;
    if (editor == picEdit) {
        // The button is a square of row height at the right edge of the grid's viewport, left of
        // the grid line; the other editors cover the cell less the line's width.
        const int side = cell.height();
        const int clientRight = Grid->x() + Grid->viewport()->geometry().right() + 1;
        place = QRect(clientRight - side - line, cell.y(), side, side);
    } else {
        place = QRect(cell.x(), cell.y(), cell.width() - line, cell.height());
    }
    editor->setGeometry(place);
    // Reported in screen twips with Y at the editor's bottom: an editor at screen (100, 200) that
    // is 20 pixels high gives X 1500, Y 3300 and DY 300.
    const QPoint origin = editor->mapToGlobal(QPoint(0, 0));
    m_lEditX = origin.x() * kTwipsPerPixel;
    m_lEditY = origin.y() * kTwipsPerPixel + place.height() * kTwipsPerPixel;
    m_lEditDX = place.width() * kTwipsPerPixel;
    m_lEditDY = place.height() * kTwipsPerPixel;
}

void uctlPropertyGrid::EditControlHide(bool bCommit, bool bFocus) {
    if (!m_pEditor || m_pEditor->isHidden())
        return;
    const int r = Grid->row();
    QPointer<QWidget> editor = m_pEditor;
    ItemPtr item = r >= 0 ? FindItem(Variant(qint32(r))) : nullptr;
    QString text;
    int listPosition = -1;
    if (bCommit) {
        if (editor == picEdit) {
            // A custom editor commits the item's current text.
            text = item ? item->Text() : QString();
        } else if (editor == cmbList) {
            text = cmbList->currentText();
            // The entry's data holds its position; with no selection it is -1.
            listPosition = cmbList->currentIndex() >= 0 ? cmbList->currentData().toInt() : -1;
        } else if (editor == cmbEdit) {
            text = cmbEdit->currentText();
        } else {
            text = txtEdit->text();
        }
    }
    // Closed before anything else runs, so a focus change or a handler cannot close it twice.
    m_pEditor = nullptr;
    editor->hide();

    bool bCancel = false;
    if (bCommit) {
        QString NewString = text;
        // AfterEdit can cancel the commit or change the text.
        emit AfterEdit(bCancel, NewString);
        if (!bCancel) {
            m_bModified = true;
            if (item) {
                const int vtBefore = item->Value().vt();
                // Hex text without an "&H" marker gets one: "1F" becomes "&H01F".
                if (m_lEditKind == pgtHex && !NewString.contains(QLatin1String("&H"), Qt::CaseInsensitive))
                    NewString = QStringLiteral("&H0") + NewString;
                int vtConvert = vtBefore;
                // For a list whose value is not a string, the picked position is stored instead of
                // the text: the third entry gives "2".
                if (m_lEditKind == pgtList && vtBefore != VT_BSTR) {
                    NewString = QString::number(listPosition);
                    // A list row without a value yet stores the position as a number too.
                    if (vtBefore == VT_EMPTY)
                        vtConvert = VT_I4;
                }
                // A custom item's value is left alone; DoCustomEdit has already set its text.
                if (m_lEditKind != pgtCustom) {
                    try {
                        item->setValue(PropertyEditRules::ConvertEditedText(NewString, vtConvert));
                    } catch (const AutomationError &e) {
                        // A failed conversion shows its message and keeps the old value.
                        Services::messageBox().show(e.description(), MsgBox::OKOnly, QString());
                    } catch (const std::exception &e) {
                        Services::messageBox().show(QString::fromLocal8Bit(e.what()), MsgBox::OKOnly,
                                                    QString());
                    }
                }
                const bool changed =
                    PropertyEditRules::Differ(item->Value(), m_vntPreEditValue).value_or(true);
                if (changed) {
                    ItemPtr committed = item;
                    emit Commit(committed);
                }
                // Redrawn only if the row still shows the item after the Commit handlers have run.
                RedrawIfShown(r, item);
            }
        }
    }
    m_lEditKind = 0;
    m_lEditX = m_lEditY = m_lEditDX = m_lEditDY = 0;
    // A cancelled or uncommitted edit redraws the row, so it shows the item's text again instead
    // of what was typed.
    if (!bCommit || bCancel) {
        if (r >= 0 && r < Grid->rows()) {
            if (ItemPtr shown = FindItem(Variant(qint32(r))))
                DrawItemRow(r, shown);
        }
    }
    // Resizing comes back as it was before the editor opened.
    Grid->setAllowUserResizing(m_lSavedResizing);
    if (bFocus)
        Grid->setFocus();
}

void uctlPropertyGrid::DoCustomEdit(const std::optional<QString> &strText) {
    // The current row's item; with no rows or no item, nothing happens.
    const int r = Grid->row();
    ItemPtr item = r >= 0 ? FindItem(Variant(qint32(r))) : nullptr;
    if (!item)
        return;
    bool bCommit = false;
    QString NewString;
    // Without a text, the host decides through CustomEditClick, starting from the current text; a
    // given text is committed directly, as the Delete key does with an empty one.
    if (!strText) {
        NewString = item->Text();
        emit CustomEditClick(bCommit, NewString);
    } else {
        NewString = *strText;
        bCommit = true;
    }
    if (bCommit) {
        item->setText(NewString);
        ItemPtr committed = item;
        // Commit follows the new text, not a change of Value.
        emit Commit(committed);
    }
    // The row as it stands now: a handler may have rebuilt the rows.
    if (r < Grid->rows()) {
        if (ItemPtr shown = Items()->Item(Variant(Grid->textMatrix(r, 0))))
            DrawItemRow(r, shown);
    }
}

// Return, Up and Down close an open editor and commit it, while Escape closes it without
// committing; the result tells the event filter whether the key was used, and gridKeyPress ignores
// it, so Up and Down still move the row after closing the editor.
bool uctlPropertyGrid::PreviewKey(qint16 keyCode) {
    const bool open = m_pEditor && !m_pEditor->isHidden();
    switch (keyCode) {
    case KeyCodes::Return:
    case KeyCodes::Up:
    case KeyCodes::Down:
        if (!open)
            return false;
        EditControlHide(true, true);
        return true;
    case KeyCodes::Escape:
        if (!open)
            return false;
        EditControlHide(false, true);
        return true;
    case KeyCodes::Delete:
        // Delete acts only while the custom button shows, clearing the text through DoCustomEdit.
        if (picEdit->isHidden())
            return false;
        DoCustomEdit(QString());
        return true;
    default:
        return false;
    }
}

bool uctlPropertyGrid::gridKeyPress(QKeyEvent *event) {
    QPointer<uctlPropertyGrid> self(this);
    const qint16 original = KeyCodes::KeyCode(event);
    PreviewKey(original);
    qint16 keyCode = original;
    qint16 shift = KeyCodes::Shift(event);
    emit KeyDown(keyCode, shift);
    // A KeyDown handler may have deleted the control, and then nothing more may touch it.
    if (!self)
        return true;
    // Only a key that types a character, other than Escape, raises KeyPress and opens the editor
    // with it; a handler that sets keyAscii to 0 still opens it but leaves the text as it was.
    if (std::optional<qint16> typed = KeyCodes::KeyAscii(event); typed && *typed != KeyCodes::Escape) {
        qint16 keyAscii = *typed;
        emit KeyPress(keyAscii);
        if (!self)
            return true;
        EditControlShow(keyAscii);
    }
    // A handler that cleared the key code keeps the grid from acting on it.
    return keyCode == 0 && original != 0;
}

bool uctlPropertyGrid::eventFilter(QObject *watched, QEvent *event) {
    bool consumed = false;
    guarded("keys", [&] {
        switch (event->type()) {
        case QEvent::KeyPress: {
            auto *key = static_cast<QKeyEvent *>(event);
            if (watched == Grid) {
                // The grid's own keys go through KeyDown and KeyPress in gridKeyPress.
                consumed = gridKeyPress(key);
                return;
            }
            // Keys in the editors can close them, and a key used that way stops there.
            if (PreviewKey(KeyCodes::KeyCode(key))) {
                consumed = true;
                return;
            }
            if (watched == txtEdit) {
                const std::optional<qint16> typed = KeyCodes::KeyAscii(key);
                // Only keys that type exactly one character are checked against the edit kind, so
                // keys with no text pass.
                if (typed && key->text().size() == 1 &&
                    !PropertyEditRules::AcceptsChar(m_lEditKind, QChar(char16_t(quint16(*typed)))))
                    consumed = true;
            }
            return;
        }
        case QEvent::KeyRelease:
            if (watched == Grid) {
                auto *key = static_cast<QKeyEvent *>(event);
                qint16 keyCode = KeyCodes::KeyCode(key);
                qint16 shift = KeyCodes::Shift(key);
                // KeyUp is raised only for the grid's keys.
                emit KeyUp(keyCode, shift);
            }
            return;
        case QEvent::FocusOut:
            if (watched == cmbList && m_pEditor == cmbList) {
                // The list's own drop-down and a change of window are no loss of focus here.
                const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
                const QWidget *now = QApplication::focusWidget();
                // A focus move into the list's own drop-down window counts as staying.
                const bool ownDropDown =
                    now && cmbList->view() && cmbList->view()->window()->isAncestorOf(now);
                if (reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason && !ownDropDown)
                    EditControlHide(true, true);
            }
            return;
        case QEvent::Show:
            // The drop-down's showing, not the combo's own, records the text from before the drop,
            // which onEditListActivated hands to CustomSelectClick.
            if (watched != cmbEdit && cmbEdit->view() && watched == cmbEdit->view()->parentWidget())
                m_strPreDropText = cmbEdit->currentText();
            return;
        default:
            return;
        }
    });
    // A handler that threw leaves consumed as it was, and the event goes on.
    return consumed || QWidget::eventFilter(watched, event);
}

// --- Grid handlers ---------------------------------------------------------------------------------

void uctlPropertyGrid::onGridLeaveCell() {
    guarded("LeaveCell", [this] {
        // Leaving a cell commits an open edit before the host hears of it.
        EditControlHide(true, true);
        emit LeaveCell();
    });
}

void uctlPropertyGrid::onGridEnterCell() {
    guarded("EnterCell", [this] {
        // The help frame follows the new current row when that row has an item.
        if (Grid->rows() > 0) {
            if (ItemPtr item = FindItem(Variant(qint32(Grid->row())))) {
                Caption->setText(item->Caption());
                Description->setPlainText(item->Description());
            }
        }
        emit EnterCell();
    });
}

void uctlPropertyGrid::onGridRowColChange() {
    guarded("RowColChange", [this] { EditControlHide(true, true); });
}

void uctlPropertyGrid::onGridScrolled() {
    guarded("Scroll", [this] {
        // The editor would stay put while the cells scroll, so it closes and commits.
        EditControlHide(true, true);
        emit Scroll();
    });
}

void uctlPropertyGrid::onGridMouseDown(int button) {
    // The buttons are kept so Click and DblClick can ignore a right-button click.
    m_iButtonState = qint16(button);
}

void uctlPropertyGrid::onGridMouseMove(int buttons) {
    m_iButtonState = qint16(buttons);
    guarded("MouseMove", [this] { emit MouseMove(); });
}

void uctlPropertyGrid::onGridMouseUp(int button, const QPoint &pos) {
    m_iButtonState = qint16(button);
    // Bit 2 is the right button; its release raises Popup at the point in twips, so (10, 20)
    // pixels gives (150, 300).
    if (button & 2) {
        guarded("Popup", [&] {
            float x = float(pos.x() * kTwipsPerPixel);
            float y = float(pos.y() * kTwipsPerPixel);
            emit Popup(x, y);
        });
    }
}

void uctlPropertyGrid::onGridClick() {
    if (m_iButtonState & 2)
        return;
    guarded("Click", [this] {
        QPointer<uctlPropertyGrid> self(this);
        emit Click();
        if (!self)
            return;
        // A second click on the row the first click made current opens its editor.
        if (Grid->rows() > 0 && Grid->row() == m_lLastClickedRow)
            EditControlShow(0);
        // m_lLastClickedRow starts at -1 and is reset by Clear and ReBuild: clicking row 3 twice
        // opens the editor on the second click.
        m_lLastClickedRow = Grid->row();
    });
}

void uctlPropertyGrid::onGridDblClick() {
    if (m_iButtonState & 2)
        return;
    guarded("DblClick", [this] {
        QPointer<uctlPropertyGrid> self(this);
        // A double click opens the editor at once; EditControlShow does nothing if one is already
        // open.
        emit DblClick();
        if (self)
            EditControlShow(0);
    });
}

void uctlPropertyGrid::onListActivated() {
    guarded("cmbList", [this] {
        // A pick from the fixed list commits at once.
        if (m_pEditor == cmbList)
            EditControlHide(true, true);
    });
}

void uctlPropertyGrid::onEditListActivated(int index) {
    guarded("cmbEdit", [&] {
        bool bCommit = true;
        // The host gets the picked entry's position and the text from before the drop-down; with
        // bCommit left true its NewString becomes the text, and otherwise the old text returns.
        QString NewString = m_strPreDropText;
        // Entry data holds the position; without data, the list index stands in.
        const qint32 position = cmbEdit->itemData(index).isValid() ? cmbEdit->itemData(index).toInt() : index;
        emit CustomSelectClick(position, bCommit, NewString);
        if (m_pEditor == cmbEdit)
            cmbEdit->setEditText(bCommit ? NewString : m_strPreDropText);
        // The shown text becomes the before-drop text for the next pick.
        m_strPreDropText = cmbEdit->currentText();
    });
}
