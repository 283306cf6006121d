#include "GridStyle.h"

#include "CallTableModel.h"

#include <QCoreApplication>
#include <QHeaderView>
#include <QJsonArray>
#include <QLocale>
#include <QTableView>

namespace {

// The column captions of the grids (the call table's, the devices', the trace's), shown in the
// user's language; the models keep them in English.
[[maybe_unused]] constexpr const char* kGridCaptions[] = {
    QT_TRANSLATE_NOOP("GridPresentation", "In/Out"),      QT_TRANSLATE_NOOP("GridPresentation", "Start"),
    QT_TRANSLATE_NOOP("GridPresentation", "End"),         QT_TRANSLATE_NOOP("GridPresentation", "Local Number"),
    QT_TRANSLATE_NOOP("GridPresentation", "Local Name"),  QT_TRANSLATE_NOOP("GridPresentation", "Remote Number"),
    QT_TRANSLATE_NOOP("GridPresentation", "Remote Name"), QT_TRANSLATE_NOOP("GridPresentation", "PBX Message"),
    QT_TRANSLATE_NOOP("GridPresentation", "Duration"),    QT_TRANSLATE_NOOP("GridPresentation", "TAPI Device"),
    QT_TRANSLATE_NOOP("GridPresentation", "CallerID?"),   QT_TRANSLATE_NOOP("GridPresentation", "Monitor Line"),
    QT_TRANSLATE_NOOP("GridPresentation", "Outgoing"),    QT_TRANSLATE_NOOP("GridPresentation", "Registered"),
    QT_TRANSLATE_NOOP("GridPresentation", "Log"),
};

QColor g_missedColour; // as the call table's layout has it

QString colorText(const QColor& color)
{
    return color.isValid() ? color.name(QColor::HexArgb) : QString();
}

QColor colorOf(const QJsonObject& json, const char* key)
{
    const QString text = json.value(QLatin1String(key)).toString();
    return text.isEmpty() ? QColor() : QColor(text);
}

QColor or_(const QColor& color, const QColor& fallback)
{
    return color.isValid() ? color : fallback;
}

} // namespace

QJsonObject GridStyle::toJson() const
{
    QJsonArray columnList;
    for (auto it = columns.constBegin(); it != columns.constEnd(); ++it) {
        const Column& c = it.value();
        columnList.append(QJsonObject{{QStringLiteral("column"), it.key()},
                                      {QStringLiteral("caption"), c.caption},
                                      {QStringLiteral("format"), c.format},
                                      {QStringLiteral("font"), c.hasFont ? c.font.toString() : QString()},
                                      {QStringLiteral("back"), colorText(c.back)},
                                      {QStringLiteral("fore"), colorText(c.fore)}});
    }
    return QJsonObject{{QStringLiteral("multipleLines"), multipleLines},
                       {QStringLiteral("alternatingRows"), alternatingRows},
                       {QStringLiteral("columnSizing"), columnSizing},
                       {QStringLiteral("rowSizing"), rowSizing},
                       {QStringLiteral("columnMoving"), columnMoving},
                       {QStringLiteral("rowDivider"), rowDivider},
                       {QStringLiteral("marquee"), marquee},
                       {QStringLiteral("font"), font.toString()},
                       {QStringLiteral("back"), colorText(back)},
                       {QStringLiteral("fore"), colorText(fore)},
                       {QStringLiteral("selectionBack"), colorText(selectionBack)},
                       {QStringLiteral("selectionFore"), colorText(selectionFore)},
                       {QStringLiteral("evenBack"), colorText(evenBack)},
                       {QStringLiteral("evenFore"), colorText(evenFore)},
                       {QStringLiteral("oddBack"), colorText(oddBack)},
                       {QStringLiteral("oddFore"), colorText(oddFore)},
                       {QStringLiteral("missedFore"), colorText(missedFore)},
                       {QStringLiteral("tabAction"), tabAction},
                       {QStringLiteral("multiSelect"), multiSelect},
                       {QStringLiteral("columns"), columnList}};
}

