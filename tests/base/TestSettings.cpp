/*
 * Checks clsSettings, which reads its values from the registry store when built and writes them
 * back through setters and SetValueText. Each test stores raw text with the store helper, builds
 * settings through IsolatedProcess::makeSettings, optionally with a command line, and compares
 * typed getters or ValueText. The cases cover defaults, the debug switch, conversion of stored
 * text, per-value error reports, derived flags, range checks on setters, skipped writes for equal
 * values, the autostart desktop entry and lookup by name. mvkghlp::SetStoreFile followed by a new
 * clsSettings stands for the next run.
 */
#include "TestSupport.h"
#include "clsSettings.h"
#include "modHelper.h"
#include "mvkghlp.h"

#include <QFile>
#include <QSettings>
#include <QTest>

namespace {

// Every value in these tests sits under the key path clsSettings itself reads from.
const QString kKey = clsSettings::kKeyPath;

void store(const QString& name, const QString& value)
{
    reg_SaveSettingString(kKey, name, value);
}

// The "<absent>" default tells a missing value apart from one stored as empty text.
QString stored(const QString& name)
{
    return reg_GetSettingString(kKey, name, QStringLiteral("<absent>"));
}

} // namespace

class TestSettings : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void defaultsOfAnEmptyStore();
    void debugSwitch_data();
    void debugSwitch();
    void storedValuesAreConverted_data();
    void storedValuesAreConverted();
    void badValuesCostOnlyThemselves();
    void derivedValues_data();
    void derivedValues();
    void settersKeepRanges_data();
    void settersKeepRanges();
    void equalValueWritesNothing();
    void fileDefaultStaysOutOfTheStore();
    void autoStartWritesTheDesktopEntry();
    void valuesByName();
};

void TestSettings::defaultsOfAnEmptyStore()
{
    IsolatedProcess process;
    const clsSettings& s = process.makeSettings();
    const QString folder = modHelper::PrivateFolder();
    // PrivateFolder ends with a slash so file names can be appended directly, as the file defaults
    // below are.
    QVERIFY(folder.endsWith(u'/'));
    QCOMPARE(s.LogWindow(), false);
    QCOMPARE(s.LogFile(), false);
    QCOMPARE(s.LogFileName(), QString());
    QCOMPARE(s.MaxTraceLines(), 5000);
    QCOMPARE(s.LogCommunication(), false);
    QCOMPARE(s.LogCommunicationFile(), QString());
    QCOMPARE(s.SaveCallsToFile(), true);
    QCOMPARE(s.FileSaveCalls(), folder + QStringLiteral("Calls.TXT"));
    QCOMPARE(s.MaxCallLines(), 5000);
    QCOMPARE(s.ReadOldCalls(), 100);
    QCOMPARE(s.MinimizeToTray(), false);
    QCOMPARE(s.InactiveTime(), 60);
    QCOMPARE(s.PopUpOnNewCall(), true);
    QCOMPARE(s.IdFile(), folder + QStringLiteral("LMPhone.TXT"));
    QCOMPARE(s.MaxIntDigits(), 3);
    QCOMPARE(s.FirstDigit(), QStringLiteral("0"));
    QCOMPARE(s.AutoStart(), false);
    QCOMPARE(s.UseNetwork(), false);
    QCOMPARE(s.IsServer(), false);
    QCOMPARE(s.Server(), QString());
    QCOMPARE(s.NetworkPort(), 1960);
    QCOMPARE(s.SendTapiInfoToServer(), false);
    QCOMPARE(s.AllowedClients(), QString());
    QCOMPARE(s.ListenAddress(), QString());
    QCOMPARE(s.MaxConnections(), 256);
    QCOMPARE(s.IsNetClient(), false);
    // True by default because SaveCallsToFile is true and, with UseNetwork false, IsNetClient is
    // false; derivedValues covers the other combinations.
    QCOMPARE(s.MustLogCalls(), true);
    QVERIFY(process.presenter.errorReports.isEmpty());
    QVERIFY(!QFile::exists(process.storeFile())); // reading writes nothing back
}

