<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE">
<context>
    <name>CallHistoryModel</name>
    <message>
        <source>Incoming</source>
        <translation>Eingehend</translation>
    </message>
    <message>
        <source>Outgoing</source>
        <translation>Ausgehend</translation>
    </message>
    <message>
        <source>Missed</source>
        <translation>Verpasst</translation>
    </message>
    <message>
        <source>Missed call</source>
        <translation>Verpasster Anruf</translation>
    </message>
    <message>
        <source>Time</source>
        <translation>Zeit</translation>
    </message>
    <message>
        <source>Direction</source>
        <translation>Richtung</translation>
    </message>
    <message>
        <source>Number</source>
        <translation>Nummer</translation>
    </message>
    <message>
        <source>Name</source>
        <translation>Name</translation>
    </message>
    <message>
        <source>Duration</source>
        <translation>Dauer</translation>
    </message>
    <message>
        <source>Message</source>
        <translation>Meldung</translation>
    </message>
</context>
<context>
    <name>DesktopNotifications</name>
    <message>
        <source>Incoming call</source>
        <translation>Eingehender Anruf</translation>
    </message>
    <message>
        <source>Incoming call from %1</source>
        <translation>Anruf von %1</translation>
    </message>
    <message>
        <source>Call answered</source>
        <translation>Anruf angenommen</translation>
    </message>
    <message>
        <source>Call from %1 answered</source>
        <translation>Anruf von %1 angenommen</translation>
    </message>
    <message>
        <source>Missed call</source>
        <translation>Verpasster Anruf</translation>
    </message>
    <message>
        <source>Missed call from %1</source>
        <translation>Verpasster Anruf von %1</translation>
    </message>
    <message>
        <source>Line: %1</source>
        <translation>Leitung: %1</translation>
    </message>
    <message>
        <source>Time: %1</source>
        <translation>Zeit: %1</translation>
    </message>
    <message>
        <source>Show calls</source>
        <translation>Anrufe anzeigen</translation>
    </message>
    <message>
        <source>Answer</source>
        <translation>Annehmen</translation>
    </message>
    <message>
        <source>Reject</source>
        <translation>Abweisen</translation>
    </message>
    <message>
        <source>Call back</source>
        <translation>Zurückrufen</translation>
    </message>
</context>
<context>
    <name>GridPresentation</name>
    <message>
        <source>In/Out</source>
        <translation>Ein/Aus</translation>
    </message>
    <message>
        <source>Start</source>
        <translation>Beginn</translation>
    </message>
    <message>
        <source>End</source>
        <translation>Ende</translation>
    </message>
    <message>
        <source>Local Number</source>
        <translation>Eigene Nummer</translation>
    </message>
    <message>
        <source>Local Name</source>
        <translation>Eigener Name</translation>
    </message>
    <message>
        <source>Remote Number</source>
        <translation>Nummer der Gegenstelle</translation>
    </message>
    <message>
        <source>Remote Name</source>
        <translation>Name der Gegenstelle</translation>
    </message>
    <message>
        <source>PBX Message</source>
        <translation>Meldung der Anlage</translation>
    </message>
    <message>
        <source>Duration</source>
        <translation>Dauer</translation>
    </message>
    <message>
        <source>TAPI Device</source>
        <translation>TAPI-Gerät</translation>
    </message>
    <message>
        <source>CallerID?</source>
        <translation>Rufnummer?</translation>
    </message>
    <message>
        <source>Monitor Line</source>
        <translation>Leitung überwachen</translation>
    </message>
    <message>
        <source>Outgoing</source>
        <translation>Ausgehend</translation>
    </message>
    <message>
        <source>Registered</source>
        <translation>Angemeldet</translation>
    </message>
    <message>
        <source>Log</source>
        <translation>Protokoll</translation>
    </message>
</context>
<context>
    <name>MessageBoxPresenter</name>
    <message>
        <source>Please select a row!</source>
        <translation>Bitte wählen Sie eine Zeile aus!</translation>
    </message>
    <message>
        <source>No TAPI devices found!</source>
        <translation>Es wurden keine TAPI-Geräte gefunden!</translation>
    </message>
    <message>
        <source>Error while activating line %1</source>
        <translation>Fehler beim Aktivieren der Leitung %1</translation>
    </message>
    <message>
        <source>Cannot connect to server %1 at port %2</source>
        <translation>Keine Verbindung zum Server %1 an Port %2 möglich</translation>
    </message>
    <message>
        <source>There is no device defined for outgoing calls! Choose one in the call table&apos;s menu Options &gt; Define Tapi Devices: tick &quot;Outgoing&quot; for the line that dials.</source>
        <translation>Für ausgehende Anrufe ist kein Gerät festgelegt! Wählen Sie eines im Menü „Extras &gt; TAPI-Geräte festlegen“ der Anruftabelle: Haken Sie „Ausgehend“ bei der Leitung an, die wählen soll.</translation>
    </message>
    <message>
        <source>This number cannot be dialled: %1</source>
        <translation>Diese Nummer kann nicht gewählt werden: %1</translation>
    </message>
    <message>
        <source>An error occurred, unable to initiate call!</source>
        <translation>Es ist ein Fehler aufgetreten, der Anruf kann nicht eingeleitet werden!</translation>
    </message>
    <message>
        <source>The manual cannot be found. It is looked for as %1.</source>
        <translation>Das Handbuch wurde nicht gefunden. Es wird unter %1 gesucht.</translation>
    </message>
    <message>
        <source>These settings were refused, so nothing was stored; correct them, or Cancel to keep the settings as they are:

