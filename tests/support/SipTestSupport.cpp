#include "SipTestSupport.h"

#include "SipPhone.h"
#include "mvkghlp.h"

void SaveSipSetting(const QString& name, const QString& value)
{
    reg_SaveSettingString(SipPhone::kKeyPath, name, value);
}

std::unique_ptr<QProcess> StartSipp(const QString& scenario, quint16 mediaPort, const QStringList& extra)
{
    auto process = std::make_unique<QProcess>();
    process->setProcessChannelMode(QProcess::MergedChannels);
    QStringList arguments{QStringLiteral("60"),       QStringLiteral("sipp"),
                          QStringLiteral("-sf"),      QStringLiteral(MORVEK_TEST_SOURCE "/tests/data/sipp/") + scenario,
                          QStringLiteral("-i"),       QStringLiteral("127.0.0.1"),
                          QStringLiteral("-mi"),      QStringLiteral("127.0.0.1"),
                          QStringLiteral("-mp"),      QString::number(mediaPort),
                          QStringLiteral("-m"),       QStringLiteral("1"),
                          QStringLiteral("-nostdin"), QStringLiteral("-timeout"),
                          QStringLiteral("50"),       QStringLiteral("-timeout_error")};
    arguments << extra;
    process->start(QStringLiteral("timeout"), arguments);
    return process;
}
