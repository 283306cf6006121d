<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US">
<context>
    <name>Contacts</name>
    <message numerus="yes">
        <source>%n contact(s) imported: %1, %2.</source>
        <translation>
            <numerusform>%n contact imported: %1, %2.</numerusform>
            <numerusform>%n contacts imported: %1, %2.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n number(s) added</source>
        <translation>
            <numerusform>%n number added</numerusform>
            <numerusform>%n numbers added</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n renamed</source>
        <translation>
            <numerusform>%n renamed</numerusform>
            <numerusform>%n renamed</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n number(s) were in the phone book with the same name already.</source>
        <translation>
            <numerusform>%n number was in the phone book with the same name already.</numerusform>
            <numerusform>%n numbers were in the phone book with the same name already.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n number(s) kept the phone book&apos;s name at a conflict.</source>
        <translation>
            <numerusform>%n number kept the phone book&apos;s name at a conflict.</numerusform>
            <numerusform>%n numbers kept the phone book&apos;s name at a conflict.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n contact(s) skipped at a conflict.</source>
        <translation>
            <numerusform>%n contact skipped at a conflict.</numerusform>
            <numerusform>%n contacts skipped at a conflict.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n contact(s) skipped: no telephone number.</source>
        <translation>
            <numerusform>%n contact skipped: no telephone number.</numerusform>
            <numerusform>%n contacts skipped: no telephone number.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n contact(s) skipped: no name.</source>
        <translation>
            <numerusform>%n contact skipped: no name.</numerusform>
            <numerusform>%n contacts skipped: no name.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n number(s) not stored: the phone book holds as many entries as it takes.</source>
        <translation>
            <numerusform>%n number not stored: the phone book holds as many entries as it takes.</numerusform>
            <numerusform>%n numbers not stored: the phone book holds as many entries as it takes.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n part(s) of the file could not be read and were skipped.</source>
        <translation>
            <numerusform>%n part of the file could not be read and was skipped.</numerusform>
            <numerusform>%n parts of the file could not be read and were skipped.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>… and %n more.</source>
        <translation>
            <numerusform>… and %n more.</numerusform>
            <numerusform>… and %n more.</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>frmCallActions</name>
    <message numerus="yes">
        <source>%n rule(s) of the rules file could not be read and are left out; saving drops them.</source>
        <translation>
            <numerusform>%n rule of the rules file could not be read and is left out; saving drops it.</numerusform>
            <numerusform>%n rules of the rules file could not be read and are left out; saving drops them.</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>frmCallTable</name>
    <message numerus="yes">
        <source>%1, %n events queued</source>
        <translation>
            <numerusform>%1, %n event queued</numerusform>
            <numerusform>%1, %n events queued</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>frmImportContacts</name>
    <message numerus="yes">
        <source>%n contact(s) with %1 to import.</source>
        <translation>
            <numerusform>%n contact with %1 to import.</numerusform>
            <numerusform>%n contacts with %1 to import.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n number(s)</source>
        <translation>
            <numerusform>%n number</numerusform>
            <numerusform>%n numbers</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n without a name or a number will be skipped.</source>
        <translation>
            <numerusform>%n without a name or a number will be skipped.</numerusform>
            <numerusform>%n without a name or a number will be skipped.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>… and %n more.</source>
        <translation>
            <numerusform>… and %n more.</numerusform>
            <numerusform>… and %n more.</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>modContacts</name>
    <message numerus="yes">
        <source>%n contact(s) with %1 exported to %2.</source>
        <translation>
            <numerusform>%n contact with %1 exported to %2.</numerusform>
            <numerusform>%n contacts with %1 exported to %2.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n number(s)</source>
        <translation>
            <numerusform>%n number</numerusform>
            <numerusform>%n numbers</numerusform>
        </translation>
    </message>
</context>
</TS>