%1</source>
        <translation>Diese Einstellungen wurden abgelehnt, daher wurde nichts gespeichert. Korrigieren Sie sie, oder wählen Sie „Abbrechen“, um die Einstellungen unverändert zu lassen:

%1</translation>
    </message>
    <message>
        <source>These settings were not changed:

%1</source>
        <translation>Diese Einstellungen wurden nicht geändert:

%1</translation>
    </message>
    <message>
        <source>An error occured:
Function:%1
Source: %2
Description: %3
Number: %4</source>
        <translation>Es ist ein Fehler aufgetreten:
Funktion: %1
Quelle: %2
Beschreibung: %3
Nummer: %4</translation>
    </message>
</context>
<context>
    <name>clsGridHelper</name>
    <message>
        <source>Page \p</source>
        <translation>Seite \p</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Schließen</translation>
    </message>
    <message>
        <source>Define Export File</source>
        <translation>Exportdatei festlegen</translation>
    </message>
    <message>
        <source>Internet Files (*.HTML)|*.HTML|Export Files (*.CSV)|*.CSV|All Files (*.*)|*.*</source>
        <translation>Internetdateien (*.HTML)|*.HTML|Exportdateien (*.CSV)|*.CSV|Alle Dateien (*.*)|*.*</translation>
    </message>
    <message>
        <source>Print preview – %1</source>
        <translation>Druckvorschau – %1</translation>
    </message>
</context>
<context>
    <name>frmAbout</name>
    <message>
        <source>Watches your telephone lines, names every caller from the phone book, keeps a list of all calls and shares them with the other workstations of the office.</source>
        <translation>Überwacht Ihre Telefonleitungen, nennt jeden Anrufer nach dem Telefonbuch, führt eine Liste aller Anrufe und teilt sie mit den anderen Arbeitsplätzen im Büro.</translation>
    </message>
    <message>
        <source>Settings:</source>
        <translation>Einstellungen:</translation>
    </message>
    <message>
        <source>Calls file:</source>
        <translation>Anrufdatei:</translation>
    </message>
    <message>
        <source>Phone book:</source>
        <translation>Telefonbuch:</translation>
    </message>
    <message>
        <source>&amp;Ok</source>
        <translation>&amp;OK</translation>
    </message>
    <message>
        <source>Version: %1.%2 Build %3</source>
        <translation>Version: %1.%2 Build %3</translation>
    </message>
</context>
<context>
    <name>frmCallHistory</name>
    <message>
        <source>All calls</source>
        <translation>Alle Anrufe</translation>
    </message>
    <message>
        <source>Incoming</source>
        <translation>Eingehend</translation>
    </message>
    <message>
        <source>Outgoing</source>
        <translation>Ausgehend</translation>
    </message>
    <message>
        <source>Missed</source>
        <translation>Verpasst</translation>
    </message>
    <message>
        <source>All lines</source>
        <translation>Alle Leitungen</translation>
    </message>
    <message>
        <source>The calls file keeps no line. This filters by the own number of a call: the called number of an incoming call, the calling number of an outgoing one. It offers the numbers that occur in the file.</source>
        <translation>Die Anrufdatei hält keine Leitung fest. Gefiltert wird nach der eigenen Nummer eines Anrufs: der angerufenen Nummer eines eingehenden, der anrufenden Nummer eines ausgehenden Anrufs. Angeboten werden die Nummern, die in der Datei vorkommen.</translation>
    </message>
    <message>
        <source>Search a number or a name</source>
        <translation>Nummer oder Namen suchen</translation>
    </message>
    <message>
        <source>Call history</source>
        <translation>Anrufliste</translation>
    </message>
    <message>
        <source>&amp;From</source>
        <translation>&amp;Von</translation>
    </message>
    <message>
        <source>&amp;To</source>
        <translation>&amp;Bis</translation>
    </message>
    <message>
        <source>&amp;Line:</source>
        <translation>&amp;Leitung:</translation>
    </message>
    <message>
        <source>Calls in progress</source>
        <translation>Laufende Anrufe</translation>
    </message>
    <message>
        <source>Call &amp;back</source>
        <translation>&amp;Zurückrufen</translation>
    </message>
    <message>
        <source>&amp;Copy number</source>
        <translation>Nummer &amp;kopieren</translation>
    </message>
    <message>
        <source>No calls file is set.</source>
        <translation>Es ist keine Anrufdatei festgelegt.</translation>
    </message>
    <message>
        <source>No calls saved yet (%1 does not exist).</source>
        <translation>Noch keine Anrufe gespeichert (%1 existiert nicht).</translation>
    </message>
    <message>
        <source>The calls file cannot be read: %1</source>
        <translation>Die Anrufdatei kann nicht gelesen werden: %1</translation>
    </message>
    <message>
        <source>1 damaged line skipped.</source>
        <translation>1 beschädigte Zeile übersprungen.</translation>
    </message>
    <message>
        <source>%1 damaged lines skipped.</source>
        <translation>%1 beschädigte Zeilen übersprungen.</translation>
    </message>
    <message>
        <source>%1 of %2 calls</source>
        <translation>%1 von %2 Anrufen</translation>
    </message>
    <message>
        <source>%1 calls</source>
        <translation>%1 Anrufe</translation>
    </message>
    <message>
        <source> – reading…</source>
        <translation> – wird gelesen …</translation>
    </message>
