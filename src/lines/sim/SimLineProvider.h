#pragma once

#include "VERazad.h"
#include "iLineProvider.h"

#include <QDBusContext>
#include <QObject>
#include <QPointer>

#include "SimExchange.h"
class SimScenario;

// The embedded default line provider: simulated line devices (three unless the settings store
// says otherwise), driven by tests in the process, by the morvek-line driver over the session
// bus, and by scenarios such as the demo.
class SimLineProvider : public iLineProvider
{
public:
    inline static const QString kServiceName = QStringLiteral("com.morvek.TapiMonitor");
    inline static const QString kObjectPath = QStringLiteral("/SimLines");
    inline static const QString kInterface = QStringLiteral("com.morvek.TapiMonitor.SimLines");

    explicit SimLineProvider(QObject* owner);
    ~SimLineProvider() override;

    QString Name() const override { return QStringLiteral("sim"); }
    VERazad* CreateControl(QObject* parent) override;

    SimExchange* Exchange() const { return m_exchange; }
    // Plays a scenario script; MorvekError 5 when it does not parse. A new play stops the last.
    void Play(const QString& script);

private:
    void publish();

    QPointer<SimExchange> m_exchange;
    QPointer<SimScenario> m_scenario;
    QPointer<QObject> m_service;
};

// The driver's view of the simulated lines on the session bus.
class SimLinesService : public QObject, protected QDBusContext
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "com.morvek.TapiMonitor.SimLines")
    Q_DISABLE_COPY_MOVE(SimLinesService)

public:
    SimLinesService(SimLineProvider* provider, QObject* parent);

public Q_SLOTS:
    QStringList List();
    int Offer(int line);
    int DialOut(int line, const QString& number);
    int Seize(int line);
    void CallerId(int handle, const QString& number, const QString& name, int result);
    void CalledId(int handle, const QString& number, const QString& name, int result);
    void State(int handle, int state, int code);
    void LineState(int line, int state, int code);
    void Hook(int line, bool onHook);
    void Fail(const QString& operation, int line, int code);
    int Play(const QString& script);

private:
    template <typename Action> auto guarded(Action action) -> decltype(action());

    SimLineProvider* m_provider;
};
