#include "CallHistoryModel.h"

#include "GridStyle.h"
#include "clsSettings.h"
#include "modGlobals.h"

#include <QLocale>

#include <QCoreApplication>
#include <algorithm>

#include <numeric>

namespace {

const char* const kIncoming = QT_TRANSLATE_NOOP("CallHistoryModel", "Incoming");
const char* const kOutgoing = QT_TRANSLATE_NOOP("CallHistoryModel", "Outgoing");
const char* const kMissed = QT_TRANSLATE_NOOP("CallHistoryModel", "Missed");
const char* const kMissedCall = QT_TRANSLATE_NOOP("CallHistoryModel", "Missed call");

QString translated(const char* text)
{
    return QCoreApplication::translate("CallHistoryModel", text);
}

QIcon themed(const QString& name)
{
    const QIcon icon = QIcon::fromTheme(name);
    return icon.isNull() ? QIcon(QStringLiteral(":/icons/") + name + QStringLiteral(".svg")) : icon;
}

qint64 whenOf(const CallsFileSearch::Entry& entry)
{
    return entry.start != CallsFileSearch::kNoTime ? entry.start : entry.finish;
}

// Talk time in seconds; -1 when the call never connected or a time is missing.
qint64 durationOf(const CallsFileSearch::Entry& entry)
{
    if (!entry.wasConnected || entry.start == CallsFileSearch::kNoTime || entry.finish == CallsFileSearch::kNoTime ||
        entry.finish < entry.start)
        return -1;
    return entry.finish - entry.start;
}

QString durationText(qint64 seconds)
{
    if (seconds < 0)
        return {};
    const qint64 hours = seconds / 3600;
    const QString minutesSeconds = QStringLiteral("%1:%2")
                                       .arg(seconds / 60 % 60, hours > 0 ? 2 : 1, 10, QLatin1Char('0'))
                                       .arg(seconds % 60, 2, 10, QLatin1Char('0'));
    return hours > 0 ? QString::number(hours) + u':' + minutesSeconds : minutesSeconds;
}

} // namespace

QColor CallHistoryModel::MissedCallColour()
{
    // Missed calls look here as they look in the call table, unless the user wants them unmarked.
    return modGlobals::Settings() && !modGlobals::Settings()->MarkMissedCalls() ? QColor() : GridStyle::MissedColour();
}

CallHistoryModel::CallHistoryModel(QObject* parent)
    : QAbstractTableModel(parent)
    , m_missed(GridStyle::MissedIcon()) // as the call table marks them
    , m_incoming(themed(QStringLiteral("call-incoming")))
    , m_outgoing(themed(QStringLiteral("call-outgoing")))
    , m_blocked(GridStyle::BlockedIcon())
{}

CallHistoryModel::~CallHistoryModel() = default;

int CallHistoryModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int CallHistoryModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : colCount;
}

QByteArrayView CallHistoryModel::lineOf(const Row& row) const
{
    const QByteArray& chunk = m_chunks[row.chunk];
    return QByteArrayView(chunk).sliced(row.entry.offset, row.entry.length);
}

QString CallHistoryModel::textOf(const Row& row, int column) const
{
    const CallsFileSearch::Entry& entry = row.entry;
    switch (column) {
    case colTime: {
        const QDateTime when = CallsFileSearch::TimeOfKey(whenOf(entry));
        return when.isValid() ? QLocale().toString(when, QLocale::ShortFormat) : QString();
    }
    case colDirection:
        if (entry.blocked)
            return tr("Blocked");
        return translated(entry.missed ? kMissed : entry.incoming ? kIncoming : kOutgoing);
    case colNumber: {
        const CallsFileSearch::Fields fields = CallsFileSearch::FieldsOf(lineOf(row));
        return entry.incoming ? fields.callingId : fields.calledId;
    }
    case colName: {
        const CallsFileSearch::Fields fields = CallsFileSearch::FieldsOf(lineOf(row));
        return entry.incoming ? fields.callingName : fields.calledName;
    }
    case colDuration:
        return durationText(durationOf(entry));
    case colMessage:
        // In plain words, as in the call table; the line's own stay in the tool tip.
        return entry.missed && MissedCallColour().isValid() ? translated(kMissedCall)
                                                            : CallsFileSearch::FieldsOf(lineOf(row)).lastMsg;
    default:
        return {};
    }
}

QVariant CallHistoryModel::data(const QModelIndex& index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const Row& row = m_rows[size_t(index.row())];
    switch (role) {
    case Qt::DisplayRole:
        return textOf(row, index.column());
    case Qt::DecorationRole:
        if (index.column() == colDirection)
            return row.entry.blocked    ? m_blocked
                   : row.entry.missed   ? m_missed
                   : row.entry.incoming ? m_incoming
                                        : m_outgoing;
        return {};
    case Qt::ForegroundRole:
        if (const QColor missed = MissedCallColour(); row.entry.missed && missed.isValid())
            return missed;
        if (row.entry.blocked)
            return GridStyle::BlockedColour();
        return {};
    case Qt::ToolTipRole:
        if (index.column() == colTime) {
            const QDateTime start = CallsFileSearch::TimeOfKey(row.entry.start);
            const QDateTime finish = CallsFileSearch::TimeOfKey(row.entry.finish);
            return QStringLiteral("%1 – %2").arg(QLocale().toString(start, QLocale::LongFormat),
                                                 QLocale().toString(finish, QLocale::LongFormat));
        }
        if (index.column() == colMessage && row.entry.missed)
            return CallsFileSearch::FieldsOf(lineOf(row)).lastMsg;
        return {};
    case Qt::TextAlignmentRole:
        return index.column() == colDuration ? QVariant(Qt::AlignRight | Qt::AlignVCenter) : QVariant();
    case NumberRole:
        return textOf(row, colNumber);
    case MissedRole:
        return row.entry.missed;
    case BlockedRole:
        return row.entry.blocked;
    default:
        return {};
    }
}

