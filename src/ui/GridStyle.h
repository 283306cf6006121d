#pragma once

#include <QColor>
#include <QFont>
#include <QIcon>
#include <QIdentityProxyModel>
#include <QJsonObject>
#include <QMap>

class QTableView;

// What a grid looks like beyond its columns' order and widths: line mode, alternating rows,
// sizing and moving, row dividers, marquee, fonts and colours, navigation, and per column its
// caption, number format, font and colours. It lives on the grid (through GridPresentation, the
// model the grid shows) and is saved with every named layout, so a loaded layout brings all of it
// back.
struct GridStyle
{
    struct Column
    {
        QString caption; // empty: the model's own
        QString format;  // a number format: "0", "0.00", "#,##0.0" ...
        QFont font;
        bool hasFont = false;
        QColor back;
        QColor fore;
    };

    int multipleLines = 0; // 0 no, 1 variable, 2 fixed
    bool alternatingRows = false;
    bool columnSizing = true;
    bool rowSizing = false;
    bool columnMoving = false;
    int rowDivider = 2; // 0 none, 1 black, 2 dark grey, 3 raised, 4 inset, 5 fore colour, 6 light grey
    int marquee = 3;    // 0 dotted cell border ... 3 highlight row ... 5 none
    QFont font;
    QColor back, fore, selectionBack, selectionFore, evenBack, evenFore, oddBack, oddFore;
    // The text of a missed call's row while missed calls are marked (unset: MissedDefault).
    QColor missedFore;
    static QColor MissedDefault();
    // The call table's colour for missed calls, which the call history shows them in too.
    static QColor MissedColour();
    // What marks a missed call beside its colour: the desktop theme's icon, else the program's own.
    static QIcon MissedIcon();
    // A call from a number on the block list: greyed, with the theme's "unavailable" sign.
    static QColor BlockedColour();
    static QIcon BlockedIcon();
    int tabAction = 0;   // 0 control, 1 column, 2 grid navigation
    int multiSelect = 0; // 0 none, 1 mouse only, 2 keyboard and mouse
    QMap<int, Column> columns;

    QJsonObject toJson() const;
    static GridStyle fromJson(const QJsonObject& json, const GridStyle& base);

    // The grid's style (made from how the grid looks now when it has none yet).
    static GridStyle Of(QTableView* grid);
    // Puts a style on the grid: the view's options and palette, and the columns' captions,
    // formats, fonts and colours through the grid's presentation model.
    static void Apply(QTableView* grid, const GridStyle& style);
    // A number shown in a format of "0", "#" "," and "." (decimals after the point, a thousands
    // separator when the format has a comma); text that is no number is shown as it is.
    static QString FormatNumber(const QVariant& value, const QString& format);
};

// The model a grid shows: its row store as it is, with each column's caption, number format,
// font and colours from the grid's style laid over it.
class GridPresentation : public QIdentityProxyModel
{
    Q_OBJECT

public:
    using QIdentityProxyModel::QIdentityProxyModel;

    // The grid's presentation, put between the grid and its model when it has none yet.
    static GridPresentation* Of(QTableView* grid);

    const GridStyle& Style() const { return m_style; }
    void SetStyle(const GridStyle& style);

    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    bool missed(const QModelIndex& index) const;
    bool blocked(const QModelIndex& index) const;

    GridStyle m_style;
};
