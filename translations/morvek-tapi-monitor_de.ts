<?xml version='1.0' encoding='utf-8'?>
<TS version="2.1" language="de_DE">
<context>
    <name>BlockList</name>
    <message>
        <source>there is no number</source>
        <translation>es ist keine Nummer angegeben</translation>
    </message>
    <message>
        <source>the entry is %1 characters long</source>
        <translation>der Eintrag ist %1 Zeichen lang</translation>
    </message>
    <message>
        <source>a prefix needs at least one digit before the *</source>
        <translation>ein Präfix braucht mindestens eine Ziffer vor dem *</translation>
    </message>
    <message>
        <source>"%1" stands for no number: write "anonymous"</source>
        <translation>„%1“ steht für keine Nummer: Schreiben Sie „anonymous“</translation>
    </message>
</context>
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
    <message>
        <source>Blocked</source>
        <translation>Gesperrt</translation>
    </message>
</context>
<context>
    <name>Contacts</name>
    <message>
        <source>there is no such file</source>
        <translation>diese Datei gibt es nicht</translation>
    </message>
    <message>
        <source>this is no regular file</source>
        <translation>dies ist keine gewöhnliche Datei</translation>
    </message>
    <message>
        <source>the file has %1 MB; contacts files of more than %2 MB are not read</source>
        <translation>die Datei hat %1 MB; Kontaktdateien mit mehr als %2 MB werden nicht gelesen</translation>
    </message>
    <message>
        <source>contacts files of more than %1 MB are not read</source>
        <translation>Kontaktdateien mit mehr als %1 MB werden nicht gelesen</translation>
    </message>
    <message>
        <source>No name was imported.</source>
        <translation>Es wurde kein Name importiert.</translation>
    </message>
    <message numerus="yes">
        <source>%n contact(s) imported: %1, %2.</source>
        <translation>
            <numerusform>%n Kontakt importiert: %1, %2.</numerusform>
            <numerusform>%n Kontakte importiert: %1, %2.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n number(s) added</source>
        <translation>
            <numerusform>%n Nummer hinzugefügt</numerusform>
            <numerusform>%n Nummern hinzugefügt</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n renamed</source>
        <translation>
            <numerusform>%n umbenannt</numerusform>
            <numerusform>%n umbenannt</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n number(s) were in the phone book with the same name already.</source>
        <translation>
            <numerusform>%n Nummer stand bereits mit demselben Namen im Telefonbuch.</numerusform>
            <numerusform>%n Nummern standen bereits mit demselben Namen im Telefonbuch.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n number(s) kept the phone book's name at a conflict.</source>
        <translation>
            <numerusform>%n Nummer behielt bei einem Konflikt den Namen aus dem Telefonbuch.</numerusform>
            <numerusform>%n Nummern behielten bei einem Konflikt den Namen aus dem Telefonbuch.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n contact(s) skipped at a conflict.</source>
        <translation>
            <numerusform>%n Kontakt bei einem Konflikt übersprungen.</numerusform>
            <numerusform>%n Kontakte bei einem Konflikt übersprungen.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n contact(s) skipped: no telephone number.</source>
        <translation>
            <numerusform>%n Kontakt übersprungen: keine Telefonnummer.</numerusform>
            <numerusform>%n Kontakte übersprungen: keine Telefonnummer.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n contact(s) skipped: no name.</source>
        <translation>
            <numerusform>%n Kontakt übersprungen: kein Name.</numerusform>
            <numerusform>%n Kontakte übersprungen: kein Name.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n number(s) not stored: the phone book holds as many entries as it takes.</source>
        <translation>
            <numerusform>%n Nummer nicht gespeichert: Das Telefonbuch fasst keine weiteren Einträge.</numerusform>
            <numerusform>%n Nummern nicht gespeichert: Das Telefonbuch fasst keine weiteren Einträge.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n part(s) of the file could not be read and were skipped.</source>
        <translation>
            <numerusform>%n Teil der Datei konnte nicht gelesen werden und wurde übersprungen.</numerusform>
            <numerusform>%n Teile der Datei konnten nicht gelesen werden und wurden übersprungen.</numerusform>
        </translation>
    </message>
    <message>
        <source>The phone book could not be saved; the names are kept until a later save succeeds.</source>
        <translation>Das Telefonbuch konnte nicht gespeichert werden; die Namen bleiben erhalten, bis ein späteres Speichern gelingt.</translation>
    </message>
    <message>
        <source>line %1: %2</source>
        <translation>Zeile %1: %2</translation>
    </message>
    <message numerus="yes">
        <source>… and %n more.</source>
        <translation>
            <numerusform>… und %n weitere Meldung.</numerusform>
            <numerusform>… und %n weitere Meldungen.</numerusform>
        </translation>
    </message>
    <message>
        <source>the format is told by the name's ending: .vcf, .vcard or .csv</source>
        <translation>das Format ergibt sich aus der Endung des Namens: .vcf, .vcard oder .csv</translation>
    </message>
    <message>
        <source>a quoted field is not closed; the row is skipped</source>
        <translation>ein Feld in Anführungszeichen ist nicht geschlossen; die Zeile wird übersprungen</translation>
    </message>
    <message>
        <source>the row has %1 fields, the header %2; it is skipped</source>
        <translation>die Zeile hat %1 Felder, die Kopfzeile %2; sie wird übersprungen</translation>
    </message>
    <message>
        <source>line %1 is longer than a card's line may be</source>
        <translation>Zeile %1 ist länger, als eine Zeile einer Karte sein darf</translation>
    </message>
    <message>
        <source>line %1 is no property (it has no ":")</source>
        <translation>Zeile %1 ist keine Eigenschaft (sie hat kein „:“)</translation>
    </message>
    <message>
        <source>text outside a card</source>
        <translation>Text außerhalb einer Karte</translation>
    </message>
    <message>
        <source>the card has no END:VCARD before the next card</source>
        <translation>der Karte fehlt END:VCARD vor der nächsten Karte</translation>
    </message>
    <message>
        <source>END:VCARD without BEGIN:VCARD</source>
        <translation>END:VCARD ohne BEGIN:VCARD</translation>
    </message>
    <message>
        <source>the card has no END:VCARD (the file ends)</source>
        <translation>der Karte fehlt END:VCARD (die Datei endet)</translation>
    </message>
    <message>
        <source>the card is skipped: %1</source>
        <translation>die Karte wird übersprungen: %1</translation>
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
        <source>There is no device defined for outgoing calls! Choose one in the call table's menu Options &gt; Define Tapi Devices: tick "Outgoing" for the line that dials.</source>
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
    <name>frmBlockList</name>
    <message>
        <source>&amp;Add</source>
        <translation>&amp;Hinzufügen</translation>
    </message>
    <message>
        <source>&amp;Remove</source>
        <translation>&amp;Entfernen</translation>
    </message>
    <message>
        <source>Block list</source>
        <translation>Sperrliste</translation>
    </message>
    <message>
        <source>Calls from these numbers are rejected where the line can do it, and otherwise ring without a pop-up or a notification. An entry is one of:
•  a number, with or without spaces and dashes: 030 1234567
•  a prefix ending in *: 0900* takes every number that begins so
•  anonymous: callers who withhold their number
A number beginning with 00 and the same with + are one; the national and the international form of a number are two entries.</source>
        <translation>Anrufe von diesen Nummern werden abgewiesen, wo die Leitung es kann, und klingeln sonst, ohne dass das Fenster nach vorn kommt oder eine Benachrichtigung erscheint. Ein Eintrag ist eines davon:
•  eine Nummer, mit oder ohne Leerzeichen und Bindestriche: 030 1234567
•  ein Präfix mit * am Ende: 0900* erfasst jede Nummer, die so beginnt
•  anonymous: Anrufer, die ihre Nummer unterdrücken
Eine Nummer mit 00 am Anfang und dieselbe mit + sind eins; die nationale und die internationale Form einer Nummer sind zwei Einträge.</translation>
    </message>
    <message>
        <source>0900*, 030 1234567 or anonymous</source>
        <translation>0900*, 030 1234567 oder anonymous</translation>
    </message>
    <message>
        <source>Callers who withhold their number</source>
        <translation>Anrufer, die ihre Nummer unterdrücken</translation>
    </message>
    <message>
        <source>Every number that begins with %1</source>
        <translation>Jede Nummer, die mit %1 beginnt</translation>
    </message>
    <message>
        <source>Not added: %1</source>
        <translation>Nicht hinzugefügt: %1</translation>
    </message>
    <message>
        <source>&amp;Block callers without a number</source>
        <translation>Anrufer ohne Nummer sp&amp;erren</translation>
    </message>
    <message>
        <source>&amp;Block this number</source>
        <translation>Nummer sp&amp;erren</translation>
    </message>
    <message>
        <source>Blocked by “%1”</source>
        <translation>Gesperrt durch „%1“</translation>
    </message>
    <message>
        <source>Un&amp;block callers without a number</source>
        <translation>Anrufer ohne Nummer entsp&amp;erren</translation>
    </message>
    <message>
        <source>Un&amp;block this number</source>
        <translation>Nummer entsp&amp;erren</translation>
    </message>