void TestSettings::debugSwitch_data()
{
    QTest::addColumn<QString>("commandLine");
    QTest::addColumn<QString>("storedTraceWindow");
    QTest::addColumn<bool>("logWindow");
    QTest::addColumn<bool>("logCommunication");
    // Columns: the command line given to the constructor, a TraceWindow value to store first
    // (empty means none), and the expected LogWindow and LogCommunication.
    QTest::newRow("no switch") << ""
                               << "" << false << false;
    QTest::newRow("debug=1") << "debug=1"
                             << "" << true << true;
    // The switch is found in any case and anywhere among other words of the command line.
    QTest::newRow("any case, anywhere") << "/restart DEBUG=1 x"
                                        << "" << true << true;
    QTest::newRow("debug=0") << "debug=0"
                             << "" << false << false;
    // A stored TraceWindow of 0 overrides the switch for LogWindow only; LogCommunication still
    // follows Debug=1.
    QTest::newRow("a stored 0 wins over the switch") << "Debug=1"
                                                     << "0" << false << true;
}

void TestSettings::debugSwitch()
{
    QFETCH(QString, commandLine);
    QFETCH(QString, storedTraceWindow);
    QFETCH(bool, logWindow);
    QFETCH(bool, logCommunication);
    IsolatedProcess process;
    if (!storedTraceWindow.isEmpty())
        store(QStringLiteral("TraceWindow"), storedTraceWindow);
    const clsSettings& s = process.makeSettings(commandLine);
    QCOMPARE(s.LogWindow(), logWindow);
    QCOMPARE(s.LogCommunication(), logCommunication);
    // The communication trace file name is only filled in when communication logging is on;
    // otherwise it stays empty.
    QCOMPARE(s.LogCommunicationFile(),
             logCommunication ? modHelper::PrivateFolder() + QStringLiteral("ZevoRarTCPIPTrace.TXT") : QString());
}

void TestSettings::storedValuesAreConverted_data()
{
    QTest::addColumn<QString>("valueName");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected"); // as ValueText gives it
    // Rows show ValueText's normal form: booleans as 1 or 0, any nonzero number as true, numbers
    // trimmed and rounded, text kept verbatim.
    QTest::newRow("boolean word") << "TraceFile"
                                  << "True"
                                  << "1";
    QTest::newRow("boolean word, lower case") << "PopUpOnNewCall"
                                              << "false"
                                              << "0";
    QTest::newRow("boolean from another number") << "MinimizeToTray"
                                                 << "-3"
                                                 << "1";
    QTest::newRow("number with blanks") << "MaxCallLines"
                                        << " 250 "
                                        << "250";
    // 2.5 gives 2 and 7.6 gives 8: halves go to the even neighbour, other fractions to the nearest
    // whole number.
    QTest::newRow("fraction rounds half to even") << "InactiveTime"
                                                  << "2.5"
                                                  << "2";
    QTest::newRow("fraction rounds up") << "ReadOldCalls"
                                        << "7.6"
                                        << "8";
    // Stored under UseNetWork yet read as UseNetwork, since the store matches names without case.
    QTest::newRow("network value under its other spelling") << "UseNetWork"
                                                            << "1"
                                                            << "1";
    QTest::newRow("text as it is") << "Server"
                                   << " pbx.office "
                                   << " pbx.office ";
    // LogCommunicationFile is read from the store here even though SetValueText calls it
    // NotSettable.
    QTest::newRow("communication file read as stored") << "LogCommunicationFile"
                                                       << "/tmp/t.txt"
                                                       << "/tmp/t.txt";
}

void TestSettings::storedValuesAreConverted()
{
    QFETCH(QString, valueName);
    QFETCH(QString, text);
    QFETCH(QString, expected);
    IsolatedProcess process;
    store(valueName, text);
    const clsSettings& s = process.makeSettings();
    QCOMPARE(s.ValueText(valueName), expected);
    // Every row is valid input, so conversion alone must raise no error report.
    QVERIFY(process.presenter.errorReports.isEmpty());
}

