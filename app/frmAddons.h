#pragma once

#include "core/Forms.h"
#include "platform/CommonDialog.h"
#include "platform/ozar/Ozar.h"

#include <QList>
#include <QWidget>

#include <memory>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTreeWidget;

// Loads middleware extensions into the image provider's controller, lists them, unloads them and runs
// their commands with one typed parameter. Closing it by hand only hides it.
class frmAddons : public QWidget, public Form {
    Q_OBJECT
public:
    explicit frmAddons(QWidget *parent = nullptr);

    void Load();
    bool QueryUnload(UnloadMode mode) override;

    void optType_Click(int index);
    void cmdOpen_Click();
    void cmdLoad_Click();
    void cmdUnload_Click();
    void cmdExecute_Click();

    QLineEdit *txtName;
    QGroupBox *fraType;
    QRadioButton *optType[2];
    QLineEdit *txtTarget;
    QPushButton *cmdOpen;
    QPushButton *cmdLoad;
    QPushButton *cmdUnload;
    QTreeWidget *lstAddons;
    QLineEdit *txtCommand;
    QComboBox *cmbValueType;
    QLineEdit *txtParameter;
    QLineEdit *txtResult;
    QPushButton *cmdExecute;
    CommonDialog dlgOpen;

    int addonCount() const { return int(m_colAddons.size()); }

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    // The extension under a name, as the keyed list holds it; raises when there is none.
    std::shared_ptr<OzarExtension> addon(const QString &name) const;
    QString selectedName() const;
    // Runs a button's work; a failure is shown in a box and stops the work where it failed.
    void reported(const std::function<void()> &work);

    QList<std::pair<QString, std::shared_ptr<OzarExtension>>> m_colAddons;
};