</context>
<context>
    <name>frmCallStatistics</name>
    <message>
        <source>Last 7 days</source>
        <translation>Letzte 7 Tage</translation>
    </message>
    <message>
        <source>Last 30 days</source>
        <translation>Letzte 30 Tage</translation>
    </message>
    <message>
        <source>Last 90 days</source>
        <translation>Letzte 90 Tage</translation>
    </message>
    <message>
        <source>Last 365 days</source>
        <translation>Letzte 365 Tage</translation>
    </message>
    <message>
        <source>This month</source>
        <translation>Dieser Monat</translation>
    </message>
    <message>
        <source>This year</source>
        <translation>Dieses Jahr</translation>
    </message>
    <message>
        <source>Custom range</source>
        <translation>Eigener Zeitraum</translation>
    </message>
    <message>
        <source>Calls per &amp;day</source>
        <translation>Anrufe pro &amp;Tag</translation>
    </message>
    <message>
        <source>Busiest &amp;hours</source>
        <translation>&amp;Hauptverkehrszeiten</translation>
    </message>
    <message>
        <source>Top c&amp;allers</source>
        <translation>Häufigste A&amp;nrufer</translation>
    </message>
    <message>
        <source>&amp;Save chart as PNG…</source>
        <translation>Diagramm als PNG &amp;speichern …</translation>
    </message>
    <message>
        <source>Call statistics</source>
        <translation>Anrufstatistik</translation>
    </message>
    <message>
        <source>&amp;Period:</source>
        <translation>&amp;Zeitraum:</translation>
    </message>
    <message>
        <source>&amp;From:</source>
        <translation>&amp;Von:</translation>
    </message>
    <message>
        <source>&amp;To:</source>
        <translation>&amp;Bis:</translation>
    </message>
    <message>
        <source>&amp;Refresh</source>
        <translation>&amp;Aktualisieren</translation>
    </message>
    <message>
        <source>Answered</source>
        <translation>Angenommen</translation>
    </message>
    <message>
        <source>Missed</source>
        <translation>Verpasst</translation>
    </message>
    <message>
        <source>Outgoing</source>
        <translation>Ausgehend</translation>
    </message>
    <message>
        <source>Total</source>
        <translation>Gesamt</translation>
    </message>
    <message>
        <source>#</source>
        <translation>Nr.</translation>
    </message>
    <message>
        <source>Name</source>
        <translation>Name</translation>
    </message>
    <message>
        <source>Number</source>
        <translation>Nummer</translation>
    </message>
    <message>
        <source>Incoming</source>
        <translation>Eingehend</translation>
    </message>
    <message>
        <source>Reading the calls file… %p%</source>
        <translation>Die Anrufdatei wird gelesen … %p %</translation>
    </message>
    <message>
        <source>&amp;Close</source>
        <translation>Schl&amp;ießen</translation>
    </message>
    <message>
        <source>Reading the calls file…</source>
        <translation>Die Anrufdatei wird gelesen …</translation>
    </message>
    <message>
        <source>The calls file %1 cannot be read: %2</source>
        <translation>Die Anrufdatei %1 kann nicht gelesen werden: %2</translation>
    </message>
    <message>
        <source>No calls file is set (General Settings): there are no saved calls to count.</source>
        <translation>Es ist keine Anrufdatei festgelegt (Allgemeine Einstellungen): Es gibt keine gespeicherten Anrufe zum Zählen.</translation>
    </message>
    <message>
        <source>%1 – %2: %3 calls, %4 answered, %5 missed, %6 outgoing.</source>
        <translation>%1 – %2: %3 Anrufe, %4 angenommen, %5 verpasst, %6 ausgehend.</translation>
    </message>
    <message>
        <source> 1 damaged line of the calls file skipped (see the log).</source>
        <translation> 1 beschädigte Zeile der Anrufdatei übersprungen (siehe Protokoll).</translation>
    </message>
    <message>
        <source> %1 damaged lines of the calls file skipped (see the log).</source>
        <translation> %1 beschädigte Zeilen der Anrufdatei übersprungen (siehe Protokoll).</translation>
    </message>
    <message>
        <source> Only the first %1 numbers are counted for the top callers.</source>
        <translation> Für die häufigsten Anrufer werden nur die ersten %1 Nummern gezählt.</translation>
    </message>
    <message>
        <source>Calls</source>
        <translation>Anrufe</translation>
    </message>
    <message>
        <source>Calls by hour of the day and day of the week</source>
        <translation>Anrufe nach Tageszeit und Wochentag</translation>
    </message>
    <message>
        <source>Hour the call started</source>
        <translation>Stunde des Anrufbeginns</translation>
    </message>
    <message>
        <source>Top %1 callers</source>
        <translation>Die %1 häufigsten Anrufer</translation>
    </message>
    <message>
        <source>Top callers</source>
        <translation>Häufigste Anrufer</translation>
    </message>
    <message>
        <source>%1 %2:00–%2:59: %3 calls</source>
        <translation>%1 %2:00–%2:59 Uhr: %3 Anrufe</translation>
    </message>
    <message>
        <source>Save chart as PNG</source>
        <translation>Diagramm als PNG speichern</translation>
    </message>
    <message>
        <source>PNG images (*.png)|*.png|All Files (*.*)|*.*</source>
        <translation>PNG-Bilder (*.png)|*.png|Alle Dateien (*.*)|*.*</translation>
    </message>
    <message>
        <source>Day</source>
        <translation>Tag</translation>
    </message>
    <message>
        <source>Week</source>
        <translation>Woche</translation>
    </message>
    <message>
        <source>Month</source>
        <translation>Monat</translation>
    </message>
    <message>
        <source>Year</source>
        <translation>Jahr</translation>
    </message>
    <message>
        <source>Calls per day</source>
        <translation>Anrufe pro Tag</translation>
    </message>
    <message>
        <source>Calls per week</source>
        <translation>Anrufe pro Woche</translation>
    </message>
    <message>
        <source>Calls per month</source>
        <translation>Anrufe pro Monat</translation>
    </message>
    <message>
        <source>Calls per year</source>
        <translation>Anrufe pro Jahr</translation>
    </message>