void TestSettings::badValuesCostOnlyThemselves()
{
    IsolatedProcess process;
    // MaxCallLines, TraceFile and NetworkPort get text that cannot become their types, so three
    // reports are expected; the empty FileSaveCalls falls back to its default without one, and the
    // valid InactiveTime must still be read.
    store(QStringLiteral("MaxCallLines"), QStringLiteral("abc"));
    store(QStringLiteral("TraceFile"), QString());
    store(QStringLiteral("NetworkPort"), QStringLiteral("99999999999"));
    store(QStringLiteral("FileSaveCalls"), QString());
    store(QStringLiteral("InactiveTime"), QStringLiteral("30"));
    const clsSettings& s = process.makeSettings();
    // One report per value, under the constructor's name; the member keeps false, 0 or empty.
    QCOMPARE(process.presenter.reportedNames(), QStringList(3, QStringLiteral("Settings:Init")));
    // The first report carries number 13 and the third number 6; the middle one's number is not
    // checked.
    QVERIFY(process.presenter.errorReports[0].text.contains(QLatin1String("Number: 13")));
    QVERIFY(process.presenter.errorReports[2].text.contains(QLatin1String("Number: 6")));
    // A rejected value leaves 0 in the member, not the default 5000.
    QCOMPARE(s.MaxCallLines(), 0);
    QCOMPARE(s.LogFile(), false);
    QCOMPARE(s.NetworkPort(), 0);
    QCOMPARE(s.InactiveTime(), 30);
    QCOMPARE(s.FileSaveCalls(), modHelper::PrivateFolder() + QStringLiteral("Calls.TXT"));
}

void TestSettings::derivedValues_data()
{
    QTest::addColumn<QString>("useNetwork");
    QTest::addColumn<QString>("isServer");
    QTest::addColumn<QString>("saveCalls");
    QTest::addColumn<bool>("netClient");
    QTest::addColumn<bool>("mustLog");
    // Rows trace IsNetClient as UseNetwork and not IsServer, and MustLogCalls as SaveCallsToFile
    // and not IsNetClient; for the client row, 1 and not 0 gives true, so logging is off despite
    // saving.
    QTest::newRow("stand-alone") << "0"
                                 << "0"
                                 << "1" << false << true;
    // IsServer only counts when UseNetwork is on.
    QTest::newRow("stand-alone, server flag ignored") << "0"
                                                      << "1"
                                                      << "1" << false << true;
    QTest::newRow("client") << "1"
                            << "0"
                            << "1" << true << false;
    QTest::newRow("server") << "1"
                            << "1"
                            << "1" << false << true;
    QTest::newRow("server not saving") << "1"
                                       << "1"
                                       << "0" << false << false;
    QTest::newRow("stand-alone not saving") << "0"
                                            << "0"
                                            << "0" << false << false;
}

void TestSettings::derivedValues()
{
    QFETCH(QString, useNetwork);
    QFETCH(QString, isServer);
    QFETCH(QString, saveCalls);
    QFETCH(bool, netClient);
    QFETCH(bool, mustLog);
    IsolatedProcess process;
    store(QStringLiteral("UseNetwork"), useNetwork);
    store(QStringLiteral("IsServer"), isServer);
    store(QStringLiteral("SaveCallsToFile"), saveCalls);
    const clsSettings& s = process.makeSettings();
    QCOMPARE(s.IsNetClient(), netClient);
    QCOMPARE(s.MustLogCalls(), mustLog);
}

