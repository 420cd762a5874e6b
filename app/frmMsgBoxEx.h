#pragma once

#include "platform/Variant.h"

#include <QDialog>
#include <QHash>
#include <QList>

class QCheckBox;
class QFrame;
class QLabel;
class QPushButton;
class QRadioButton;

// A modal message box that a caller fills through its public variables and opens with ShowBox: an
// icon, a large and a small message, buttons, options that gate the buttons, a check box and a
// detail text behind an expander. Texts are given as texts or as text ids. Sizes are in twips.
class frmMsgBoxEx : public QDialog {
    Q_OBJECT
public:
    explicit frmMsgBoxEx(QWidget *parent = nullptr);

    Variant m_strTitle;
    qint32 m_MsgIcon = 0; // 0 information, 1 warning, 2 error, 3 question, 4 none
    Variant m_strLargeMsg{QString()};
    Variant m_strSmallMsg{QString()};
    Variant m_varButtons;
    qint32 m_lDefault = -1;
    qint32 m_lCancel = -1;
    Variant m_varOptions;
    qint32 m_lOptValue = -1;
    Variant m_strCheck{QString()};
    qint32 m_lCheckVal = 0;
    Variant m_strExpand{QString()};
    Variant m_strOpenExpand{qint32(5002)};
    Variant m_strCloseExpand{qint32(5003)};
    bool m_bExpand = false;

    // Lays the box out, shows it modal and returns the chosen button's number (its entry when that is a
    // 16- or 32-bit integer, otherwise its index).
    qint32 ShowBox(QWidget *frmOwner);

    // The steps of ShowBox, for tests: lay out, then click as a user would.
    void BuildLayout();
    void ResizeForExpand();
    void UpdateButtonsEnabled();
    int GetSelectedOption() const;
    bool RegisterAccessKey(const QString &text, QWidget *control);
    // The button clicked last, -1 before any.
    int clickedButton() const { return m_clicked; }
    qint32 resultOfClick() const;

    QWidget *picBase;
    QLabel *imgMsg[4];
    QLabel *lblMain;
    QLabel *lblMsg;
    QList<QRadioButton *> Opt;
    QList<QPushButton *> Cmd;
    QCheckBox *Chk;
    QLabel *lblExpand;
    QFrame *lnExpand[2];
    QLabel *lblExpanded;

    // Places in twips as the layout set them.
    QRect placeOf(const QWidget *w) const;
    int clientWidthTwips() const { return m_clientWidth; }
    int clientHeightTwips() const { return m_clientHeight; }
    bool hasCloseBox() const;

protected:
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void reject() override;

private:
    void place(QWidget *w, int left, int top, int width, int height);
    int tw(const QString &s, const QFont &f) const;
    int th(const QString &s, const QFont &f) const;
    void clickButton(int index);

    QHash<QChar, QWidget *> m_accessKeys;
    QHash<const QWidget *, QRect> m_places;
    int m_clicked = -1;
    int m_clientWidth = 0;
    int m_clientHeight = 0;
    int m_lineY = 0;
    QString m_openCaption;
    QString m_closeCaption;
    QList<qint32> m_tags;
};