</context>
<context>
    <name>frmCallTable</name>
    <message>
        <source>1 missed call</source>
        <translation>1 verpasster Anruf</translation>
    </message>
    <message>
        <source>%1 missed calls</source>
        <translation>%1 verpasste Anrufe</translation>
    </message>
    <message>
        <source>List the missed calls</source>
        <translation>Die verpassten Anrufe auflisten</translation>
    </message>
    <message>
        <source>&amp;File</source>
        <translation>&amp;Datei</translation>
    </message>
    <message>
        <source>&amp;Print</source>
        <translation>&amp;Drucken</translation>
    </message>
    <message>
        <source>E&amp;xport</source>
        <translation>E&amp;xportieren</translation>
    </message>
    <message>
        <source>&amp;Exit</source>
        <translation>&amp;Beenden</translation>
    </message>
    <message>
        <source>&amp;Layout</source>
        <translation>&amp;Layout</translation>
    </message>
    <message>
        <source>&amp;Column order</source>
        <translation>&amp;Spaltenreihenfolge</translation>
    </message>
    <message>
        <source>&amp;Edit layout</source>
        <translation>Layout &amp;bearbeiten</translation>
    </message>
    <message>
        <source>&amp;Save layout</source>
        <translation>Layout s&amp;peichern</translation>
    </message>
    <message>
        <source>&amp;Actions</source>
        <translation>&amp;Aktionen</translation>
    </message>
    <message>
        <source>&amp;Call remote number</source>
        <translation>Gegenstelle &amp;anrufen</translation>
    </message>
    <message>
        <source>&amp;Answer call</source>
        <translation>Anruf an&amp;nehmen</translation>
    </message>
    <message>
        <source>&amp;Hang up</source>
        <translation>Auf&amp;legen</translation>
    </message>
    <message>
        <source>Edit remote name</source>
        <translation>Name der Gegenstelle bearbeiten</translation>
    </message>
    <message>
        <source>Edit local name</source>
        <translation>Name der Nebenstelle bearbeiten</translation>
    </message>
    <message>
        <source>&amp;View</source>
        <translation>A&amp;nsicht</translation>
    </message>
    <message>
        <source>Call &amp;history</source>
        <translation>Anruf&amp;liste</translation>
    </message>
    <message>
        <source>Call s&amp;tatistics</source>
        <translation>Anruf&amp;statistik</translation>
    </message>
    <message>
        <source>&amp;Options</source>
        <translation>&amp;Extras</translation>
    </message>
    <message>
        <source>&amp;Define Tapi Devices</source>
        <translation>&amp;TAPI-Geräte festlegen</translation>
    </message>
    <message>
        <source>General &amp;Settings</source>
        <translation>Allgemeine &amp;Einstellungen</translation>
    </message>
    <message>
        <source>Show &amp;trace window</source>
        <translation>&amp;Protokollfenster anzeigen</translation>
    </message>
    <message>
        <source>&amp;Help</source>
        <translation>&amp;Hilfe</translation>
    </message>
    <message>
        <source>&amp;About</source>
        <translation>Ü&amp;ber</translation>
    </message>
    <message>
        <source>Morvek &amp;Homepage</source>
        <translation>Morvek-&amp;Website</translation>
    </message>
    <message>
        <source>E-&amp;Mail for Morvek</source>
        <translation>E-&amp;Mail an Morvek</translation>
    </message>
    <message>
        <source>&amp;Show Help</source>
        <translation>&amp;Hilfe anzeigen</translation>
    </message>
    <message>
        <source>Toolbar</source>
        <translation>Werkzeugleiste</translation>
    </message>
    <message>
        <source>Close window and exit</source>
        <translation>Fenster schließen und beenden</translation>
    </message>
    <message>
        <source>Print table</source>
        <translation>Tabelle drucken</translation>
    </message>
    <message>
        <source>Export data</source>
        <translation>Daten exportieren</translation>
    </message>
    <message>
        <source>Edit remote party information</source>
        <translation>Angaben zur Gegenstelle bearbeiten</translation>
    </message>
    <message>
        <source>Ring remote number</source>
        <translation>Rückruf an die Gegenstelle</translation>
    </message>
    <message>
        <source>Follow the calls</source>
        <translation>Den Anrufen folgen</translation>
    </message>
    <message>
        <source>%s clients are connected</source>
        <translation>%s Clients sind verbunden</translation>
    </message>
    <message>
        <source>Connected to server</source>
        <translation>Mit dem Server verbunden</translation>
    </message>
    <message>
        <source>Error! Not connected to server %s</source>
        <translation>Fehler! Nicht mit dem Server %s verbunden</translation>
    </message>
    <message>
        <source>&amp;Show call table</source>
        <translation>Anruftabelle &amp;zeigen</translation>
    </message>
    <message>
        <source>&amp;Quit</source>
        <translation>&amp;Beenden</translation>
    </message>
    <message>
        <source>unknown</source>
        <translation>unbekannt</translation>
    </message>
    <message>
        <source>Last call: from %1</source>
        <translation>Letzter Anruf: von %1</translation>
    </message>
    <message>
        <source>Last call: to %1</source>
        <translation>Letzter Anruf: an %1</translation>
    </message>
    <message>
        <source>No line is watched: choose lines under Options &gt; Define Tapi Devices</source>
        <translation>Keine Leitung wird überwacht: Wählen Sie Leitungen unter „Extras &gt; TAPI-Geräte festlegen“</translation>
    </message>
    <message>
        <source>Waiting for calls on 1 line</source>
        <translation>Warte auf Anrufe auf 1 Leitung</translation>
    </message>
    <message>
        <source>Waiting for calls on %s lines</source>
        <translation>Warte auf Anrufe auf %s Leitungen</translation>
    </message>
    <message>
        <source>Watching 1 line</source>
        <translation>1 Leitung wird überwacht</translation>
    </message>
    <message>
        <source>Watching %s lines</source>
        <translation>%s Leitungen werden überwacht</translation>
    </message>
    <message>
        <source>registered</source>
        <translation>angemeldet</translation>
    </message>
    <message>
        <source>not registered</source>
        <translation>nicht angemeldet</translation>
    </message>
    <message>
        <source>registering</source>
        <translation>wird angemeldet</translation>
    </message>
    <message>
        <source>registration failed: </source>
        <translation>Anmeldung fehlgeschlagen: </translation>
    </message>
    <message>
        <source>Enter new caller information for number &apos;%s&apos;</source>
        <translation>Neue Angaben zum Anrufer für die Nummer „%s“ eingeben</translation>
    </message>
