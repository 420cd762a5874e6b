/*
 * Shows the controller's messages in a four-column list, one row per message, with a running count
 * and rate. MessageListModel holds the rows as texts and tells the view about each append and
 * clear. Load binds frmMsgEvent to the global controller, then switches its events on through a
 * variable. After that, each message arrives at ozarCtrl_OnMessage. FormUnload switches the events
 * off and unbinds, and the destructor unbinds only if FormUnload has not already done so.
 */
#include "app/frmMsgEvent.h"

#include "core/modLocale.h"
#include "core/modMain.h"
#include "platform/AutomationError.h"

#include <QCloseEvent>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTime>
#include <QTreeView>

#include <cmath>

int MessageListModel::rowCount(const QModelIndex &parent) const {
    // The list is flat: no index has children, so a valid parent always has no rows.
    return parent.isValid() ? 0 : int(m_rows.size());
}
int MessageListModel::columnCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : 4;
}

QVariant MessageListModel::data(const QModelIndex &index, int role) const {
    if (role != Qt::DisplayRole || !index.isValid())
        return QVariant();
    // The view only asks for rows and columns the model reported, so the index needs no range
    // check here.
    return m_rows[size_t(index.row())][size_t(index.column())];
}

QVariant MessageListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < 4)
        return m_headers[section];
    return QAbstractTableModel::headerData(section, orientation, role);
}

bool MessageListModel::setHeaderData(int section, Qt::Orientation orientation, const QVariant &value,
                                     int role) {
    // Only the four horizontal headers can be renamed. Any other section, orientation or role is
    // refused without a change signal.
    if (orientation != Qt::Horizontal || role != Qt::EditRole || section < 0 || section >= 4)
        return false;
    m_headers[section] = value.toString();
    emit headerDataChanged(orientation, section, section);
    return true;
}

void MessageListModel::append(Row row) {
    const int at = int(m_rows.size());
    // Announcing the single new last row before the push lets the view add one row instead of
    // reloading the list.
    beginInsertRows(QModelIndex(), at, at);
    m_rows.push_back(std::move(row));
    endInsertRows();
}

void MessageListModel::clear() {
    beginResetModel();
    m_rows.clear();
    endResetModel();
}

frmMsgEvent::frmMsgEvent(QWidget *parent)
    : QWidget(parent), Form(this, QStringLiteral("frmMsgEvent")), m_model(new MessageListModel),
      m_clock([] { return QTime::currentTime().msecsSinceStartOfDay() / 1000.0; }) {
    setWindowTitle(QStringLiteral("Event Viewer#19000"));
    // Sizes are the design's twips divided by 15 to give pixels, e.g. 8000 twips wide gives 533
    // pixels.
    resize(8000 / 15, 4500 / 15);
    cmdClear = new QPushButton(QStringLiteral("Clear#19001"), this);
    cmdClear->setGeometry(120 / 15, 120 / 15, 1215 / 15, 375 / 15);
    lblEvent = new QLabel(QStringLiteral("Count : "), this);
    lblEvent->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    lblEvent->setGeometry(1560 / 15, 180 / 15, 1200 / 15, 255 / 15);
    lblEvtCount = new QLabel(QStringLiteral("0"), this);
    lblEvtCount->setGeometry(2820 / 15, 180 / 15, 3000 / 15, 255 / 15);
    lstMsg = new QTreeView(this);
    lstMsg->setRootIsDecorated(false);
    lstMsg->setUniformRowHeights(true);
    lstMsg->setModel(m_model);
    // Reparenting the model to the view makes Qt delete it together with the list.
    m_model->setParent(lstMsg);
    lstMsg->move(120 / 15, 600 / 15);
    connect(cmdClear, &QPushButton::clicked, this, &frmMsgEvent::cmdClear_Click);
}

frmMsgEvent::~frmMsgEvent() {
    // FormUnload zeroes the cookie, so the handler is not unadvised a second time.
    if (m_ozarCtrl && m_cookie)
        m_ozarCtrl->Unadvise(m_cookie);
}

void frmMsgEvent::Load() {
    LocalizeForm(this);
    for (int c = 0; c < 4; ++c)
        m_model->setHeaderData(c, Qt::Horizontal, ResStr(Variant(qint32(19002 + c))), Qt::EditRole);
    m_ozarCtrl = g_oIpr;
    // The handler is bound before the variable switches the events on.
    m_cookie = m_ozarCtrl->Advise([this](const std::shared_ptr<OzarMessage> &m) { ozarCtrl_OnMessage(m); });
    m_oEventEnabled =
        g_oIpr->AddVariable(QStringLiteral("@EVENT_ENABLED"), QStringLiteral("@IfNotMember=TRUE"));
    m_oEventEnabled->SetValue(Variant(true));
}

void frmMsgEvent::ozarCtrl_OnMessage(const std::shared_ptr<OzarMessage> &pIOzarMess) {
    try {
        // Every text first, so that a message that cannot be shown leaves no half row.
        MessageListModel::Row row{QString::number(pIOzarMess->Serial()),
                                  pIOzarMess->DateTime().toDisplayText(),
                                  QString::number(pIOzarMess->Number()), pIOzarMess->Value().toDisplayText()};
        m_model->append(std::move(row));
        const int count = m_model->rowCount();
        // The first row after a start or a clear restarts the timing, so Clear also resets the
        // rate.
        if (count == 1)
            sngStartTime = float(m_clock());
        // With a start at 100.0 s, a 50th message at 110.4 s rounds to 10 s elapsed and shows "50
        // (5 eps)". Within the first second, the count label is left unchanged.
        const double elapsed = std::nearbyint(float(m_clock()) - sngStartTime);
        if (elapsed > 1)
            lblEvtCount->setText(QString::number(count) + QStringLiteral(" (") +
                                 QString::number(qint64(std::nearbyint(count / elapsed))) +
                                 QStringLiteral(" eps)"));
    } catch (...) {
        // A message that cannot be shown reports the error and switches further events off. A
        // failure to switch them off is swallowed so the handler never throws.
        ShowCommandError(currentAutomationError());
        try {
            m_oEventEnabled->SetValue(Variant(false));
        } catch (...) {
        }
    }
}

void frmMsgEvent::cmdClear_Click() {
    m_model->clear();
}

void frmMsgEvent::FormUnload() {
    // The viewer goes even when the provider refuses to switch the events off: a close reports
    // nothing, and a failure here would leave it half unloaded.
    if (m_oEventEnabled)
        PassOver([this] { m_oEventEnabled->SetValue(Variant(false)); });
    if (m_ozarCtrl && m_cookie)
        m_ozarCtrl->Unadvise(m_cookie);
    m_cookie = 0;
}

void frmMsgEvent::closeEvent(QCloseEvent *event) {
    // Only a close the user made closes the window; any other close request is ignored.
    if (closedByUser())
        event->accept();
    else
        event->ignore();
}

void frmMsgEvent::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    // The list fills the window below the buttons, with the design's margins.
    lstMsg->resize(qMax(0, width() - 240 / 15), qMax(0, height() - 720 / 15));
}