GridStyle GridStyle::fromJson(const QJsonObject& json, const GridStyle& base)
{
    GridStyle s = base;
    const auto number = [&json](const char* key, int fallback) {
        return json.value(QLatin1String(key)).toInt(fallback);
    };
    const auto flag = [&json](const char* key, bool fallback) {
        return json.value(QLatin1String(key)).toBool(fallback);
    };
    s.multipleLines = qBound(0, number("multipleLines", s.multipleLines), 2);
    s.alternatingRows = flag("alternatingRows", s.alternatingRows);
    s.columnSizing = flag("columnSizing", s.columnSizing);
    s.rowSizing = flag("rowSizing", s.rowSizing);
    s.columnMoving = flag("columnMoving", s.columnMoving);
    s.rowDivider = qBound(0, number("rowDivider", s.rowDivider), 6);
    s.marquee = qBound(0, number("marquee", s.marquee), 7);
    if (QFont font; font.fromString(json.value(QStringLiteral("font")).toString()))
        s.font = font;
    s.back = colorOf(json, "back");
    s.fore = colorOf(json, "fore");
    s.selectionBack = colorOf(json, "selectionBack");
    s.selectionFore = colorOf(json, "selectionFore");
    s.evenBack = colorOf(json, "evenBack");
    s.evenFore = colorOf(json, "evenFore");
    s.oddBack = colorOf(json, "oddBack");
    s.oddFore = colorOf(json, "oddFore");
    s.missedFore = colorOf(json, "missedFore");
    s.tabAction = qBound(0, number("tabAction", s.tabAction), 2);
    s.multiSelect = qBound(0, number("multiSelect", s.multiSelect), 2);
    s.columns.clear();
    for (const QJsonValue& value : json.value(QStringLiteral("columns")).toArray()) {
        const QJsonObject c = value.toObject();
        const int column = c.value(QStringLiteral("column")).toInt(-1);
        if (column < 0)
            continue;
        Column entry;
        entry.caption = c.value(QStringLiteral("caption")).toString();
        entry.format = c.value(QStringLiteral("format")).toString();
        entry.hasFont = entry.font.fromString(c.value(QStringLiteral("font")).toString());
        entry.back = colorOf(c, "back");
        entry.fore = colorOf(c, "fore");
        s.columns.insert(column, entry);
    }
    return s;
}

QString GridStyle::FormatNumber(const QVariant& value, const QString& format)
{
    bool isNumber = false;
    const double number = value.toString().toDouble(&isNumber);
    if (format.isEmpty() || !isNumber)
        return value.toString();
    const qsizetype point = format.indexOf(u'.');
    const int decimals = point < 0 ? 0 : int(format.size() - point - 1);
    QLocale locale = QLocale::c();
    if (!format.contains(u','))
        locale.setNumberOptions(QLocale::OmitGroupSeparator);
    return locale.toString(number, 'f', decimals);
}

GridPresentation* GridPresentation::Of(QTableView* grid)
{
    if (auto* presentation = qobject_cast<GridPresentation*>(grid->model()))
        return presentation;
    auto* presentation = new GridPresentation(grid);
    presentation->setSourceModel(grid->model());
    const QAbstractItemView::SelectionBehavior behavior = grid->selectionBehavior();
    grid->setModel(presentation);
    grid->setSelectionBehavior(behavior);
    GridStyle style;
    style.font = grid->font();
    style.alternatingRows = grid->alternatingRowColors();
    style.columnMoving = grid->horizontalHeader()->sectionsMovable();
    style.marquee = behavior == QAbstractItemView::SelectRows ? 3 : 2;
    style.multiSelect = grid->selectionMode() == QAbstractItemView::MultiSelection      ? 1
                        : grid->selectionMode() == QAbstractItemView::ExtendedSelection ? 2
                                                                                        : 0;
    style.rowDivider = grid->showGrid() ? 2 : 0;
    presentation->m_style = style;
    return presentation;
}

void GridPresentation::SetStyle(const GridStyle& style)
{
    m_style = style;
    if (qobject_cast<const CallTableModel*>(sourceModel()))
        g_missedColour = style.missedFore;
    if (columnCount() > 0)
        Q_EMIT headerDataChanged(Qt::Horizontal, 0, columnCount() - 1);
    if (rowCount() > 0 && columnCount() > 0)
        Q_EMIT dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
}

QColor GridStyle::MissedDefault()
{
    return QColor(0xc0, 0x1c, 0x28); // the red of the desktops' palettes, readable on light and dark
}

QColor GridStyle::MissedColour()
{
    return g_missedColour.isValid() ? g_missedColour : MissedDefault();
}

QIcon GridStyle::MissedIcon()
{
    static const QIcon icon =
        QIcon::fromTheme(QStringLiteral("call-missed"), QIcon(QStringLiteral(":/icons/call-missed.svg")));
    return icon;
}

QColor GridStyle::BlockedColour()
{
    return QColor(0x77, 0x76, 0x7b); // the desktops' neutral grey, readable on light and dark
}

QIcon GridStyle::BlockedIcon()
{
    static const QIcon icon =
        QIcon::fromTheme(QStringLiteral("action-unavailable"), QIcon(QStringLiteral(":/icons/call-blocked.svg")));
    return icon;
}

bool GridPresentation::blocked(const QModelIndex& index) const
{
    // The role is the call table's own; other grids' models may use its number for something else.
    return qobject_cast<const CallTableModel*>(sourceModel()) &&
           QIdentityProxyModel::data(index, CallTableModel::BlockedRole).toBool();
}

bool GridPresentation::missed(const QModelIndex& index) const
{
    return QIdentityProxyModel::data(index, CallTableModel::MissedRole).toBool();
}

