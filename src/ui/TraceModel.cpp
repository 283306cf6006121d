/*
 * Serves log lines from a QStringList as a flat one-column list, reporting each append and each
 * trim through the begin/end row calls so attached views stay in step.
 */
#include "TraceModel.h"

TraceModel::TraceModel(QObject* parent)
    : QAbstractListModel(parent)
{}

int TraceModel::rowCount(const QModelIndex& parent) const
{
    // A flat list: only the invisible root has rows.
    return parent.isValid() ? 0 : static_cast<int>(m_lines.size());
}

QVariant TraceModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_lines.size() || (role != Qt::DisplayRole && role != Qt::ToolTipRole))
        return {};
    return m_lines[index.row()];
}

QVariant TraceModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (section == 0 && orientation == Qt::Horizontal && role == Qt::DisplayRole)
        return QStringLiteral("Log");
    return QAbstractListModel::headerData(section, orientation, role);
}

void TraceModel::AddLine(const QString& line, qint32 maxLines)
{
    const int row = static_cast<int>(m_lines.size());
    beginInsertRows({}, row, row);
    m_lines.append(line);
    endInsertRows();
    // Trims once more than maxLines + 1 lines are held: with maxLines 10 the twelfth line drops
    // five and leaves seven; a limit of 0 or 1 still drops one.
    if (m_lines.size() - 1 > maxLines) {
        const qsizetype drop = qMin<qsizetype>(qMax(maxLines / 2, 1), m_lines.size());
        beginRemoveRows({}, 0, static_cast<int>(drop - 1));
        m_lines.remove(0, drop);
        endRemoveRows();
    }
}
