/*
 * Tests for the connect dialog. Each test sets fields of the global g_Settings record, opens a
 * dialog that Load fills from those settings, drives its radio buttons, check box, address control
 * and buttons, and then checks the control states, the dialog's result members and what OK or
 * Cancel wrote back to g_Settings. The fixture's boxes and dialogs members record the message
 * boxes shown and the file-chooser requests, and dialogs.answers supplies the chooser's replies.
 */
#include "app/frmConnect.h"
#include "core/uctIPAddressCtrl.h"
#include "tests/support/AppFixture.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

namespace {

class ConnectDialog : public AppFixture {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        // Every test starts local, with the database box off and no path. A test changes single
        // fields before open(), because Load reads g_Settings only at that point.
        g_Settings = SettingsRec{QStringLiteral("192.168.0.1"), true, 0, QString(), 1};
    }
    // A dialog made and filled as start-up makes it; the test owns it.
    std::unique_ptr<frmConnect> open() {
        auto dialog = std::make_unique<frmConnect>();
        dialog->Load();
        return dialog;
    }
    static QString address(const frmConnect &d) {
        quint8 b[4];
        d.uctIPAddr->GetIPAddress(b[0], b[1], b[2], b[3]);
        return QStringLiteral("%1.%2.%3.%4").arg(b[0]).arg(b[1]).arg(b[2]).arg(b[3]);
    }
};

TEST_F(ConnectDialog, LocalSettingsShowTheAddressDisabledAndTheDatabaseOff) {
    auto d = open();
    EXPECT_EQ(d->windowTitle(), QStringLiteral("Visbench Selector"));
    EXPECT_TRUE(d->m_bCancel);
    EXPECT_TRUE(d->optSelecter[0]->isChecked());
    EXPECT_EQ(address(*d), QStringLiteral("192.168.0.1"));
    EXPECT_FALSE(d->uctIPAddr->isEnabled());
    EXPECT_TRUE(d->chkEnabledOpt->isEnabled());
    EXPECT_EQ(d->chkEnabledOpt->checkState(), Qt::Unchecked);
    EXPECT_FALSE(d->cmdDialog->isEnabled());
    EXPECT_TRUE(d->txtPath->isReadOnly());
}

// The address fields show the dialog's face at 9 points, and follow a font the dialog sets on them.
TEST_F(ConnectDialog, TheAddressShowsTheDialogsFaceAtNinePoints) {
    auto d = open();
    // Converts points to pixels, rounding half up through the +36. At 96 dpi, 9 points gives (864
    // + 36) / 72 = 12 and 12 points gives 16.
    const auto pixels = [&](int points) { return (points * d->uctIPAddr->logicalDpiY() + 36) / 72; };
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(d->uctIPAddr->field(i)->font().family(), d->font().family());
        EXPECT_EQ(d->uctIPAddr->field(i)->font().pixelSize(), pixels(9));
    }
    // A font set on the control after Load must reach each field, in both family and pixel size.
    d->uctIPAddr->setFont(QFont(QStringLiteral("DejaVu Serif"), 12));
    EXPECT_EQ(d->uctIPAddr->field(3)->font().family(), QStringLiteral("DejaVu Serif"));
    EXPECT_EQ(d->uctIPAddr->field(3)->font().pixelSize(), pixels(12));
}

TEST_F(ConnectDialog, RemoteSettingsEnableTheAddressOnly) {
    // Remote with the database ticked: the box is disabled while remote, so the path controls stay
    // shut.
    g_Settings.Local = false;
    g_Settings.Database = 1;
    auto d = open();
    EXPECT_TRUE(d->optSelecter[1]->isChecked());
    EXPECT_TRUE(d->uctIPAddr->isEnabled());
    EXPECT_FALSE(d->chkEnabledOpt->isEnabled());
    EXPECT_FALSE(d->cmdDialog->isEnabled());
    EXPECT_TRUE(d->txtPath->isReadOnly());
    // Back to Local: the ticked box opens the path again.
    d->optSelecter[0]->click();
    EXPECT_TRUE(d->cmdDialog->isEnabled());
    EXPECT_FALSE(d->txtPath->isReadOnly());
}

TEST_F(ConnectDialog, RemoteOkGivesTheDottedAddressAndStoresTheChoices) {
    auto d = open();
    d->optSelecter[1]->click();
    d->uctIPAddr->SetIPAddress(10, 1, 2, 3);
    d->cmdOK->click();
    EXPECT_FALSE(d->m_bCancel);
    EXPECT_TRUE(d->m_bRemote);
    EXPECT_EQ(d->m_strIPAddress, QStringLiteral("10.1.2.3"));
    EXPECT_EQ(g_Settings.ZT8IPAddress, QStringLiteral("10.1.2.3"));
    EXPECT_FALSE(g_Settings.Local);
}

// On a local OK, m_strIPAddress stays empty, but the address shown in the control is still saved
// to the settings.
TEST_F(ConnectDialog, LocalOkLeavesTheAddressEmptyButStoresTheShownOne) {
    auto d = open();
    d->uctIPAddr->SetIPAddress(10, 0, 0, 9);
    d->cmdOK->click();
    EXPECT_FALSE(d->m_bRemote);
    EXPECT_EQ(d->m_strIPAddress, QString());
    EXPECT_EQ(g_Settings.ZT8IPAddress, QStringLiteral("10.0.0.9"));
    EXPECT_TRUE(g_Settings.Local);
}