</context>
<context>
    <name>frmDevices</name>
    <message>
        <source>The name of the device, defined in the computers TAPI configuration</source>
        <translation>Der Name des Geräts, wie er in der TAPI-Konfiguration des Computers festgelegt ist</translation>
    </message>
    <message>
        <source>Does this line support &apos;CallerID&apos;. (Is a phone number submitted?)</source>
        <translation>Unterstützt diese Leitung die Rufnummernübermittlung? (Wird eine Rufnummer übertragen?)</translation>
    </message>
    <message>
        <source>Monitor this device for calls?</source>
        <translation>Dieses Gerät auf Anrufe überwachen?</translation>
    </message>
    <message>
        <source>Use this device for active outgoing calls?</source>
        <translation>Dieses Gerät für aktive ausgehende Anrufe verwenden?</translation>
    </message>
    <message>
        <source>Is the line&apos;s SIP account registered with its telephone system?</source>
        <translation>Ist das SIP-Konto der Leitung an seiner Telefonanlage angemeldet?</translation>
    </message>
    <message>
        <source>TAPI Devices</source>
        <translation>TAPI-Geräte</translation>
    </message>
    <message>
        <source>&amp;OK</source>
        <translation>&amp;OK</translation>
    </message>
    <message>
        <source>&amp;Cancel</source>
        <translation>&amp;Abbrechen</translation>
    </message>
    <message>
        <source>&amp;File</source>
        <translation>&amp;Datei</translation>
    </message>
    <message>
        <source>&amp;Print</source>
        <translation>&amp;Drucken</translation>
    </message>
    <message>
        <source>E&amp;xport</source>
        <translation>E&amp;xportieren</translation>
    </message>
    <message>
        <source>&amp;Exit</source>
        <translation>&amp;Schließen</translation>
    </message>
    <message>
        <source>&amp;Layout</source>
        <translation>&amp;Layout</translation>
    </message>
    <message>
        <source>&amp;Column Order</source>
        <translation>&amp;Spaltenreihenfolge</translation>
    </message>
    <message>
        <source>&amp;Edit Layout</source>
        <translation>Layout &amp;bearbeiten</translation>
    </message>
    <message>
        <source>&amp;Save Layout</source>
        <translation>Layout s&amp;peichern</translation>
    </message>
    <message>
        <source>No line is ticked under &quot;Outgoing&quot;: calls cannot be dialled.</source>
        <translation>Unter „Ausgehend“ ist keine Leitung angehakt: Es können keine Anrufe gewählt werden.</translation>
    </message>
    <message>
        <source>Calls are dialled on %1.</source>
        <translation>Anrufe werden über %1 gewählt.</translation>
    </message>
    <message>
        <source>Calls are dialled on %1 only: of the lines ticked under &quot;Outgoing&quot;, the first in the list dials.</source>
        <translation>Anrufe werden nur über %1 gewählt: Von den unter „Ausgehend“ angehakten Leitungen wählt die erste der Liste.</translation>
    </message>
</context>
<context>
    <name>frmGridCols</name>
    <message>
        <source>Column Order</source>
        <translation>Spaltenreihenfolge</translation>
    </message>
    <message>
        <source>Available</source>
        <translation>Verfügbar</translation>
    </message>
    <message>
        <source>Shown</source>
        <translation>Angezeigt</translation>
    </message>
