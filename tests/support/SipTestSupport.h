#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

#include <memory>

// Stores a setting of the "sip" line provider (the softphone's key).
void SaveSipSetting(const QString& name, const QString& value);

// sipp playing a scenario of tests/data/sipp once, on 127.0.0.1 with its media on mediaPort; extra
// says which party it is (-s and -p, an injection file). It fails when the scenario has not ended
// within 50 seconds and is stopped after 60.
std::unique_ptr<QProcess> StartSipp(const QString& scenario, quint16 mediaPort, const QStringList& extra);