QVariant GridPresentation::data(const QModelIndex& index, int role) const
{
    const auto column = m_style.columns.constFind(index.column());
    const bool hasColumn = column != m_style.columns.constEnd();
    // Rows take the grid's colours (even and odd rows their own while rows alternate); a
    // column's own colours win.
    const bool even = index.row() % 2 == 0;
    switch (role) {
    case Qt::DisplayRole:
        return hasColumn && !column->format.isEmpty()
                   ? QVariant(GridStyle::FormatNumber(QIdentityProxyModel::data(index, role), column->format))
                   : QIdentityProxyModel::data(index, role);
    case Qt::FontRole:
        return hasColumn && column->hasFont ? QVariant(column->font) : QIdentityProxyModel::data(index, role);
    case Qt::BackgroundRole: {
        const QColor rowColor = m_style.alternatingRows ? (even ? m_style.evenBack : m_style.oddBack) : m_style.back;
        const QColor color = hasColumn && column->back.isValid() ? column->back : rowColor;
        return color.isValid() ? QVariant(color) : QIdentityProxyModel::data(index, role);
    }
    case Qt::DecorationRole:
        if (index.column() == CallTableModel::colInOut && blocked(index))
            return GridStyle::BlockedIcon();
        if (index.column() == CallTableModel::colInOut && missed(index))
            return GridStyle::MissedIcon();
        return QIdentityProxyModel::data(index, role);
    case Qt::ForegroundRole: {
        // A missed call stands out from the rows; a column's own colour still wins.
        if (missed(index) && !(hasColumn && column->fore.isValid()))
            return m_style.missedFore.isValid() ? m_style.missedFore : GridStyle::MissedDefault();
        if (blocked(index) && !(hasColumn && column->fore.isValid()))
            return GridStyle::BlockedColour();
        const QColor rowColor = m_style.alternatingRows ? (even ? m_style.evenFore : m_style.oddFore) : m_style.fore;
        const QColor color = hasColumn && column->fore.isValid() ? column->fore : rowColor;
        return color.isValid() ? QVariant(color) : QIdentityProxyModel::data(index, role);
    }
    default:
        return QIdentityProxyModel::data(index, role);
    }
}

QVariant GridPresentation::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole) {
        const auto column = m_style.columns.constFind(section);
        if (column != m_style.columns.constEnd() && !column->caption.isEmpty())
            return column->caption;
        const QVariant caption = QIdentityProxyModel::headerData(section, orientation, role);
        if (caption.typeId() != QMetaType::QString)
            return caption;
        return QCoreApplication::translate("GridPresentation", caption.toString().toUtf8().constData());
    }
    return QIdentityProxyModel::headerData(section, orientation, role);
}

GridStyle GridStyle::Of(QTableView* grid)
{
    return GridPresentation::Of(grid)->Style();
}

void GridStyle::Apply(QTableView* grid, const GridStyle& style)
{
    GridPresentation::Of(grid)->SetStyle(style);
    grid->setFont(style.font);
    grid->setWordWrap(style.multipleLines != 0);
    QHeaderView* rows = grid->verticalHeader();
    const int line = QFontMetrics(style.font).height() + 4;
    rows->setSectionResizeMode(style.multipleLines == 1 ? QHeaderView::ResizeToContents
                               : style.rowSizing        ? QHeaderView::Interactive
                                                        : QHeaderView::Fixed);
    rows->setDefaultSectionSize(style.multipleLines == 2 ? 2 * line : line);
    grid->setAlternatingRowColors(style.alternatingRows);
    QHeaderView* columns = grid->horizontalHeader();
    for (int column = 0; column < columns->count(); ++column) {
        if (!(columns->stretchLastSection() && column == columns->count() - 1))
            columns->setSectionResizeMode(column, style.columnSizing ? QHeaderView::Interactive : QHeaderView::Fixed);
    }
    columns->setSectionsMovable(style.columnMoving);
    grid->setShowGrid(style.rowDivider != 0);
    static const char* const dividers[] = {"transparent", "#000000", "#808080", "#a0a0a0", "#606060", "", "#d3d3d3"};
    const QString divider = style.rowDivider == 5 ? or_(style.fore, grid->palette().color(QPalette::Text)).name()
                                                  : QString::fromLatin1(dividers[style.rowDivider]);
    grid->setStyleSheet(QStringLiteral("QTableView { gridline-color: %1; }").arg(divider));
    grid->setSelectionBehavior(style.marquee >= 3 && style.marquee <= 4 ? QAbstractItemView::SelectRows
                                                                        : QAbstractItemView::SelectItems);
    grid->setTabKeyNavigation(style.tabAction != 0);
    grid->setSelectionMode(style.multiSelect == 0   ? QAbstractItemView::SingleSelection
                           : style.multiSelect == 1 ? QAbstractItemView::MultiSelection
                                                    : QAbstractItemView::ExtendedSelection);
    // Row colours come from the presentation; the palette keeps the empty area and the selection.
    QPalette palette = grid->palette();
    const QPalette standard = grid->style()->standardPalette();
    palette.setColor(QPalette::Base, or_(style.back, standard.color(QPalette::Base)));
    palette.setColor(QPalette::Highlight, or_(style.selectionBack, standard.color(QPalette::Highlight)));
    palette.setColor(QPalette::HighlightedText, or_(style.selectionFore, standard.color(QPalette::HighlightedText)));
    grid->setPalette(palette);
}