</context>
<context>
    <name>frmCallActions</name>
    <message>
        <source>Call Actions</source>
        <translation>Anrufaktionen</translation>
    </message>
    <message>
        <source>&amp;Add rule</source>
        <translation>Regel &amp;hinzufügen</translation>
    </message>
    <message>
        <source>&amp;Remove rule</source>
        <translation>Regel &amp;entfernen</translation>
    </message>
    <message>
        <source>the call is offered (it rings, or is dialled)</source>
        <translation>der Anruf wird angeboten (er klingelt oder wird gewählt)</translation>
    </message>
    <message>
        <source>the call is connected</source>
        <translation>der Anruf ist verbunden</translation>
    </message>
    <message>
        <source>the call ends</source>
        <translation>der Anruf endet</translation>
    </message>
    <message>
        <source>an incoming call is missed</source>
        <translation>ein eingehender Anruf wird verpasst</translation>
    </message>
    <message>
        <source>incoming and outgoing</source>
        <translation>eingehende und ausgehende</translation>
    </message>
    <message>
        <source>incoming</source>
        <translation>eingehende</translation>
    </message>
    <message>
        <source>outgoing</source>
        <translation>ausgehende</translation>
    </message>
    <message>
        <source>every line</source>
        <translation>jede Leitung</translation>
    </message>
    <message>
        <source>Run a program</source>
        <translation>Ein Programm ausführen</translation>
    </message>
    <message>
        <source>Open an address</source>
        <translation>Eine Adresse öffnen</translation>
    </message>
    <message>
        <source>/usr/local/bin/call-started</source>
        <translation>/usr/local/bin/call-started</translation>
    </message>
    <message>
        <source>Choose the program</source>
        <translation>Programm auswählen</translation>
    </message>
    <message>
        <source>Browse</source>
        <translation>Durchsuchen</translation>
    </message>
    <message>
        <source>{number}
{name}</source>
        <translation>{number}
{name}</translation>
    </message>
    <message>
        <source>Placeholders: %1.
The program is started directly, without a shell: each line of the arguments is one argument, whatever the values put into it. In an address every value is percent-encoded.</source>
        <translation>Platzhalter: %1.
Das Programm wird direkt gestartet, ohne Shell: Jede Zeile der Argumente ist ein Argument, welche Werte auch immer darin eingesetzt werden. In einer Adresse wird jeder Wert prozentkodiert.</translation>
    </message>
    <message>
        <source>&amp;When</source>
        <translation>&amp;Wann</translation>
    </message>
    <message>
        <source>For &amp;calls</source>
        <translation>Für A&amp;nrufe</translation>
    </message>
    <message>
        <source>On &amp;line</source>
        <translation>Auf &amp;Leitung</translation>
    </message>
    <message>
        <source>&amp;Action</source>
        <translation>A&amp;ktion</translation>
    </message>
    <message>
        <source>&amp;Program</source>
        <translation>&amp;Programm</translation>
    </message>
    <message>
        <source>Ar&amp;guments
(one a line)</source>
        <translation>Ar&amp;gumente
