/*
 * Holds the call table's rows, newest at row 0, and maps each call's ID to a serial number that
 * only grows. Because rows stay in falling serial order, RowOf can find a row by binary search.
 * AddRecord inserts, updates or removes a row from a call record, keeps the list of live calls,
 * and cuts the store once it passes the limit. data formats the stored cells for display and
 * answers the extra roles. Tick and SetMarkMissed signal only the cells or rows whose display
 * changes. The IDs in m_live must be matched by m_serialOf, which reindex rebuilds after a cut.
 */
#include "CallTableModel.h"

#include "BlockedCall.h"
#include "Clock.h"
#include "clsCallInfo.h"

#include <QLocale>

#include <algorithm>

namespace {

// Shown in place of a marked missed call's own message, which then moves to the tool tip.
const QString kMissedMessage = QStringLiteral("Missed call");

// The captions in Column order, one per column including the ID.
const char* const kCaptions[] = {"In/Out",        "Start",       "End",         "Local Number", "Local Name",
                                 "Remote Number", "Remote Name", "PBX Message", "Duration",     "ID"};

} // namespace

CallTableModel::CallTableModel(QObject* parent)
    : QAbstractTableModel(parent)
{}

CallTableModel::~CallTableModel() = default;

int CallTableModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
}

int CallTableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : kColumns;
}

// Wraps into one day: 90061 s becomes 3661, shown as "01:01:01", and -5 becomes 86395, shown as
// "23:59:55".
QString CallTableModel::FormatDuration(qint64 seconds)
{
    // A date-time difference shown as the time of a day: past 24 hours the remainder shows.
    const qint64 ofDay = ((seconds % 86400) + 86400) % 86400;
    return QStringLiteral("%1:%2:%3")
        .arg(ofDay / 3600, 2, 10, QLatin1Char('0'))
        .arg((ofDay / 60) % 60, 2, 10, QLatin1Char('0'))
        .arg(ofDay % 60, 2, 10, QLatin1Char('0'));
}

QString CallTableModel::FormatStart(const QDateTime& when)
{
    // An invalid time shows as empty text, and day names follow the system locale.
    return when.isValid() ? QLocale::system().toString(when, QStringLiteral("ddd yyyy/MM/dd HH:mm:ss")) : QString();
}

QStringList CallTableModel::TypicalTexts(int column)
{
    switch (column) {
    case colInOut:
        return {QStringLiteral("In"), QStringLiteral("Out")};
    case colStart: {
        QStringList days;
        // Seven days in a row, all at a late time with two-digit fields, so the width of every
        // weekday name is measured.
        const QDateTime monday(QDate(2026, 12, 28), QTime(23, 59, 58));
        for (int day = 0; day < 7; ++day)
            days << FormatStart(monday.addDays(day));
        return days;
    }
    case colEnd:
        return {QStringLiteral("23:59:58")};
    case colLocalNumber:
    case colRemoteNumber:
        return {QStringLiteral("+49 30 12345678")};
    case colLocalName:
    case colRemoteName:
        return {QStringLiteral("Marianne Schneider")};
    case colMessage:
        return {QStringLiteral("The remote party has disconnected")};
    case colDuration:
        // 86399 s is the widest duration text, "23:59:59".
        return {FormatDuration(86399)};
    default:
        return {};
    }
}