</context>
<context>
    <name>frmGridLayoutN</name>
    <message>
        <source>Layout Settings</source>
        <translation>Layout-Einstellungen</translation>
    </message>
    <message>
        <source>Multiple Lines </source>
        <translation>Mehrere Zeilen </translation>
    </message>
    <message>
        <source>No</source>
        <translation>Nein</translation>
    </message>
    <message>
        <source>Variable</source>
        <translation>Variabel</translation>
    </message>
    <message>
        <source>Fixed</source>
        <translation>Fest</translation>
    </message>
    <message>
        <source>Alternating row colors</source>
        <translation>Abwechselnde Zeilenfarben</translation>
    </message>
    <message>
        <source>Allow colums sizing</source>
        <translation>Spaltenbreite änderbar</translation>
    </message>
    <message>
        <source>Allow row sizing</source>
        <translation>Zeilenhöhe änderbar</translation>
    </message>
    <message>
        <source>Allow column movement</source>
        <translation>Spalten verschiebbar</translation>
    </message>
    <message>
        <source>No dividers</source>
        <translation>Keine Trennlinien</translation>
    </message>
    <message>
        <source>Black line</source>
        <translation>Schwarze Linie</translation>
    </message>
    <message>
        <source>Dark gray line</source>
        <translation>Dunkelgraue Linie</translation>
    </message>
    <message>
        <source>Raised</source>
        <translation>Erhaben</translation>
    </message>
    <message>
        <source>Inset</source>
        <translation>Vertieft</translation>
    </message>
    <message>
        <source>Forecolor</source>
        <translation>Vordergrundfarbe</translation>
    </message>
    <message>
        <source>Light gray line</source>
        <translation>Hellgraue Linie</translation>
    </message>
    <message>
        <source>Row divider style</source>
        <translation>Art der Zeilentrennung</translation>
    </message>
    <message>
        <source>Dotted cell border</source>
        <translation>Gepunkteter Zellrahmen</translation>
    </message>
    <message>
        <source>Solid cell border</source>
        <translation>Durchgezogener Zellrahmen</translation>
    </message>
    <message>
        <source>Highlight cell</source>
        <translation>Zelle hervorheben</translation>
    </message>
    <message>
        <source>Highlight row</source>
        <translation>Zeile hervorheben</translation>
    </message>
    <message>
        <source>Highlight row, raise cell</source>
        <translation>Zeile hervorheben, Zelle erhaben</translation>
    </message>
    <message>
        <source>No marquee</source>
        <translation>Keine Markierung</translation>
    </message>
    <message>
        <source>Floating Editor</source>
        <translation>Schwebender Editor</translation>
    </message>
    <message>
        <source>Dotted row border</source>
        <translation>Gepunkteter Zeilenrahmen</translation>
    </message>
    <message>
        <source>Marquee style</source>
        <translation>Art der Markierung</translation>
    </message>
    <message>
        <source>Font</source>
        <translation>Schrift</translation>
    </message>
    <message>
        <source>[Colors]</source>
        <translation>[Farben]</translation>
    </message>
    <message>
        <source>Background</source>
        <translation>Hintergrund</translation>
    </message>
    <message>
        <source>Foreground</source>
        <translation>Vordergrund</translation>
    </message>
    <message>
        <source>Selection Background</source>
        <translation>Auswahl Hintergrund</translation>
    </message>
    <message>
        <source>Selection Foreground</source>
        <translation>Auswahl Vordergrund</translation>
    </message>
    <message>
        <source>Even Rows Backgr.</source>
        <translation>Gerade Zeilen Hintergr.</translation>
    </message>
    <message>
        <source>Even Rows Foregr.</source>
        <translation>Gerade Zeilen Vordergr.</translation>
    </message>
    <message>
        <source>Odd Rows Backgr.</source>
        <translation>Ungerade Zeilen Hintergr.</translation>
    </message>
    <message>
        <source>Odd Rows Foregr.</source>
        <translation>Ungerade Zeilen Vordergr.</translation>
    </message>
    <message>
        <source>Missed Calls Foregr.</source>
        <translation>Verpasste Anrufe Vordergr.</translation>
    </message>
    <message>
        <source>&amp;General</source>
        <translation>All&amp;gemein</translation>
    </message>
    <message>
        <source>Caption</source>
        <translation>Überschrift</translation>
    </message>
    <message>
        <source>Format</source>
        <translation>Format</translation>
    </message>
    <message>
        <source>Backcolor</source>
        <translation>Hintergrundfarbe</translation>
    </message>
    <message>
        <source>&amp;Columns</source>
        <translation>&amp;Spalten</translation>
    </message>
    <message>
        <source>[Tab key]</source>
        <translation>[Tabulatortaste]</translation>
    </message>
    <message>
        <source>Control Navigation</source>
        <translation>Zum nächsten Steuerelement</translation>
    </message>
    <message>
        <source>Column Navigation</source>
        <translation>Zur nächsten Spalte</translation>
    </message>
    <message>
        <source>Grid Navigation</source>
        <translation>Durch die ganze Tabelle</translation>
    </message>
    <message>
        <source>[Multiline selection]</source>
        <translation>[Mehrfachauswahl]</translation>
    </message>
    <message>
        <source>None</source>
        <translation>Keine</translation>
    </message>
    <message>
        <source>Mouse only</source>
        <translation>Nur mit der Maus</translation>
    </message>
    <message>
        <source>Keyboard and mouse</source>
        <translation>Mit Tastatur und Maus</translation>
    </message>
    <message>
        <source>&amp;Navigation</source>
        <translation>&amp;Navigation</translation>
    </message>
</context>
<context>
    <name>frmHelp</name>
    <message>
        <source>Morvek TAPI Monitor – Help</source>
        <translation>Morvek TAPI Monitor – Hilfe</translation>
    </message>