(eines je Zeile)</translation>
    </message>
    <message>
        <source>A&amp;ddress</source>
        <translation>A&amp;dresse</translation>
    </message>
    <message>
        <source>it is no regular file</source>
        <translation>sie ist keine gewöhnliche Datei</translation>
    </message>
    <message>
        <source>it is larger than %1 bytes</source>
        <translation>sie ist größer als %1 Bytes</translation>
    </message>
    <message>
        <source>The rules file %1 does not read (%2). Saving replaces it.</source>
        <translation>Die Regeldatei %1 lässt sich nicht lesen (%2). Speichern ersetzt sie.</translation>
    </message>
    <message numerus="yes">
        <source>%n rule(s) of the rules file could not be read and are left out; saving drops them.</source>
        <translation>
            <numerusform>%n Regel der Regeldatei konnte nicht gelesen werden und fehlt hier; beim Speichern entfällt sie.</numerusform>
            <numerusform>%n Regeln der Regeldatei konnten nicht gelesen werden und fehlen hier; beim Speichern entfallen sie.</numerusform>
        </translation>
    </message>
    <message>
        <source>Rules file: %1</source>
        <translation>Regeldatei: %1</translation>
    </message>
    <message>
        <source>Offered</source>
        <translation>Angeboten</translation>
    </message>
    <message>
        <source>Connected</source>
        <translation>Verbunden</translation>
    </message>
    <message>
        <source>Ended</source>
        <translation>Beendet</translation>
    </message>
    <message>
        <source>Missed</source>
        <translation>Verpasst</translation>
    </message>
    <message>
        <source>%1, incoming</source>
        <translation>%1, eingehend</translation>
    </message>
    <message>
        <source>%1, outgoing</source>
        <translation>%1, ausgehend</translation>
    </message>
    <message>
        <source>%1, line %2</source>
        <translation>%1, Leitung %2</translation>
    </message>
    <message>
        <source>run %1</source>
        <translation>%1 ausführen</translation>
    </message>
    <message>
        <source>(no program)</source>
        <translation>(kein Programm)</translation>
    </message>
    <message>
        <source>open %1</source>
        <translation>%1 öffnen</translation>
    </message>
    <message>
        <source>(no address)</source>
        <translation>(keine Adresse)</translation>
    </message>
    <message>
        <source>%1: %2</source>
        <translation>%1: %2</translation>
    </message>
    <message>
        <source>All Files (*)|*</source>
        <translation>Alle Dateien (*)|*</translation>
    </message>
    <message>
        <source>Choose the Program</source>
        <translation>Programm auswählen</translation>
    </message>
    <message>
        <source>Rule %1 names no program.</source>
        <translation>Regel %1 nennt kein Programm.</translation>
    </message>
    <message>
        <source>Rule %1 names no address.</source>
        <translation>Regel %1 nennt keine Adresse.</translation>
    </message>
    <message>
        <source>The rules could not be written: %1</source>
        <translation>Die Regeln konnten nicht geschrieben werden: %1</translation>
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
    <message>
        <source>&amp;Block this number</source>
        <translation>Nummer sp&amp;erren</translation>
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
        <source>Enter new caller information for number '%s'</source>
        <translation>Neue Angaben zum Anrufer für die Nummer „%s“ eingeben</translation>
    </message>
    <message>
        <source>&amp;Import Contacts…</source>
        <translation>Kontakte &amp;importieren …</translation>
    </message>
    <message>
        <source>Export C&amp;ontacts…</source>
        <translation>Kontakte exp&amp;ortieren …</translation>
    </message>
    <message>
        <source>&amp;Block this number</source>
        <translation>Nummer sp&amp;erren</translation>
    </message>
    <message>
        <source>MQTT: connected</source>
        <translation>MQTT: verbunden</translation>
    </message>
    <message>
        <source>MQTT: connecting</source>
        <translation>MQTT: wird verbunden</translation>
    </message>
    <message>
        <source>MQTT: refused</source>
        <translation>MQTT: abgewiesen</translation>
    </message>
    <message numerus="yes">
        <source>%1, %n events queued</source>
        <translation>
            <numerusform>%1, %n Ereignis wartet</numerusform>
            <numerusform>%1, %n Ereignisse warten</numerusform>
        </translation>
    </message>
    <message>
        <source>The site's message broker %1</source>
        <translation>Der Nachrichtenbroker des Standorts %1</translation>
    </message>
