#pragma once

#include "CallsFileSearch.h"

#include <QAbstractTableModel>
#include <QColor>
#include <QIcon>

#include <vector>

// The rows of the call history: the calls a search found, newest first unless sorted otherwise.
// It keeps the found lines' bytes and the few values sorting needs, and makes a row's texts only
// when the view asks for them, so that a million calls fit.
class CallHistoryModel : public QAbstractTableModel
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CallHistoryModel)

public:
    enum Column
    {
        colTime,
        colDirection,
        colNumber,
        colName,
        colDuration,
        colMessage,
        colCount,
    };
    // The remote party's number of a row (what "Call back" dials).
    static constexpr int NumberRole = Qt::UserRole + 1;
    static constexpr int MissedRole = Qt::UserRole + 2;
    // A call from a number on the block list.
    static constexpr int BlockedRole = Qt::UserRole + 3;

    explicit CallHistoryModel(QObject* parent = nullptr);
    ~CallHistoryModel() override;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;
    // Sorts the rows again as last asked (rows that arrived since stand where they came).
    void Resort();

    // The colour of a missed call's row: the one place the history asks for it.
    static QColor MissedCallColour();

    void Clear();
    // Older calls go below, appended ones on top (newest first either way); a sorted model sorts them in.
    void Add(const CallsFileSearch::Batch& batch);

private:
    struct Row
    {
        CallsFileSearch::Entry entry;
        quint32 chunk = 0;
        qint64 order = 0; // larger is newer in the file
    };
    QByteArrayView lineOf(const Row& row) const;
    QString textOf(const Row& row, int column) const;

    std::vector<QByteArray> m_chunks;
    std::vector<Row> m_rows;
    qint64 m_newest = 0;
    qint64 m_oldest = 0;
    int m_sortColumn = colTime;
    Qt::SortOrder m_sortOrder = Qt::DescendingOrder;
    QIcon m_missed, m_incoming, m_outgoing, m_blocked;
};