QVariant CallTableModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size() || index.column() >= kColumns)
        return {};
    const Row& row = m_rows[index.row()];
    const QVariant& value = row.cells[index.column()];
    // UserRole gives the stored cell unformatted, the same as Value.
    if (role == Qt::UserRole)
        return value;
    // The missed mark shows only while marking is on. The blocked flag shows always.
    const bool markedMissed = m_markMissed && row.missed;
    if (role == MissedRole)
        return markedMissed;
    if (role == BlockedRole)
        return row.blocked;
    // A row is open while its end cell holds no valid date-time.
    if (role == OpenRole)
        return !row.cells[colEnd].toDateTime().isValid();
    // The marked message cell displays kMissedMessage, so the tool tip carries the stored message.
    if (role == Qt::ToolTipRole && markedMissed && index.column() == colMessage)
        return value;
    if (role != Qt::DisplayRole)
        return {};
    switch (index.column()) {
    case colInOut:
        // A null cell shows nothing instead of "Out".
        return value.isNull() ? QVariant() : QVariant(value.toBool() ? QStringLiteral("In") : QStringLiteral("Out"));
    case colStart:
        return FormatStart(value.toDateTime());
    case colEnd: {
        const QDateTime when = value.toDateTime();
        return when.isValid() ? when.toString(QStringLiteral("HH:mm:ss")) : QString();
    }
    case colDuration:
        // Live rows count up only while live durations are on. Otherwise the stored seconds are
        // formatted, and stored text such as "n.a." passes through.
        if (m_liveDurations && row.live)
            return liveDuration(row);
        return value.typeId() == QMetaType::LongLong ? QVariant(FormatDuration(value.toLongLong())) : value;
    case colMessage:
        return markedMissed ? QVariant(kMissedMessage) : value;
    default:
        return value;
    }
}

QVariant CallTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= kColumns)
        return QAbstractTableModel::headerData(section, orientation, role);
    return QString::fromLatin1(kCaptions[section]);
}

// The hash gives the serial, and a binary search over falling serials finds the row. lower_bound
// stops at the first serial not above the one wanted: with serials 9, 7, 4, a search for 7 gives
// row 1.
int CallTableModel::RowOf(const QString& id) const
{
    const auto found = m_serialOf.constFind(id);
    if (found == m_serialOf.constEnd())
        return -1;
    // Serials fall from row 0 down: a binary search finds the row.
    const quint64 serial = found.value();
    const auto at = std::lower_bound(m_rows.cbegin(), m_rows.cend(), serial,
                                     [](const Row& row, quint64 wanted) { return row.serial > wanted; });
    return at != m_rows.cend() && at->serial == serial ? static_cast<int>(at - m_rows.cbegin()) : -1;
}

QVariant CallTableModel::Value(int row, int column) const
{
    if (row < 0 || row >= m_rows.size() || column < 0 || column >= kColumns)
        return {};
    return m_rows[row].cells[column];
}

int CallTableModel::AddRecord(const clsCallInfo& call, qint32 maxCallLines)
{
    int row = RowOf(call.ID());
    const bool isNew = row < 0;
    // A call is live once it was connected and shows neither a finish time nor Done.
    const bool live = call.WasConnected() && !call.FinishTime().isValid() && !call.Done();
    // A call that is no longer live stops counting up.
    if (!live)
        m_live.removeOne(call.ID());
    if (call.NoInfo()) {
        // A call without information never keeps a row.
        m_live.removeOne(call.ID());
        if (!isNew) {
            beginRemoveRows({}, row, row);
            m_serialOf.remove(call.ID());
            m_rows.removeAt(row);
            endRemoveRows();
        }
        return -1;
    }
    Row filled;
    // An update keeps the row's serial, so its place and the falling order stay as they were.
    filled.serial = isNew ? m_nextSerial++ : m_rows[row].serial;
    filled.blocked = BlockedCall::IsBlocked(call);
    filled.missed = call.Missed() && !filled.blocked;
    filled.live = live;
    if (live && !m_live.contains(call.ID())) {
        m_live << call.ID();
        // If m_now lags behind a new live call's start, its counted duration would be clamped to
        // zero until the next Tick.
        if (!m_now.isValid() || m_now < call.StartTime())
            m_now = Clock::Now();
    }
    auto& c = filled.cells;
    c[colId] = call.ID();
    c[colStart] = call.StartTime();
    c[colEnd] = call.FinishTime();
    // A finished call stores seconds (an integer for display formatting). An unfinished call
    // stores the text "n.a.".
    c[colDuration] = call.FinishTime().isValid() ? QVariant(call.StartTime().secsTo(call.FinishTime()))
                                                 : QVariant(QStringLiteral("n.a."));
    c[colMessage] = call.LastMsg();
    c[colInOut] = call.Incoming();
    // On an incoming call, the called side is local. On an outgoing call, the calling side is
    // local.
    if (call.Incoming()) {
        c[colLocalNumber] = call.CalledId();
        c[colLocalName] = call.CalledName();
        c[colRemoteNumber] = call.CallingID();
        c[colRemoteName] = call.CallingName();
    } else {
        c[colLocalNumber] = call.CallingID();
        c[colLocalName] = call.CallingName();
        c[colRemoteNumber] = call.CalledId();
        c[colRemoteName] = call.CalledName();
    }
    if (isNew) {
        // A new row always goes on top with the highest serial, which keeps the falling order.
        beginInsertRows({}, 0, 0);
        m_rows.prepend(std::move(filled));
        m_serialOf.insert(call.ID(), m_rows.first().serial);
        endInsertRows();
        row = 0;
    } else {
        m_rows[row] = std::move(filled);
        Q_EMIT dataChanged(index(row, 0), index(row, kColumns - 1));
    }
    // Past the limit the store keeps its newest half-limit rows (plus row 0) in one cut.
    if (m_rows.size() - 1 > maxCallLines) {
        beginResetModel();
        m_rows.resize(maxCallLines / 2 + 1);
        reindex();
        m_live.removeIf([this](const QString& id) { return !m_serialOf.contains(id); });
        endResetModel();
    }
    // If the row just written fell to the cut, there is no row to return, so the result is -1.
    return row < m_rows.size() ? row : -1;
}

