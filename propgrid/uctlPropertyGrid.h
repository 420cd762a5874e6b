#pragma once

#include "propgrid/clsPropertyGridItem.h"
#include "propgrid/clsPropertyGridItems.h"

#include <QPointer>
#include <QString>
#include <QVariantMap>
#include <QWidget>

#include <memory>
#include <optional>

class FlexGrid;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QToolButton;

// A two-column sheet of named values with an optional help frame under it. It shows a
// clsPropertyGridItems collection that a host hands to it (by reference), edits a row in place with
// the editor of the row's TypeID, and reports what happens through its events. Events carry their
// by-reference arguments as references: connect to them directly (the default on one thread); what a
// handler leaves in them is what the grid goes on with. Handlers may call back into the grid.
class uctlPropertyGrid : public QWidget {
    Q_OBJECT
public:
    using ItemPtr = std::shared_ptr<clsPropertyGridItem>;
    using ItemsPtr = std::shared_ptr<clsPropertyGridItems>;

    explicit uctlPropertyGrid(QWidget *parent = nullptr);
    ~uctlPropertyGrid() override;

    // --- Public members ---------------------------------------------------------------------------
    // The key code of the last request to open an editor (also one that found an editor open).
    qint16 GetPreKeyAscii() const { return m_iPreKeyAscii; }
    QWidget *hWnd() { return this; }
    // Twips. A negative size is ignored; 0 hides the help frame. Each change lays the control out.
    qint32 HelpFrameSize() const { return m_lHelpFrameSize; }
    void setHelpFrameSize(qint32 lSize);
    qint32 NameColumSize() const { return m_lNameColumSize; }
    void setNameColumSize(qint32 lSize);
    // When off, the layout only closes the open editor.
    bool AutoRedraw() const { return m_bAutoRedraw; }
    void setAutoRedraw(bool bEnable);
    // True after every accepted edit; Clear and ReBuild reset it.
    bool Modified() const { return m_bModified; }
    void setModified(bool bEnable);
    // The current row's item; none while the grid has no rows.
    ItemPtr SelectedItem();
    // Closes the open editor with commit, then makes current the first row showing Item.
    void setSelectedItem(const ItemPtr &Item);
    qint32 row() const;
    // A row outside the grid is ignored.
    void setRow(qint32 lRow);
    // Closes the editor with commit, raises BeforeClear, empties the rows and holds a new empty
    // collection; the collection the host had set keeps its items.
    void Clear();
    // Lays out, then draws every row again. Raises when a row's caption is no key of Items any
    // more (91) or a pgtList row's value names no entry (9).
    void Refresh();
    // Makes the rows again from Items.
    void ReBuild();
    // Adds an item to Items and its row. A caption already present raises 457, a value the TypeID
    // refuses its conversion error; neither leaves an item or a row behind.
    ItemPtr AddItem(const QString &Caption, qint32 TypeID = 0,
                    const std::optional<Variant> &Value = std::nullopt,
                    const QString &Description = QString(),
                    const std::optional<Variant> &Contents = std::nullopt,
                    const std::optional<Variant> &Tag = std::nullopt);
    // A caption (compared without regard to case) or a row number (a number, or a text that reads
    // as one). Removes the item and the row that shows it; a failure raises and changes neither.
    void RemoveItem(const Variant &vntIndexKey);
    // A caption (without regard to case) or a row number; a row that does not exist is ignored.
    void SelectItem(const Variant &vntIndexKey);
    // The item of a row number or caption; none when there is none.
    ItemPtr FindItem(const Variant &vntIndexKey);
    ItemsPtr Items();
    // Shows NewItems itself, not a copy, and rebuilds the rows.
    void setItems(const ItemsPtr &NewItems);
    // Closes the open editor; with bCommit its text becomes the row's value, with bFocus the grid
    // takes the focus afterwards.
    void EditControlHide(bool bCommit, bool bFocus);
    // Opens the current row's editor; the key decides the text editor's starting text.
    void EditControlShow(qint16 KeyAscii);
    // Raises Commit with the item; pop-up editors that write the value themselves call it.
    void FireCommit(ItemPtr PropertyItem);
    // Screen left and bottom of the open editor and its width and height, in twips; all 0 when no
    // editor is open.
    void GetCurEditCtrlPos(qint32 &x, qint32 &Y, qint32 &DX, qint32 &dy) const;
    // Draws one row again; a row below 0 means the current row, which the variable then receives.
    // Ignores every failure.
    void RefreshPropertyItem(qint32 &ItemRow);
    void RefreshPropertyItem(qint32 &&ItemRow) { RefreshPropertyItem(ItemRow); }
    // The open editor: the text box, a list editor or the custom-edit button; none when closed.
    QWidget *CurrentEditControl() const { return m_pEditor; }
    FlexGrid *GridControl() const { return Grid; }
    // Copies the control font's name ("Name"), character set ("Charset") or size ("Size") to every
    // part; other font properties stay, so the help caption stays bold.
    void m_oMyFont_FontChanged(const QString &PropertyName);
    QFont Font() const { return font(); }

