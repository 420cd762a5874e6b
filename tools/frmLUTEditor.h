#pragma once

#include "core/Forms.h"

#include <QDialog>

#include <memory>

class LutChart;
class LutTableModel;
class OzarFile;
class QComboBox;
class QLabel;
class QPushButton;
class QTableView;

// Reads, edits and sends back one of the image provider's colour look-up tables.
class frmLUTEditor : public QDialog, public Form {
    Q_OBJECT
public:
    // Makes and loads the editor over the owner and shows it modally; Close unloads it. When the
    // provider file cannot be added the failure is shown and the editor does not open.
    static void ShowModal(QWidget *owner);

    explicit frmLUTEditor(QWidget *parent = nullptr);
    ~frmLUTEditor() override;

    // The opening steps: texts, the provider file "LUTEdit", the table IDs and table 1. Raises when the
    // provider file cannot be added; a table that cannot be read is shown as a failure and left empty.
    void Load();
    // Removes the provider file; a refusal is one error line, and the editor goes all the same.
    void FormUnload() override;

    // Choosing a table reads it whole; a failure shows the box and puts the list back to the table shown.
    void cmbLUTID_Click();
    // Sends the shown table under the list's current ID, every cell converted first.
    void cmdSet_Click();
    void cmdClose_Click();
    // The grid's edit of a value cell (row = input level, col = 1..3 for R, G, B): before it begins the
    // text is kept; after it ends the new text moves the chart point or is replaced by the kept text.
    void itgLUT_BeforeEdit(int row, int col);
    void itgLUT_AfterEdit(int row, int col);

    LutTableModel *lutModel() const { return m_model; }

    QLabel *Label1;
    QComboBox *cmbLUTID;
    QPushButton *cmdSet;
    QTableView *itgLUT;
    LutChart *chtLUT;
    QPushButton *cmdClose;

    std::shared_ptr<OzarFile> m_oLUTFile;
    QString m_strPrevText;

protected:
    void closeEvent(QCloseEvent *event) override;
    // Esc: the window has no Cancel button, so it stays open.
    void reject() override;

private:
    LutTableModel *m_model;
    // The list's entry whose table the grid shows; -1 before one was read.
    int m_shownIndex = -1;
};