</context>
<context>
    <name>frmSettings</name>
    <message>
        <source>General Settings</source>
        <translation>Allgemeine Einstellungen</translation>
    </message>
    <message>
        <source>&amp;General</source>
        <translation>All&amp;gemein</translation>
    </message>
    <message>
        <source>&amp;Lines and server</source>
        <translation>&amp;Leitungen und Server</translation>
    </message>
    <message>
        <source>&amp;Desktop</source>
        <translation>&amp;Desktop</translation>
    </message>
    <message>
        <source>Network</source>
        <translation>Netzwerk</translation>
    </message>
    <message>
        <source>Record</source>
        <translation>Aufzeichnung</translation>
    </message>
    <message>
        <source>PBX</source>
        <translation>Telefonanlage</translation>
    </message>
    <message>
        <source>Behaviour</source>
        <translation>Verhalten</translation>
    </message>
    <message>
        <source>Number to Names</source>
        <translation>Rufnummer zu Namen</translation>
    </message>
    <message>
        <source>Telephone lines</source>
        <translation>Telefonleitungen</translation>
    </message>
    <message>
        <source>SIP accounts</source>
        <translation>SIP-Konten</translation>
    </message>
    <message>
        <source>Office server</source>
        <translation>Büroserver</translation>
    </message>
    <message>
        <source>On the desktop</source>
        <translation>Auf dem Desktop</translation>
    </message>
    <message>
        <source>Simulated lines (sim)</source>
        <translation>Simulierte Leitungen (sim)</translation>
    </message>
    <message>
        <source>SIP accounts through the softphone baresip (sip)</source>
        <translation>SIP-Konten über das Softphone baresip (sip)</translation>
    </message>
    <message>
        <source>Started by the monitor (own)</source>
        <translation>Vom Monitor gestartet (own)</translation>
    </message>
    <message>
        <source>A baresip that runs already (attach)</source>
        <translation>Ein bereits laufendes baresip (attach)</translation>
    </message>
    <message>
        <source>Export Files (*.CSV)|*.CSV|All Files (*.*)|*.*</source>
        <translation>Exportdateien (*.CSV)|*.CSV|Alle Dateien (*.*)|*.*</translation>
    </message>
    <message>
        <source>Define Export File</source>
        <translation>Exportdatei festlegen</translation>
    </message>
    <message>
        <source>Text Files (*.TXT)|*.TXT|All Files (*.*)|*.*</source>
        <translation>Textdateien (*.TXT)|*.TXT|Alle Dateien (*.*)|*.*</translation>
    </message>
    <message>
        <source>Define Phone Book File</source>
        <translation>Telefonbuchdatei festlegen</translation>
    </message>
    <message>
        <source>0 = never minimise</source>
        <translation>0 = nie minimieren</translation>
    </message>
    <message>
        <source>&amp;Use network mode</source>
        <translation>Netzwerkmodus ver&amp;wenden</translation>
    </message>
    <message>
        <source>This is  the &amp;server</source>
        <translation>Dieser Rechner ist der &amp;Server</translation>
    </message>
    <message>
        <source>Send TAPI &amp;information to server</source>
        <translation>TAPI-&amp;Informationen an den Server senden</translation>
    </message>
    <message>
        <source>P&amp;ort number</source>
        <translation>Port&amp;nummer</translation>
    </message>
    <message>
        <source>Server&amp;name / IP</source>
        <translation>Ser&amp;vername / IP</translation>
    </message>
    <message>
        <source>&amp;Save calls to file</source>
        <translation>Anrufe in Datei s&amp;peichern</translation>
    </message>
    <message>
        <source>How many historic records to read at &amp;start-up</source>
        <translation>Beim Start zu lesende &amp;frühere Einträge</translation>
    </message>
    <message>
        <source>0: the call table starts empty. Every record read makes the start slower.</source>
        <translation>0: Die Anruftabelle beginnt leer. Jeder gelesene Eintrag verlangsamt den Start.</translation>
    </message>
    <message>
        <source>How many records to hold in &amp;memory</source>
        <translation>Im Speicher gehaltene &amp;Einträge</translation>
    </message>
    <message>
        <source>past it the oldest rows leave the table. Every row held takes memory.</source>
        <translation>darüber hinaus verlassen die ältesten Zeilen die Tabelle. Jede gehaltene Zeile belegt Speicher.</translation>
    </message>
    <message>
        <source>&amp;Prefix for external calls</source>
        <translation>&amp;Ziffer für die Amtsholung</translation>
    </message>
    <message>
        <source>&amp;Max digits for internal number</source>
        <translation>Höchste Stellenzahl einer Nebens&amp;telle</translation>
    </message>
    <message>
        <source>&amp;Minimize to System-Tray</source>
        <translation>In den Info&amp;bereich minimieren</translation>
    </message>
    <message>
        <source>&amp;Auto-Startup</source>
        <translation>A&amp;utostart</translation>
    </message>
    <message>
        <source>P&amp;op-Up on new call information</source>
        <translation>Bei neuen Anrufdaten nach vorn &amp;holen</translation>
    </message>
    <message>
        <source>Minimize after seconds of &amp;inactivity</source>
        <translation>Nach Sekunden ohne Bedienung minimie&amp;ren</translation>
    </message>
    <message>
        <source>0: never minimise.</source>
        <translation>0: nie minimieren.</translation>
    </message>
    <message>
        <source>&amp;Store in file</source>
        <translation>In Datei spei&amp;chern</translation>
    </message>
    <message>
        <source>Line &amp;provider</source>
        <translation>Leitungsan&amp;bieter</translation>
    </message>
    <message>
        <source>&amp;Softphone</source>
        <translation>&amp;Softphone</translation>
    </message>
    <message>
        <source>Con&amp;trol address</source>
        <translation>Ste&amp;ueradresse</translation>
    </message>
    <message>
        <source>&amp;Allowed clients (addresses, networks)</source>
        <translation>&amp;Zugelassene Clients (Adressen, Netze)</translation>
    </message>
    <message>
        <source>loopback and this machine&apos;s networks</source>
        <translation>Loopback und die Netze dieses Rechners</translation>
    </message>
    <message>
        <source>Liste&amp;n address</source>
        <translation>&amp;Empfangsadresse</translation>
    </message>
    <message>
        <source>all addresses</source>
        <translation>alle Adressen</translation>
    </message>
    <message>
        <source>&amp;Most connections at once</source>
        <translation>Höchstzahl gleichzeitiger &amp;Verbindungen</translation>
    </message>
    <message>
        <source>Show a desktop &amp;notification for each incoming call</source>
        <translation>Für jeden eingehenden Anruf eine Desktop-Be&amp;nachrichtigung zeigen</translation>
    </message>
    <message>
        <source>&amp;Mark missed calls</source>
        <translation>Verpasste Anrufe &amp;markieren</translation>
    </message>
    <message>
        <source>Count up the d&amp;uration of connected calls</source>
        <translation>Dauer verbundener Anrufe hoch&amp;zählen</translation>
    </message>
    <message>
        <source>Offer the call &amp;history</source>
        <translation>Anrufl&amp;iste anbieten</translation>
    </message>
    <message>
        <source>Offer the call s&amp;tatistics</source>
        <translation>Anruf&amp;statistik anbieten</translation>
    </message>
    <message>
        <source>%1 to %2</source>
        <translation>%1 bis %2</translation>
    </message>
    <message>
        <source>Choose the file</source>
        <translation>Datei auswählen</translation>
    </message>
    <message>
        <source>Browse</source>
        <translation>Durchsuchen</translation>
    </message>
    <message>
        <source>&amp;OK</source>
        <translation>&amp;OK</translation>
    </message>
    <message>
        <source>&amp;Cancel</source>
        <translation>&amp;Abbrechen</translation>
    </message>
    <message>
        <source>Many records: the start reads them all and the call table holds them all, which takes time and memory.</source>
        <translation>Viele Einträge: Der Start liest sie alle, und die Anruftabelle hält sie alle; das kostet Zeit und Speicher.</translation>
    </message>
    <message>
        <source>the address&apos;s domain</source>
        <translation>die Domain der Adresse</translation>
    </message>
    <message>
        <source>the address&apos;s user</source>
        <translation>der Benutzer der Adresse</translation>
    </message>
    <message>
        <source>A&amp;dd account</source>
        <translation>Konto &amp;hinzufügen</translation>
    </message>
    <message>
        <source>Remo&amp;ve account</source>
        <translation>Konto ent&amp;fernen</translation>
    </message>
    <message>
        <source>Addr&amp;ess</source>
        <translation>Ad&amp;resse</translation>
    </message>
    <message>
        <source>&amp;Registrar</source>
        <translation>Regis&amp;trar</translation>
    </message>
    <message>
        <source>&amp;User for login</source>
        <translation>Anmelde&amp;name</translation>
    </message>
    <message>
        <source>Pass&amp;word</source>
        <translation>Pass&amp;wort</translation>
    </message>
    <message>
        <source>A new password is typed.</source>
        <translation>Ein neues Passwort ist eingegeben.</translation>
    </message>
    <message>
        <source>A password is kept; type to replace it.</source>
        <translation>Ein Passwort ist gespeichert; tippen Sie, um es zu ersetzen.</translation>
    </message>
    <message>
        <source>No password is kept.</source>
        <translation>Es ist kein Passwort gespeichert.</translation>
    </message>