</context>
<context>
    <name>frmContactConflict</name>
    <message>
        <source>Contact Conflict</source>
        <translation>Kontaktkonflikt</translation>
    </message>
    <message>
        <source>&lt;p&gt;The number &lt;b&gt;%1&lt;/b&gt; is &lt;b&gt;%2&lt;/b&gt; in the phone book.&lt;/p&gt;&lt;p&gt;The file (line %3) names it &lt;b&gt;%4&lt;/b&gt;.&lt;/p&gt;</source>
        <translation>&lt;p&gt;Die Nummer &lt;b&gt;%1&lt;/b&gt; heißt im Telefonbuch &lt;b&gt;%2&lt;/b&gt;.&lt;/p&gt;&lt;p&gt;Die Datei (Zeile %3) nennt sie &lt;b&gt;%4&lt;/b&gt;.&lt;/p&gt;</translation>
    </message>
    <message>
        <source>&amp;Apply to all further conflicts</source>
        <translation>Auf alle weiteren Konflikte &amp;anwenden</translation>
    </message>
    <message>
        <source>&amp;Keep</source>
        <translation>&amp;Behalten</translation>
    </message>
    <message>
        <source>The phone book keeps its name for this number</source>
        <translation>Das Telefonbuch behält seinen Namen für diese Nummer</translation>
    </message>
    <message>
        <source>&amp;Replace</source>
        <translation>&amp;Ersetzen</translation>
    </message>
    <message>
        <source>The file's name replaces the phone book's</source>
        <translation>Der Name aus der Datei ersetzt den aus dem Telefonbuch</translation>
    </message>
    <message>
        <source>&amp;Skip Contact</source>
        <translation>Kontakt über&amp;springen</translation>
    </message>
    <message>
        <source>Nothing of this contact of the file is imported</source>
        <translation>Von diesem Kontakt der Datei wird nichts importiert</translation>
    </message>
