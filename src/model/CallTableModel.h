#pragma once

#include <QAbstractTableModel>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QStringList>
#include <QVariant>

#include <array>

class clsCallInfo;

// The call table's row store: one row per call, newest on top (row 0), ten columns of which the
// view shows nine (column 9 is the call's ID, the row's key). A call is found by its ID; an update
// signals only its row; a call without information loses its row; the store is cut to half its
// limit at once when it grows past MaxCallLines, which is the only time the view re-reads it all.
// Missed calls can be marked (MissedRole, and their message says so); the durations of connected
// calls can count up, each Tick changing only those calls' duration cells.
class CallTableModel : public QAbstractTableModel
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CallTableModel)

public:
    enum Column
    {
        colInOut,
        colStart,
        colEnd,
        colLocalNumber,
        colLocalName,
        colRemoteNumber,
        colRemoteName,
        colMessage,
        colDuration,
        colId,
        kColumns
    };
    enum Role
    {
        // True in every cell of a missed call's row while missed calls are marked.
        MissedRole = Qt::UserRole + 1,
        // True in every cell of a call that has not ended yet.
        OpenRole = Qt::UserRole + 2,
        // True in every cell of a call from a number on the block list (never a missed call).
        BlockedRole = Qt::UserRole + 3,
    };

    explicit CallTableModel(QObject* parent = nullptr);
    ~CallTableModel() override;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    // Adds or updates the call's row; the row it is in afterwards, or -1 when it has none.
    int AddRecord(const clsCallInfo& call, qint32 maxCallLines);
    // Puts the name into every row whose local or remote number is the number; true when a cell changed.
    bool NewCallerInformation(const QString& number, const QString& name);
    // The stored value of a cell (as the row store holds it, before display formatting).
    QVariant Value(int row, int column) const;
    int RowOf(const QString& id) const;

    // Marked, a missed call's message reads "Missed call" (the line's own message in its tool tip)
    // and its cells answer MissedRole; the rows that change are signalled.
    void SetMarkMissed(bool on);
    bool MarksMissed() const { return m_markMissed; }
    // On, a connected call's duration counts up from its start to the last Tick.
    void SetLiveDurations(bool on);
    // The calls whose duration counts up now.
    int LiveCount() const { return m_live.size(); }
    // The time the counting durations show; signals only their cells.
    void Tick(const QDateTime& now);

    // The display formats.
    static QString FormatDuration(qint64 seconds);
    static QString FormatStart(const QDateTime& when);
    // What a typical finished call shows in a column, in the display format (for the start time,
    // one text per day of the week): the call table opens wide enough for it.
    static QStringList TypicalTexts(int column);

private:
    struct Row
    {
        quint64 serial = 0; // rows are in falling serial order: newest first
        std::array<QVariant, kColumns> cells;
        bool missed = false;
        bool blocked = false;
        bool live = false; // connected and not finished
    };

    void reindex();
    void signalMissedRows();
    QString liveDuration(const Row& row) const;

    QList<Row> m_rows;
    QHash<QString, quint64> m_serialOf; // ID -> serial
    quint64 m_nextSerial = 1;
    bool m_markMissed = false;
    bool m_liveDurations = false;
    QList<QString> m_live; // the IDs of the live rows
    QDateTime m_now;
};