QVariant CallHistoryModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    static const char* const captions[colCount] = {QT_TR_NOOP("Time"), QT_TR_NOOP("Direction"), QT_TR_NOOP("Number"),
                                                   QT_TR_NOOP("Name"), QT_TR_NOOP("Duration"),  QT_TR_NOOP("Message")};
    return section >= 0 && section < colCount ? QVariant(tr(captions[section])) : QVariant();
}

void CallHistoryModel::Clear()
{
    beginResetModel();
    m_rows.clear();
    m_rows.shrink_to_fit();
    m_chunks.clear();
    m_newest = 0;
    m_oldest = 0;
    endResetModel();
}

void CallHistoryModel::Add(const CallsFileSearch::Batch& batch)
{
    if (batch.entries.isEmpty())
        return;
    const auto chunk = quint32(m_chunks.size());
    m_chunks.push_back(batch.text);
    const auto count = qsizetype(batch.entries.size());
    if (batch.appended) {
        // Newer than every row: on top, the newest first.
        beginInsertRows({}, 0, int(count - 1));
        std::vector<Row> rows;
        rows.reserve(size_t(count));
        for (qsizetype i = 0; i < count; ++i)
            rows.push_back({batch.entries[i], chunk, m_newest + count - i});
        m_newest += count;
        m_rows.insert(m_rows.begin(), rows.begin(), rows.end());
    } else {
        const int first = int(m_rows.size());
        beginInsertRows({}, first, int(first + count - 1));
        for (const CallsFileSearch::Entry& entry : batch.entries)
            m_rows.push_back({entry, chunk, --m_oldest});
    }
    endInsertRows();
}

void CallHistoryModel::sort(int column, Qt::SortOrder order)
{
    if (column < 0 || column >= colCount)
        return;
    m_sortColumn = column;
    m_sortOrder = order;
    Resort();
}

void CallHistoryModel::Resort()
{
    if (m_rows.size() < 2)
        return;
    std::vector<size_t> permutation(m_rows.size());
    std::iota(permutation.begin(), permutation.end(), size_t(0));
    const bool descending = m_sortOrder == Qt::DescendingOrder;
    // Equal keys keep the file's order, newest first. Rows already in order (the usual case when
    // calls arrive) are left as they are.
    bool changed = false;
    const auto sortBy = [&](const auto& key) {
        const auto less = [&](size_t a, size_t b) {
            const auto ka = key(a);
            const auto kb = key(b);
            if (ka == kb)
                return m_rows[a].order > m_rows[b].order;
            return descending ? kb < ka : ka < kb;
        };
        if (std::is_sorted(permutation.begin(), permutation.end(), less))
            return;
        changed = true;
        std::stable_sort(permutation.begin(), permutation.end(), less);
    };
    std::vector<QString> keys;
    switch (m_sortColumn) {
    case colTime:
        // The file's order: calls are written as they end, so the newest is the last ended. Rows
        // that arrive keep it without a sort, however long the history.
        sortBy([this](size_t i) { return m_rows[i].order; });
        break;
    case colDirection:
        sortBy([this](size_t i) { return m_rows[i].entry.missed ? 0 : m_rows[i].entry.incoming ? 1 : 2; });
        break;
    case colDuration:
        sortBy([this](size_t i) { return durationOf(m_rows[i].entry); });
        break;
    default:
        keys.resize(m_rows.size());
        for (size_t i = 0; i < m_rows.size(); ++i)
            keys[i] = textOf(m_rows[i], m_sortColumn).toCaseFolded();
        sortBy([&keys](size_t i) -> const QString& { return keys[i]; });
        break;
    }
    if (!changed)
        return;

    Q_EMIT layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    const QModelIndexList persistent = persistentIndexList();
    std::vector<qint64> persistentOrder;
    for (const QModelIndex& index : persistent)
        persistentOrder.push_back(m_rows[size_t(index.row())].order);
    std::vector<Row> sorted;
    sorted.reserve(m_rows.size());
    for (const size_t i : permutation)
        sorted.push_back(m_rows[i]);
    m_rows.swap(sorted);
    if (!persistent.isEmpty()) {
        QHash<qint64, int> rowOfOrder;
        for (size_t i = 0; i < m_rows.size(); ++i)
            rowOfOrder.insert(m_rows[i].order, int(i));
        QModelIndexList moved;
        for (qsizetype i = 0; i < persistent.size(); ++i)
            moved << index(rowOfOrder.value(persistentOrder[size_t(i)]), persistent[i].column());
        changePersistentIndexList(persistent, moved);
    }
    Q_EMIT layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}