// The database choice survives the switch to remote. OK keeps the flag and the path and saves
// Database as 1.
TEST_F(ConnectDialog, ATickedDatabaseStaysFlaggedWhenRemoteIsChosen) {
    auto d = open();
    d->chkEnabledOpt->click();
    d->txtPath->setText(QStringLiteral("/data/vexa.mdb"));
    d->optSelecter[1]->click();
    d->cmdOK->click();
    EXPECT_TRUE(d->m_bFlagMDBFile);
    EXPECT_EQ(d->m_strMDBFile, QStringLiteral("/data/vexa.mdb"));
    EXPECT_EQ(g_Settings.Database, 1);
    EXPECT_EQ(g_Settings.DatabasePath, QStringLiteral("/data/vexa.mdb"));
}

TEST_F(ConnectDialog, CancelKeepsTheSettingsAndEmptiesTheFile) {
    // The path set here must not reach m_strMDBFile on Cancel, and the remote choice and the typed
    // address must not reach the settings.
    g_Settings.DatabasePath = QStringLiteral("/kept.mdb");
    auto d = open();
    d->optSelecter[1]->click();
    d->uctIPAddr->SetIPAddress(1, 1, 1, 1);
    d->cmdCancel->click();
    EXPECT_TRUE(d->m_bCancel);
    EXPECT_EQ(d->m_strMDBFile, QString());
    EXPECT_EQ(g_Settings.ZT8IPAddress, QStringLiteral("192.168.0.1"));
    EXPECT_TRUE(g_Settings.Local);
}

TEST_F(ConnectDialog, EnterIsOkAndEscIsCancel) {
    auto d = open();
    d->show();
    QTest::keyClick(d.get(), Qt::Key_Return);
    EXPECT_FALSE(d->m_bCancel);
    // A second dialog is needed because Return has already ended the first one.
    auto again = open();
    again->show();
    QTest::keyClick(again.get(), Qt::Key_Escape);
    EXPECT_TRUE(again->m_bCancel);
}

TEST_F(ConnectDialog, TheFileButtonPutsTheChosenFileAndCancelKeepsThePreviousChoice) {
    auto d = open();
    d->chkEnabledOpt->click();
    dialogs.answers = {QStringLiteral("/data/first.mdb"), QString()};
    d->cmdDialog->click();
    EXPECT_EQ(d->txtPath->text(), QStringLiteral("/data/first.mdb"));
    // The filter repeats the pattern after the description, and the chooser is opened for reading,
    // not saving.
    EXPECT_EQ(dialogs.requests[0].filter, QStringLiteral("Vexa MDB File (*.mdb) (*.mdb)"));
    EXPECT_FALSE(dialogs.requests[0].save);
    d->txtPath->setText(QStringLiteral("typed"));
    d->cmdDialog->click(); // cancelled: the dialog's last file comes back
    EXPECT_EQ(d->txtPath->text(), QStringLiteral("/data/first.mdb"));
    EXPECT_TRUE(boxes.shown.isEmpty());
}

// One bad setting: the address text put into the settings, the Database value, and the exact text
// of the box that Load must show.
struct BadSetting {
    const char *address;
    qint32 database;
    const char *box;
};

TEST_F(ConnectDialog, ABadSettingShowsItsStepsErrorAndTheRestStillLoads) {
    // Three addresses fail to parse in different ways and one Database value is out of range. Each
    // gives exactly one OK-only box with no title, and the path still loads.
    const BadSetting cases[] = {
        {"300.1.1.1", 0, "ERROR 6 : Overflow"},
        {"10.0.0", 0, "ERROR 9 : Subscript out of range"},
        {"a.b.c.d", 0, "ERROR D : Type mismatch"},
        {"10.0.0.1", 5, "ERROR 17C : Invalid property value"},
    };
    for (const BadSetting &c : cases) {
        SCOPED_TRACE(c.address);
        boxes.shown.clear();
        g_Settings.ZT8IPAddress = QString::fromLatin1(c.address);
        g_Settings.Database = c.database;
        g_Settings.DatabasePath = QStringLiteral("/still/loaded.mdb");
        auto d = open();
        ASSERT_EQ(boxes.shown.size(), 1);
        EXPECT_EQ(boxes.shown[0].text, QString::fromLatin1(c.box));
        EXPECT_EQ(boxes.shown[0].style, MsgBox::OKOnly);
        EXPECT_EQ(boxes.shown[0].title, QString());
        EXPECT_EQ(d->txtPath->text(), QStringLiteral("/still/loaded.mdb"));
        if (c.database == 0) {
            EXPECT_EQ(address(*d), QStringLiteral("127.0.0.1")); // the control's own first address
        }
    }
}

// A Database value of 2 shows the box partly checked. OK treats that state as ticked and keeps 2
// rather than turning it into 1.
TEST_F(ConnectDialog, AGreyedDatabaseBoxCountsAsTicked) {
    g_Settings.Database = 2;
    auto d = open();
    EXPECT_EQ(d->chkEnabledOpt->checkState(), Qt::PartiallyChecked);
    d->cmdOK->click();
    EXPECT_TRUE(d->m_bFlagMDBFile);
    EXPECT_EQ(g_Settings.Database, 2);
}

} // namespace
