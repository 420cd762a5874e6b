#pragma once

#include "core/Forms.h"
#include "platform/ozar/Ozar.h"

#include <QAbstractTableModel>
#include <QStringList>
#include <QWidget>

#include <array>
#include <functional>
#include <memory>
#include <vector>

class QLabel;
class QPushButton;
class QTreeView;

// The rows of the event list: four texts a row, appended at the end.
class MessageListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    using Row = std::array<QString, 4>;
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    bool setHeaderData(int section, Qt::Orientation orientation, const QVariant &value, int role) override;
    void append(Row row);
    void clear();
    const Row &row(int i) const { return m_rows[size_t(i)]; }

private:
    std::vector<Row> m_rows;
    QStringList m_headers{QStringLiteral("Serial#19002"), QStringLiteral("DateTime#19003"),
                          QStringLiteral("Number#19004"), QStringLiteral("Value#19005")};
};

// Lists the messages that the image provider's controller raises, with their count and rate. While it
// is loaded the controller's events are on.
class frmMsgEvent : public QWidget, public Form {
    Q_OBJECT
public:
    explicit frmMsgEvent(QWidget *parent = nullptr);
    ~frmMsgEvent() override;

    // Binds the controller and switches its events on; failures pass to the caller.
    void Load();
    void FormUnload() override;

    // The controller's message event.
    void ozarCtrl_OnMessage(const std::shared_ptr<OzarMessage> &pIOzarMess);
    void cmdClear_Click();

    // The time of day in seconds, for the rate; a test sets its own.
    void setClock(std::function<double()> clock) { m_clock = std::move(clock); }

    QPushButton *cmdClear;
    QLabel *lblEvent;
    QLabel *lblEvtCount;
    QTreeView *lstMsg;
    MessageListModel *model() const { return m_model; }

protected:
    void closeEvent(QCloseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    MessageListModel *m_model;
    std::shared_ptr<OzarController> m_ozarCtrl;
    qint32 m_cookie = 0;
    std::shared_ptr<OzarVariable> m_oEventEnabled;
    float sngStartTime = 0;
    std::function<double()> m_clock;
};