    // The three persisted properties: "HelpFrameSize", "NameColumSize" and "AutoRedraw". Reading takes
    // each with its current value as the default, then lays out; writing gives all three.
    void ReadProperties(const QVariantMap &bag);
    QVariantMap WriteProperties() const;

signals:
    void BeforeClear();
    void Scroll();
    void Resize();
    void MouseMove();
    void Click();
    void DblClick();
    void EnterCell();
    void LeaveCell();
    void KeyDown(qint16 &KeyCode, qint16 &Shift);
    void KeyPress(qint16 &KeyAscii);
    void KeyUp(qint16 &KeyCode, qint16 &Shift);
    void Popup(float &x, float &Y);
    void FormatText(std::shared_ptr<clsPropertyGridItem> &PropertyItem, QString &Text);
    void BeforeEdit(bool &Cancel);
    void AfterEdit(bool &Cancel, QString &NewString);
    void Commit(std::shared_ptr<clsPropertyGridItem> &PropertyItem);
    void CustomEditClick(bool &Commit, QString &NewString);
    void CustomSelectClick(qint32 Index, bool &Commit, QString &NewString);

    // A persisted or host-visible property changed ("HelpFrameSize", "Modified", "Row", ...).
    void PropertyChanged(const QString &PropertyName);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void ArrangeControls();
    void AppendItemRow(const ItemPtr &item);
    std::optional<QString> GetItemKey(const Variant &vntIndexKey) const;
    void DrawItemRow(int r, ItemPtr item);
    // Draws row r again with item only while the row still shows that item.
    void RedrawIfShown(int r, const ItemPtr &item);
    void DoCustomEdit(const std::optional<QString> &strText = std::nullopt);
    int findCaptionRow(const QString &caption) const;
    // Enter, Esc, Up, Down and Delete act on the open editor; true when they did.
    bool PreviewKey(qint16 keyCode);
    bool gridKeyPress(QKeyEvent *event);
    void placeEditor(QWidget *editor);

    // Grid handlers; nothing escapes them.
    void onGridLeaveCell();
    void onGridEnterCell();
    void onGridRowColChange();
    void onGridScrolled();
    void onGridMouseDown(int button);
    void onGridMouseMove(int buttons);
    void onGridMouseUp(int button, const QPoint &pos);
    void onGridClick();
    void onGridDblClick();
    void onListActivated();
    void onEditListActivated(int index);

    FlexGrid *Grid = nullptr;
    QFrame *HelpFrame = nullptr;
    QLabel *Caption = nullptr;
    QPlainTextEdit *Description = nullptr;
    QLineEdit *txtEdit = nullptr;
    QComboBox *cmbList = nullptr;
    QComboBox *cmbEdit = nullptr;
    QToolButton *picEdit = nullptr;

    QPointer<QWidget> m_pEditor;
    qint32 m_lEditKind = 0;
    qint32 m_lEditX = 0;
    qint32 m_lEditY = 0;
    qint32 m_lEditDX = 0;
    qint32 m_lEditDY = 0;
    int m_lSavedResizing = 0;
    qint32 m_lLastClickedRow = -1;
    ItemsPtr m_oItems;
    qint32 m_lNextIndex = 0;
    qint32 m_lHelpFrameSize = 800;
    qint32 m_lNameColumSize = 1600;
    bool m_bAutoRedraw = true;
    bool m_bModified = false;
    Variant m_vntPreEditValue;
    QString m_strPreDropText;
    qint16 m_iButtonState = 0;
    qint16 m_iPreKeyAscii = 0;
};