</context>
<context>
    <name>frmTrace</name>
    <message>
        <source>&amp;Layout</source>
        <translation>&amp;Layout</translation>
    </message>
    <message>
        <source>CTI Logging</source>
        <translation>CTI-Protokoll</translation>
    </message>
    <message>
        <source>&amp;File</source>
        <translation>&amp;Datei</translation>
    </message>
    <message>
        <source>&amp;Print</source>
        <translation>&amp;Drucken</translation>
    </message>
    <message>
        <source>E&amp;xport</source>
        <translation>E&amp;xportieren</translation>
    </message>
    <message>
        <source>&amp;Exit</source>
        <translation>&amp;Schließen</translation>
    </message>
    <message>
        <source>&amp;Column Order</source>
        <translation>&amp;Spaltenreihenfolge</translation>
    </message>
    <message>
        <source>&amp;Edit Layout</source>
        <translation>Layout &amp;bearbeiten</translation>
    </message>
    <message>
        <source>&amp;Save Layout</source>
        <translation>Layout s&amp;peichern</translation>
    </message>
</context>
<context>
    <name>modWindow</name>
    <message>
        <source>&amp;Save</source>
        <translation>&amp;Speichern</translation>
    </message>
    <message>
        <source>&amp;Apply</source>
        <translation>Ü&amp;bernehmen</translation>
    </message>
    <message>
        <source>&amp;OK</source>
        <translation>&amp;OK</translation>
    </message>
    <message>
        <source>Close window, changes are stored</source>
        <translation>Fenster schließen, Änderungen werden gespeichert</translation>
    </message>
    <message>
        <source>&amp;Cancel</source>
        <translation>&amp;Abbrechen</translation>
    </message>
    <message>
        <source>Close window, changes are dismissed</source>
        <translation>Fenster schließen, Änderungen werden verworfen</translation>
    </message>
    <message>
        <source>Save data</source>
        <translation>Daten speichern</translation>
    </message>
</context>
</TS>
