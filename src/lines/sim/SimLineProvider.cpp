/*
 * Owns the simulated exchange and at most one playing scenario, hands out controls on that
 * exchange, and publishes a D-Bus service through which an outside driver triggers exchange
 * events. The service's slots forward to the exchange through guarded, which turns thrown errors
 * into D-Bus error replies. A failure to publish is only logged, so the simulated lines still work
 * inside the process.
 */
#include "SimLineProvider.h"

#include "MorvekError.h"
#include "SimExchange.h"
#include "SimLineControl.h"
#include "SimScenario.h"
#include "modLog.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusError>

// The exchange is a child of owner, so if owner is deleted first, the QPointer members read null.
SimLineProvider::SimLineProvider(QObject* owner)
    : m_exchange(new SimExchange(owner))
{
    m_exchange->LoadConfiguration();
    publish();
}

SimLineProvider::~SimLineProvider()
{
    if (m_service) {
        QDBusConnection bus = QDBusConnection::sessionBus();
        bus.unregisterObject(kObjectPath);
        bus.unregisterService(kServiceName);
        delete m_service.data();
    }
    // The scenario is deleted before the exchange that parents it; deleting the data of a null
    // QPointer does nothing.
    delete m_scenario.data();
    delete m_exchange.data();
}

VERazad* SimLineProvider::CreateControl(QObject* parent)
{
    return new SimLineControl(m_exchange, parent);
}

void SimLineProvider::Play(const QString& script)
{
    // Built before the running scenario is touched: if the script does not parse, the constructor
    // throws and the old scenario keeps playing.
    auto* scenario = new SimScenario(m_exchange, script, m_exchange);
    if (m_scenario) {
        m_scenario->Stop();
        m_scenario->deleteLater();
    }
    m_scenario = scenario;
    // A scenario that plays to its end deletes itself, which clears m_scenario.
    QObject::connect(scenario, &SimScenario::Finished, scenario, &QObject::deleteLater);
    scenario->Start();
}

void SimLineProvider::publish()
{
    QString problem;
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        problem = bus.lastError().message();
        if (problem.isEmpty())
            problem = QStringLiteral("there is no session bus");
    } else {
        auto* service = new SimLinesService(this, m_exchange);
        // The object is registered before the bus name; if the name is taken, the object is
        // withdrawn again so that nothing half-published stays behind.
        if (!bus.registerObject(kObjectPath, service, QDBusConnection::ExportAllSlots)) {
            problem = QStringLiteral("the object %1 is taken").arg(kObjectPath);
            delete service;
        } else if (!bus.registerService(kServiceName)) {
            problem = QStringLiteral("another program owns %1").arg(kServiceName);
            bus.unregisterObject(kObjectPath);
            delete service;
        } else {
            m_service = service;
        }
    }
    if (problem.isEmpty())
        return;
    modLog::WriteLogQuietly(QStringLiteral("The line simulator's driver is not reachable: %1").arg(problem));
}

SimLinesService::SimLinesService(SimLineProvider* provider, QObject* parent)
    : QObject(parent)
    , m_provider(provider)
{}

// A MorvekError becomes an InvalidArgs reply with its description, anything else a Failed reply; a
// default value, 0 for the int slots, is then returned.
template <typename Action> auto SimLinesService::guarded(Action action) -> decltype(action())
{
    try {
        return action();
    } catch (const MorvekError& error) {
        sendErrorReply(QDBusError::InvalidArgs, error.description());
    } catch (...) {
        sendErrorReply(QDBusError::Failed, CurrentError().description);
    }
    return decltype(action())();
}

QStringList SimLinesService::List()
{
    return m_provider->Exchange()->Describe();
}

int SimLinesService::Offer(int line)
{
    return guarded([&] { return m_provider->Exchange()->Offer(line); });
}

int SimLinesService::DialOut(int line, const QString& number)
{
    return guarded([&] { return m_provider->Exchange()->DialOut(line, number); });
}

int SimLinesService::Seize(int line)
{
    return guarded([&] { return m_provider->Exchange()->Seize(line); });
}

void SimLinesService::CallerId(int handle, const QString& number, const QString& name, int result)
{
    guarded([&] { m_provider->Exchange()->CallerId(handle, number, name, result); });
}

void SimLinesService::CalledId(int handle, const QString& number, const QString& name, int result)
{
    guarded([&] { m_provider->Exchange()->CalledId(handle, number, name, result); });
}

void SimLinesService::State(int handle, int state, int code)
{
    guarded([&] { m_provider->Exchange()->State(handle, state, code); });
}

void SimLinesService::LineState(int line, int state, int code)
{
    guarded([&] { m_provider->Exchange()->LineState(line, state, code); });
}

void SimLinesService::Hook(int line, bool onHook)
{
    guarded([&] { m_provider->Exchange()->Hook(line, onHook); });
}

void SimLinesService::Fail(const QString& operation, int line, int code)
{
    guarded([&] { m_provider->Exchange()->Fail(operation, line, code); });
}

// Returns 0 once the scenario has started; a parse error reaches the caller as InvalidArgs.
int SimLinesService::Play(const QString& script)
{
    return guarded([&] {
        m_provider->Play(script);
        return 0;
    });
}
