#pragma once

#include "CallStatistics.h"

#include <QDate>
#include <QWidget>

#include <functional>

class CallStatisticsReader;
class QChart;
class QChartView;
class QComboBox;
class QDateEdit;
class QLabel;
class QProgressBar;
class QPushButton;
class QTabWidget;
class QTableWidget;
class QTimer;
class iNameLookup;

// "Call statistics": the calls of the calls file over a range of days as three charts, each with
// its exact figures in a table beside or below it: calls per day (answered, missed, outgoing;
// long ranges by week, month or year so the axis stays readable), the busiest hours of the week,
// and the most frequent remote parties. The file is read on a worker thread with a progress bar;
// closing the window cancels the read.
class frmCallStatistics : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(frmCallStatistics)

public:
    enum Chart
    {
        ChartDays = 0,
        ChartHours = 1,
        ChartCallers = 2,
        ChartCount = 3
    };
    // The top callers shown.
    static constexpr int kTopCallers = 10;

    inline static const QString kCaption = QStringLiteral("Call statistics");

    // book: the phone book's lookup at the time it is asked (it may be made anew meanwhile);
    // may return null.
    explicit frmCallStatistics(std::function<iNameLookup*()> book, QWidget* parent = nullptr);
    ~frmCallStatistics() override;
    // Made, shown and deleted when closed.
    static frmCallStatistics* Open(std::function<iNameLookup*()> book, QWidget* parent);

    // Reads the calls file anew for the range (from and to included).
    void SetRange(QDate from, QDate to);
    QDate From() const;
    QDate To() const;
    // Reads the calls file anew for the range shown.
    void Refresh();
    // True while the calls file is being read.
    bool Reading() const;

    const CallStatisticsFigures& Figures() const { return m_figures; }
    QChart* ChartOf(int chart) const;
    QTableWidget* TableOf(int chart) const;
    QTabWidget* Tabs() const { return m_tabs; }
    QString Summary() const;
    // What a bar of the per-day chart stands for (days, weeks, months or years) in this range.
    enum class Span
    {
        Day,
        Week,
        Month,
        Year
    };
    Span DaySpan() const { return m_span; }

    // Renders the chart at exactly this many pixels into a PNG file; false (and why) when the file
    // cannot be written.
    bool SaveChartPng(int chart, const QString& path, const QSize& size, QString* why = nullptr);

Q_SIGNALS:
    // The figures of a read are shown.
    void figuresShown();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void applyPreset(int preset);
    void rangeEdited();
    void startReading();
    void showFigures(const CallStatisticsFigures& figures);
    void showDays();
    void showHours();
    void showCallers();
    void saveChartAs();
    // A chart of the current figures, made anew (the window's own and the ones saved as PNG).
    QChart* makeChart(int chart) const;
    QChart* makeDaysChart() const;
    QChart* makeHoursChart() const;
    QChart* makeCallersChart() const;

    std::function<iNameLookup*()> m_book;
    CallStatisticsReader* m_reader;
    CallStatisticsFigures m_figures;
    Span m_span = Span::Day;
    QComboBox* m_presets;
    QDateEdit* m_from;
    QDateEdit* m_to;
    QPushButton* m_save;
    QTabWidget* m_tabs;
    std::array<QChartView*, ChartCount> m_views{};
    std::array<QTableWidget*, ChartCount> m_tables{};
    QLabel* m_summary;
    QProgressBar* m_progress;
    QTimer* m_editPause;
    QString m_path;
    bool m_settingRange = false;
};