void TestSettings::settersKeepRanges_data()
{
    QTest::addColumn<QString>("valueName");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("accepted");
    // Rows place the range edges: MaxCallLines from 2, MaxIntDigits 1 to 5, NetworkPort 1 to
    // 65535, InactiveTime and MaxTraceLines from 0, and -1 refused for ReadOldCalls.
    QTest::newRow("MaxCallLines 1") << "MaxCallLines"
                                    << "1" << false;
    QTest::newRow("MaxCallLines 2") << "MaxCallLines"
                                    << "2" << true;
    QTest::newRow("MaxIntDigits 0") << "MaxIntDigits"
                                    << "0" << false;
    QTest::newRow("MaxIntDigits 1") << "MaxIntDigits"
                                    << "1" << true;
    QTest::newRow("MaxIntDigits 5") << "MaxIntDigits"
                                    << "5" << true;
    QTest::newRow("MaxIntDigits 6") << "MaxIntDigits"
                                    << "6" << false;
    QTest::newRow("NetworkPort -1") << "NetworkPort"
                                    << "-1" << false;
    QTest::newRow("NetworkPort 0") << "NetworkPort"
                                   << "0" << false; // no server can listen there, no client reach it
    QTest::newRow("NetworkPort 65535") << "NetworkPort"
                                       << "65535" << true;
    QTest::newRow("NetworkPort 65536") << "NetworkPort"
                                       << "65536" << false;
    QTest::newRow("InactiveTime -1") << "InactiveTime"
                                     << "-1" << false;
    QTest::newRow("InactiveTime 0") << "InactiveTime"
                                    << "0" << true;
    QTest::newRow("ReadOldCalls -1") << "ReadOldCalls"
                                     << "-1" << false;
    QTest::newRow("MaxTraceLines -1") << "MaxTraceLines"
                                      << "-1" << false;
    QTest::newRow("MaxTraceLines 0") << "MaxTraceLines"
                                     << "0" << true;
}

void TestSettings::settersKeepRanges()
{
    QFETCH(QString, valueName);
    QFETCH(QString, text);
    QFETCH(bool, accepted);
    IsolatedProcess process;
    clsSettings& s = process.makeSettings();
    // The value before the call, a default from the empty store, is what a refused set must leave.
    const QString before = s.ValueText(valueName);
    const auto result = s.SetValueText(valueName, text);
    QCOMPARE(result, accepted ? clsSettings::SetResult::Changed : clsSettings::SetResult::Refused);
    QCOMPARE(s.ValueText(valueName), accepted ? text : before);
    // A refused set must not write at all, so the value stays absent in the store.
    QCOMPARE(stored(valueName), accepted ? text : QStringLiteral("<absent>"));
    // The next run reads what was accepted.
    mvkghlp::SetStoreFile(process.storeFile());
    // A fresh clsSettings from the reset store stands for the next run and must see the accepted
    // text, or else the old default.
    QCOMPARE(clsSettings(QString()).ValueText(valueName), accepted ? text : before);
}

void TestSettings::equalValueWritesNothing()
{
    IsolatedProcess process;
    clsSettings& s = process.makeSettings();
    // Each of these equals its default, so no set writes and the store file is never created.
    s.SetMaxCallLines(5000);
    s.SetFirstDigit(QStringLiteral("0"));
    s.SetPopUpOnNewCall(true);
    s.SetAutoStart(false);
    QVERIFY(!QFile::exists(process.storeFile()));
    // Text compares exactly: another case is a change.
    s.SetServer(QStringLiteral("pbx"));
    // Differs from pbx only in case, so it counts as a change and is written.
    s.SetServer(QStringLiteral("PBX"));
    QCOMPARE(stored(QStringLiteral("Server")), QStringLiteral("PBX"));
    // The name matches without case, but the text equals the stored PBX, so nothing changes.
    QCOMPARE(s.SetValueText(QStringLiteral("server"), QStringLiteral("PBX")), clsSettings::SetResult::Unchanged);
    // LogCommunication is a known name that cannot be set, which is kept apart from Unknown for a
    // name not in the list.
    QCOMPARE(s.SetValueText(QStringLiteral("LogCommunication"), QStringLiteral("1")),
             clsSettings::SetResult::NotSettable);
    QCOMPARE(s.SetValueText(QStringLiteral("NoSuchThing"), QStringLiteral("1")), clsSettings::SetResult::Unknown);
    // maybe is not a boolean, so the set is refused.
    QCOMPARE(s.SetValueText(QStringLiteral("TraceFile"), QStringLiteral("maybe")), clsSettings::SetResult::Refused);
}