void CallTableModel::reindex()
{
    // Rebuilt from each row's ID cell, so the hash holds exactly the rows that remain.
    m_serialOf.clear();
    for (const Row& row : std::as_const(m_rows))
        m_serialOf.insert(row.cells[colId].toString(), row.serial);
}

bool CallTableModel::NewCallerInformation(const QString& number, const QString& name)
{
    bool changed = false;
    for (int i = 0; i < m_rows.size(); ++i) {
        auto& cells = m_rows[i].cells;
        bool rowChanged = false;
        // A row can match on both sides. One signal then covers the local name through the remote
        // name.
        if (cells[colLocalNumber].toString() == number) {
            cells[colLocalName] = name;
            rowChanged = true;
        }
        if (cells[colRemoteNumber].toString() == number) {
            cells[colRemoteName] = name;
            rowChanged = true;
        }
        if (rowChanged)
            Q_EMIT dataChanged(index(i, colLocalName), index(i, colRemoteName));
        changed = changed || rowChanged;
    }
    return changed;
}

QString CallTableModel::liveDuration(const Row& row) const
{
    // A row with no valid start, or no time set yet by Tick or a new live call, shows "n.a.".
    const QDateTime start = row.cells[colStart].toDateTime();
    if (!start.isValid() || !m_now.isValid())
        return QStringLiteral("n.a.");
    // A clock set back shows no time below zero.
    return FormatDuration(std::max<qint64>(0, start.secsTo(m_now)));
}

void CallTableModel::SetMarkMissed(bool on)
{
    if (m_markMissed == on)
        return;
    m_markMissed = on;
    // Whole rows are signalled, since both the role and the message text of a missed row change.
    signalMissedRows();
}

void CallTableModel::signalMissedRows()
{
    for (int i = 0; i < m_rows.size(); ++i) {
        if (m_rows[i].missed)
            Q_EMIT dataChanged(index(i, 0), index(i, kColumns - 1));
    }
}

void CallTableModel::SetLiveDurations(bool on)
{
    if (m_liveDurations == on)
        return;
    m_liveDurations = on;
    // The immediate Tick repaints the live duration cells at once, whether they now count up or go
    // back to their stored text.
    Tick(Clock::Now());
}

void CallTableModel::Tick(const QDateTime& now)
{
    m_now = now;
    // Only the counting cells change: the view repaints them and nothing else, and the selection
    // and the scroll position stay as the user left them.
    for (const QString& id : std::as_const(m_live)) {
        // Live IDs are looked up again on each Tick, and only the display of the duration cell is
        // signalled.
        const int row = RowOf(id);
        if (row >= 0) {
            const QModelIndex cell = index(row, colDuration);
            Q_EMIT dataChanged(cell, cell, {Qt::DisplayRole});
        }
    }
}