</context>
<context>
    <name>frmDevices</name>
    <message>
        <source>The name of the device, defined in the computers TAPI configuration</source>
        <translation>Der Name des Geräts, wie er in der TAPI-Konfiguration des Computers festgelegt ist</translation>
    </message>
    <message>
        <source>Does this line support 'CallerID'. (Is a phone number submitted?)</source>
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
        <source>Is the line's SIP account registered with its telephone system?</source>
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
        <source>No line is ticked under "Outgoing": calls cannot be dialled.</source>
        <translation>Unter „Ausgehend“ ist keine Leitung angehakt: Es können keine Anrufe gewählt werden.</translation>
    </message>
    <message>
        <source>Calls are dialled on %1.</source>
        <translation>Anrufe werden über %1 gewählt.</translation>
    </message>
    <message>
        <source>Calls are dialled on %1 only: of the lines ticked under "Outgoing", the first in the list dials.</source>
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
    <name>frmImportContacts</name>
    <message>
        <source>Import Contacts</source>
        <translation>Kontakte importieren</translation>
    </message>
    <message>
        <source>File: %1</source>
        <translation>Datei: %1</translation>
    </message>
    <message>
        <source>Which columns make the &amp;name and which hold numbers:</source>
        <translation>Welche Spalten den &amp;Namen bilden und welche Nummern enthalten:</translation>
    </message>
    <message>
        <source>Column</source>
        <translation>Spalte</translation>
    </message>
    <message>
        <source>First value</source>
        <translation>Erster Wert</translation>
    </message>
    <message>
        <source>Use as</source>
        <translation>Verwenden als</translation>
    </message>
    <message>
        <source>Not imported</source>
        <translation>Nicht importiert</translation>
    </message>
    <message>
        <source>Name</source>
        <translation>Name</translation>
    </message>
    <message>
        <source>Name if none: company</source>
        <translation>Name, falls keiner: Firma</translation>
    </message>
    <message>
        <source>Number</source>
        <translation>Nummer</translation>
    </message>
    <message>
        <source>&amp;Contacts to import:</source>
        <translation>Zu importierende &amp;Kontakte:</translation>
    </message>
    <message>
        <source>Numbers</source>
        <translation>Nummern</translation>
    </message>
    <message>
        <source>Line</source>
        <translation>Zeile</translation>
    </message>
    <message>
        <source>&amp;Import</source>
        <translation>&amp;Importieren</translation>
    </message>
    <message numerus="yes">
        <source>%n contact(s) with %1 to import.</source>
        <translation>
            <numerusform>%n Kontakt mit %1 zu importieren.</numerusform>
            <numerusform>%n Kontakte mit %1 zu importieren.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n number(s)</source>
        <translation>
            <numerusform>%n Nummer</numerusform>
            <numerusform>%n Nummern</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n without a name or a number will be skipped.</source>
        <translation>
            <numerusform>%n ohne Namen oder Nummer wird übersprungen.</numerusform>
            <numerusform>%n ohne Namen oder Nummer werden übersprungen.</numerusform>
        </translation>
    </message>
    <message>
        <source>Line %1: %2</source>
        <translation>Zeile %1: %2</translation>
    </message>
    <message numerus="yes">
        <source>… and %n more.</source>
        <translation>
            <numerusform>… und %n weitere Meldung.</numerusform>
            <numerusform>… und %n weitere Meldungen.</numerusform>
        </translation>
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
        <source>loopback and this machine's networks</source>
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
        <source>the address's domain</source>
        <translation>die Domain der Adresse</translation>
    </message>
    <message>
        <source>the address's user</source>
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
    <message>
        <source>M&amp;QTT broker</source>
        <translation>M&amp;QTT-Broker</translation>
    </message>
    <message>
        <source>Call actions</source>
        <translation>Anrufaktionen</translation>
    </message>
    <message>
        <source>Block list</source>
        <translation>Sperrliste</translation>
    </message>
    <message>
        <source>The site's broker</source>
        <translation>Der Broker des Standorts</translation>
    </message>
    <message>
        <source>Topics and sites</source>
        <translation>Topics und Standorte</translation>
    </message>
    <message>
        <source>Certificates (*.crt *.pem)|*.crt;*.pem|All Files (*.*)|*.*</source>
        <translation>Zertifikate (*.crt *.pem)|*.crt;*.pem|Alle Dateien (*.*)|*.*</translation>
    </message>
    <message>
        <source>Certificate Authority of the Broker</source>
        <translation>Zertifizierungsstelle des Brokers</translation>
    </message>
    <message>
        <source>All Files (*.*)|*.*</source>
        <translation>Alle Dateien (*.*)|*.*</translation>
    </message>
    <message>
        <source>Password File of the Broker</source>
        <translation>Passwortdatei des Brokers</translation>
    </message>
    <message>
        <source>Run the call a&amp;ctions of the rules</source>
        <translation>Die Anrufaktionen der Regeln aus&amp;führen</translation>
    </message>
    <message>
        <source>End a program still running after &amp;seconds</source>
        <translation>Ein noch laufendes Programm beenden nach Se&amp;kunden</translation>
    </message>
    <message>
        <source>Time limit of a call action</source>
        <translation>Zeitgrenze einer Anrufaktion</translation>
    </message>
    <message>
        <source>a program still running then is ended.</source>
        <translation>ein dann noch laufendes Programm wird beendet.</translation>
    </message>
    <message>
        <source>Most programs running at &amp;once</source>
        <translation>Höchstzahl glei&amp;chzeitig laufender Programme</translation>
    </message>
    <message>
        <source>further ones wait for their turn.</source>
        <translation>weitere warten, bis sie an der Reihe sind.</translation>
    </message>
    <message>
        <source>Home countr&amp;y code</source>
        <translation>Eigene Landes&amp;kennzahl</translation>
    </message>
    <message>
        <source>none</source>
        <translation>keine</translation>
    </message>
    <message>
        <source>Keep calls from numbers on the &amp;block list quiet</source>
        <translation>Anrufe von Nummern der Sperrliste nicht m&amp;elden</translation>
    </message>
    <message>
        <source>&amp;Reject them on lines that can (a softphone, the simulated lines)</source>
        <translation>Auf Leitungen, die es können, ab&amp;weisen (ein Softphone, die simulierten Leitungen)</translation>
    </message>
    <message>
        <source>&amp;Publish the calls through the site's MQTT broker</source>
        <translation>Die Anrufe über den MQTT-Broker des Standorts &amp;veröffentlichen</translation>
    </message>
    <message>
        <source>&amp;Host</source>
        <translation>&amp;Host</translation>
    </message>
    <message>
        <source>name or address of the broker</source>
        <translation>Name oder Adresse des Brokers</translation>
    </message>
    <message>
        <source>P&amp;ort</source>
        <translation>Po&amp;rt</translation>
    </message>
    <message>
        <source>0 = 1883, or 8883 with TLS</source>
        <translation>0 = 1883, oder 8883 mit TLS</translation>
    </message>
    <message>
        <source>Encrypt with &amp;TLS</source>
        <translation>Mit &amp;TLS verschlüsseln</translation>
    </message>
    <message>
        <source>Certificate &amp;authority</source>
        <translation>&amp;Zertifizierungsstelle</translation>
    </message>
    <message>
        <source>the system's certificate authorities</source>
        <translation>die Zertifizierungsstellen des Systems</translation>
    </message>
    <message>
        <source>&amp;User</source>
        <translation>&amp;Benutzer</translation>
    </message>
    <message>
        <source>Pass&amp;word file</source>
        <translation>Pass&amp;wortdatei</translation>
    </message>
    <message>
        <source>a file that only you can read</source>
        <translation>eine Datei, die nur Sie lesen können</translation>
    </message>
    <message>
        <source>Client &amp;ID</source>
        <translation>Client-&amp;ID</translation>
    </message>
    <message>
        <source>morvek-&lt;site&gt;</source>
        <translation>morvek-&lt;Standort&gt;</translation>
    </message>
    <message>
        <source>Topic p&amp;refix</source>
        <translation>Topic-&amp;Präfix</translation>
    </message>
    <message>
        <source>This &amp;site</source>
        <translation>Dieser &amp;Standort</translation>
    </message>
    <message>
        <source>this machine's host name</source>
        <translation>der Hostname dieses Rechners</translation>
    </message>
    <message>
        <source>&amp;Follow the sites</source>
        <translation>Den Standorten &amp;folgen</translation>
    </message>
    <message>
        <source>site names, separated by commas</source>
        <translation>Standortnamen, durch Kommas getrennt</translation>
    </message>
    <message>
        <source>Events &amp;waiting for the broker, at most</source>
        <translation>Auf den Broker wartende &amp;Ereignisse, höchstens</translation>
    </message>
    <message>
        <source>Announce the sensors to Home &amp;Assistant</source>
        <translation>Die Sensoren bei Home Assistant a&amp;nmelden</translation>
    </message>
    <message>
        <source>Edit the &amp;rules…</source>
        <translation>Regeln bearbei&amp;ten …</translation>
    </message>
    <message>
        <source>&amp;Edit block list…</source>
        <translation>S&amp;perrliste bearbeiten …</translation>
    </message>
    <message>
        <source>The numbers, prefixes and withheld callers whose calls are kept quiet</source>
        <translation>Die Nummern, Präfixe und Anrufer ohne Nummer, deren Anrufe nicht gemeldet werden</translation>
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
    <name>modContacts</name>
    <message>
        <source>Import Contacts</source>
        <translation>Kontakte importieren</translation>
    </message>
    <message>
        <source>Contacts (*.vcf *.vcard *.csv)</source>
        <translation>Kontakte (*.vcf *.vcard *.csv)</translation>
    </message>
    <message>
        <source>vCard (*.vcf *.vcard)</source>
        <translation>vCard (*.vcf *.vcard)</translation>
    </message>
    <message>
        <source>CSV (*.csv)</source>
        <translation>CSV (*.csv)</translation>
    </message>
    <message>
        <source>All files (*)</source>
        <translation>Alle Dateien (*)</translation>
    </message>
    <message>
        <source>The contacts cannot be read.</source>
        <translation>Die Kontakte können nicht gelesen werden.</translation>
    </message>
    <message>
        <source>Export Contacts</source>
        <translation>Kontakte exportieren</translation>
    </message>
    <message>
        <source>vCard 4.0 (*.vcf)</source>
        <translation>vCard 4.0 (*.vcf)</translation>
    </message>
    <message>
        <source>CSV, UTF-8 (*.csv)</source>
        <translation>CSV, UTF-8 (*.csv)</translation>
    </message>
    <message numerus="yes">
        <source>%n contact(s) with %1 exported to %2.</source>
        <translation>
            <numerusform>%n Kontakt mit %1 nach %2 exportiert.</numerusform>
            <numerusform>%n Kontakte mit %1 nach %2 exportiert.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n number(s)</source>
        <translation>
            <numerusform>%n Nummer</numerusform>
            <numerusform>%n Nummern</numerusform>
        </translation>
    </message>
    <message>
        <source>The contacts cannot be exported.</source>
        <translation>Die Kontakte können nicht exportiert werden.</translation>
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