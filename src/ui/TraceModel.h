#pragma once

#include <QAbstractListModel>
#include <QStringList>

// The trace window's line store: one log line per row, oldest first. Past the limit the oldest
// half-limit lines go in one cut, the only time the view re-reads it all.
class TraceModel : public QAbstractListModel
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TraceModel)

public:
    explicit TraceModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    // Appends the line; trims when the last row's index passes maxLines.
    void AddLine(const QString& line, qint32 maxLines);
    QString Line(int row) const { return m_lines.value(row); }

private:
    QStringList m_lines;
};
