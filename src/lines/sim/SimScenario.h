#pragma once

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QStringList>

class QTimer;
class SimExchange;

// A script of what happens on the simulated lines, one command a line:
//
//   offer CALL LINE                        a call arrives on LINE; CALL names it from now on
//   seize CALL LINE                        the handset on LINE is lifted: a dial tone
//   dial CALL LINE NUMBER                  the handset on LINE dials NUMBER
//   callerid CALL NUMBER ["NAME"] [RESULT] the calling party is reported
//   calledid CALL NUMBER ["NAME"] [RESULT] the called party is reported
//   state CALL STATE [CODE]                the call changes state (ring, connected, ...)
//   linestate LINE STATE [CODE]            the device is activated, deactivated or in error
//   hook LINE on|off                       the handset is put down or lifted
//   wait SECONDS                           a pause (fractions allowed)
//   repeat                                 starts again from the top
//
// Blank lines and lines starting with # are skipped. A script is checked whole before it plays.
class SimScenario : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SimScenario)

public:
    struct Step
    {
        int line = 0;      // in the script, from 1
        QStringList words; // the command and its arguments, quotes removed
    };

    // Parses the script; MorvekError 5 names the first bad line.
    SimScenario(SimExchange* exchange, const QString& script, QObject* parent = nullptr);
    ~SimScenario() override;

    void Start();
    void Stop();
    bool IsPlaying() const;
    int StepCount() const { return static_cast<int>(m_steps.size()); }

    // A call state by name (ring, connected, ls_Ring, ...) or number; -1 when unknown.
    static qint32 StateFromText(const QString& text);
    static QStringList StateNames();
    // Splits a line into words; double quotes group, backslash escapes inside them.
    static QStringList SplitWords(const QString& line, bool* ok = nullptr);

Q_SIGNALS:
    void Finished();

private:
    void runFrom(int index);
    void execute(const Step& step);

    QPointer<SimExchange> m_exchange;
    QList<Step> m_steps;
    QHash<QString, qint32> m_handles;
    QTimer* m_timer = nullptr;
    int m_next = 0;
    bool m_playing = false;
};