void TestSettings::fileDefaultStaysOutOfTheStore()
{
    IsolatedProcess process;
    // An empty stored FileSaveCalls makes the getter use PrivateFolder plus Calls.TXT, but that
    // default must not be written back.
    store(QStringLiteral("FileSaveCalls"), QString());
    const clsSettings& s = process.makeSettings();
    QCOMPARE(s.FileSaveCalls(), modHelper::PrivateFolder() + QStringLiteral("Calls.TXT"));
    QCOMPARE(stored(QStringLiteral("FileSaveCalls")), QString());
    // IDFile also has a file default and was never stored; reading must leave it absent.
    QCOMPARE(stored(QStringLiteral("IDFile")), QStringLiteral("<absent>"));
}

void TestSettings::autoStartWritesTheDesktopEntry()
{
    IsolatedProcess process;
    clsSettings& s = process.makeSettings();
    // AutostartFile is a static path into an autostart folder; in an IsolatedProcess the entry
    // starts out missing.
    const QString entry = clsSettings::AutostartFile();
    QVERIFY(entry.endsWith(QLatin1String("/autostart/MorvekTapiMonitor.desktop")));
    QVERIFY(!QFile::exists(entry));

    s.SetAutoStart(true);
    QCOMPARE(stored(QStringLiteral("AutoStart")), QStringLiteral("1"));
    // The desktop entry is read as INI, where the [Desktop Entry] section becomes a group.
    QSettings desktop(entry, QSettings::IniFormat);
    desktop.beginGroup(QStringLiteral("Desktop Entry"));
    QCOMPARE(desktop.value(QStringLiteral("Type")).toString(), QStringLiteral("Application"));
    QCOMPARE(desktop.value(QStringLiteral("Name")).toString(), QStringLiteral("MorvekTapiMonitor"));
    // Exec must include the running executable's path.
    QVERIFY(desktop.value(QStringLiteral("Exec")).toString().contains(QCoreApplication::applicationFilePath()));

    s.SetAutoStart(false);
    QCOMPARE(stored(QStringLiteral("AutoStart")), QStringLiteral("0"));
    // Switching off deletes the entry file as well as storing 0.
    QVERIFY(!QFile::exists(entry));

    // Off with no entry at all: only the value is written.
    s.SetAutoStart(true);
    // The entry is deleted outside the settings, so the next switch-off finds nothing to remove
    // and must still store 0 with no report.
    QFile::remove(entry);
    s.SetAutoStart(false);
    QCOMPARE(stored(QStringLiteral("AutoStart")), QStringLiteral("0"));
    QVERIFY(process.presenter.errorReports.isEmpty());
}

void TestSettings::valuesByName()
{
    IsolatedProcess process;
    const clsSettings& s = process.makeSettings();
    const QStringList names = clsSettings::ValueNames();
    // ValueNames lists kCount names as stored, from TraceWindow first to InternationalPrefix last.
    QCOMPARE(names.size(), clsSettings::kCount);
    QCOMPARE(names.first(), QStringLiteral("TraceWindow"));
    QCOMPARE(names.last(), QStringLiteral("InternationalPrefix"));
    // Lookup by name ignores case and gives the number as text.
    QCOMPARE(s.ValueText(QStringLiteral("networkport")), QStringLiteral("1960"));
    // The phone book's number rules: no home country, the usual prefixes.
    QCOMPARE(s.ValueText(QStringLiteral("CountryCode")), QString());
    QCOMPARE(s.ValueText(QStringLiteral("TrunkPrefix")), QStringLiteral("0"));
    QCOMPARE(s.ValueText(QStringLiteral("InternationalPrefix")), QStringLiteral("00"));
    // An unknown name yields empty text rather than an error.
    QCOMPARE(s.ValueText(QStringLiteral("unknown")), QString());
}

QTEST_GUILESS_MAIN(TestSettings)
#include "TestSettings.moc"
