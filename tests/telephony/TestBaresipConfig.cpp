// The texts of the own softphone's and its broker's configuration files, byte for byte, from the
// settings; and which broker socket paths a unix socket can take.
#include "BaresipConfig.h"

#include <QTest>

// Data-driven tests: each `_data` slot fills a table of rows, QtTest runs the slot of the same
// name once per row, and every check compares the generated text exactly.
class TestBaresipConfig : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void softphone_data();
    void softphone();
    void broker_data();
    void broker();
    void socketPath_data();
    void socketPath();
};

namespace {
// The part both softphone rows share. It holds the broker socket path and password that
// softphone() passes, so changing those arguments means changing this text too. It sits between
// the audio lines and the optional dns_server line.
const QString kModulesAndBroker = QStringLiteral("module_path /usr/lib/baresip/modules\n"
                                                 "module g711.so\nmodule alsa.so\n"
                                                 "module_tmp account.so\nmodule_app menu.so\nmodule_app mqtt.so\n"
                                                 "mqtt_broker_host /run/b/broker.sock\nmqtt_broker_port 0\n"
                                                 "mqtt_broker_clientid baresip\nmqtt_broker_user baresip\n"
                                                 "mqtt_broker_password 00ff\nmqtt_basetopic baresip/01\n");
}

void TestBaresipConfig::softphone_data()
{
    QTest::addColumn<QString>("audio");
    QTest::addColumn<QString>("listen");
    QTest::addColumn<QString>("netInterface");
    QTest::addColumn<QString>("dns");
    QTest::addColumn<QString>("config");
    // With an empty interface and DNS server, the net_interface and dns_server lines are left out
    // entirely rather than written empty.
    QTest::newRow("defaults") << "alsa,default"
                              << "0.0.0.0:5060"
                              << ""
                              << ""
                              << "poll_method epoll\nsip_listen 0.0.0.0:5060\naudio_player alsa,default\n"
                                 "audio_source alsa,default\naudio_alert alsa,default\n" +
                                     kModulesAndBroker;
    // The "%1" in the audio value comes out unchanged, so values are written as they are and not
    // substituted again. net_interface comes before sip_listen, while dns_server follows the
    // module and broker block.
    QTest::newRow("interface and DNS server, a % in a value")
        << "pulse,%1"
        << "127.0.0.1:5090"
        << "eth0"
        << "10.0.0.53:53"
        << "poll_method epoll\nnet_interface eth0\nsip_listen 127.0.0.1:5090\naudio_player pulse,%1\n"
           "audio_source pulse,%1\naudio_alert pulse,%1\n" +
               kModulesAndBroker + "dns_server 10.0.0.53:53\n";
}

void TestBaresipConfig::softphone()
{
    QFETCH(QString, audio);
    QFETCH(QString, listen);
    QFETCH(QString, netInterface);
    QFETCH(QString, dns);
    QFETCH(QString, config);
    // Aggregate initialisation fills Media in declaration order: audio, listen address, network
    // interface, DNS server.
    const BaresipConfig::Media media{audio, listen, netInterface, dns};
    QCOMPARE(BaresipConfig::Softphone(media, QStringLiteral("/run/b/broker.sock"), QStringLiteral("00ff")), config);
}

void TestBaresipConfig::broker_data()
{
    QTest::addColumn<bool>("asRoot");
    QTest::addColumn<QString>("config");
    const QString common = QStringLiteral("listener 0 /run/b/broker.sock\nallow_anonymous false\n"
                                          "password_file /run/b/passwd\nacl_file /run/b/acl\npersistence false\n"
                                          "log_dest stderr\nlog_type error\nlog_type warning\nlog_type notice\n"
                                          "log_type information\n");
    QTest::newRow("as the user") << false << common;
    // Running as root only appends "user root" after the shared lines.
    QTest::newRow("as root") << true << common + "user root\n";
}

void TestBaresipConfig::broker()
{
    QFETCH(bool, asRoot);
    QFETCH(QString, config);
    QCOMPARE(BaresipConfig::Broker(QStringLiteral("/run/b/broker.sock"), QStringLiteral("/run/b/passwd"),
                                   QStringLiteral("/run/b/acl"), asRoot),
             config);
    // BrokerAcl takes no arguments, so its text is fixed. The monitor user writes commands and
    // reads responses and events, and the baresip user has the opposite rights on the same topics.
    QCOMPARE(BaresipConfig::BrokerAcl(),
             QStringLiteral("user monitor\ntopic write /baresip/01/command/#\ntopic read /baresip/01/command_resp/#\n"
                            "topic read /baresip/01/event\n\nuser baresip\ntopic read /baresip/01/command/#\n"
                            "topic write /baresip/01/command_resp/#\ntopic write /baresip/01/event\n"));
}

void TestBaresipConfig::socketPath_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("fits");
    // The limit counts UTF-8 bytes, not characters: 100 bytes fits and 101 does not, and 60 "é"
    // take 2 bytes each, giving 120 bytes, so that path is refused.
    QTest::newRow("100 bytes") << QString(100, u'a') << true;
    QTest::newRow("101 bytes") << QString(101, u'a') << false;
    QTest::newRow("60 characters, 120 bytes") << QString(60, u'\u00e9') << false;
}

void TestBaresipConfig::socketPath()
{
    QFETCH(QString, path);
    QFETCH(bool, fits);
    QCOMPARE(BaresipConfig::FitsSocketPath(path), fits);
}

QTEST_GUILESS_MAIN(TestBaresipConfig)
#include "TestBaresipConfig.moc"
