<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE">
<context>
    <name>CallHistoryModel</name>
    <message>
        <source>Incoming</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Outgoing</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Missed</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Missed call</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Time</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Direction</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Number</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Name</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Duration</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Message</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>DesktopNotifications</name>
    <message>
        <source>Incoming call</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Incoming call from %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Call answered</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Call from %1 answered</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Missed call</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Missed call from %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Line: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Time: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Show calls</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Answer</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Reject</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Call back</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>GridPresentation</name>
    <message>
        <source>In/Out</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Start</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>End</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Local Number</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Local Name</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Remote Number</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Remote Name</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>PBX Message</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Duration</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>TAPI Device</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>CallerID?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Monitor Line</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Outgoing</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Registered</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Log</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>MessageBoxPresenter</name>
    <message>
        <source>Please select a row!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No TAPI devices found!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Error while activating line %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cannot connect to server %1 at port %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>There is no device defined for outgoing calls! Choose one in the call table&apos;s menu Options &gt; Define Tapi Devices: tick &quot;Outgoing&quot; for the line that dials.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>This number cannot be dialled: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>An error occurred, unable to initiate call!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The manual cannot be found. It is looked for as %1.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>These settings were refused, so nothing was stored; correct them, or Cancel to keep the settings as they are:

%1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>These settings were not changed:

%1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>An error occured:
Function:%1
Source: %2
Description: %3
Number: %4</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>clsGridHelper</name>
    <message>
        <source>Page \p</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Close</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Define Export File</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Internet Files (*.HTML)|*.HTML|Export Files (*.CSV)|*.CSV|All Files (*.*)|*.*</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Print preview – %1</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>frmAbout</name>
    <message>
        <source>Watches your telephone lines, names every caller from the phone book, keeps a list of all calls and shares them with the other workstations of the office.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Settings:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Calls file:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Phone book:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Ok</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Version: %1.%2 Build %3</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>frmCallHistory</name>
    <message>
        <source>All calls</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Incoming</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Outgoing</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Missed</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>All lines</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The calls file keeps no line. This filters by the own number of a call: the called number of an incoming call, the calling number of an outgoing one. It offers the numbers that occur in the file.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Search a number or a name</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Call history</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;From</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;To</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Line:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Calls in progress</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Call &amp;back</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Copy number</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No calls file is set.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No calls saved yet (%1 does not exist).</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The calls file cannot be read: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>1 damaged line skipped.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 damaged lines skipped.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 of %2 calls</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 calls</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source> – reading…</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>frmCallStatistics</name>
    <message>
        <source>Last 7 days</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Last 30 days</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Last 90 days</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Last 365 days</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>This month</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>This year</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Custom range</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Calls per &amp;day</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Busiest &amp;hours</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Top c&amp;allers</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Save chart as PNG…</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Call statistics</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Period:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;From:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;To:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Refresh</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Answered</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Missed</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Outgoing</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Total</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>#</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Name</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Number</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Incoming</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Reading the calls file… %p%</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Close</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Reading the calls file…</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The calls file %1 cannot be read: %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No calls file is set (General Settings): there are no saved calls to count.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 – %2: %3 calls, %4 answered, %5 missed, %6 outgoing.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source> 1 damaged line of the calls file skipped (see the log).</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source> %1 damaged lines of the calls file skipped (see the log).</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source> Only the first %1 numbers are counted for the top callers.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Calls</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Calls by hour of the day and day of the week</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Hour the call started</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Top %1 callers</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Top callers</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 %2:00–%2:59: %3 calls</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Save chart as PNG</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>PNG images (*.png)|*.png|All Files (*.*)|*.*</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>frmCallTable</name>
    <message>
        <source>1 missed call</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 missed calls</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>List the missed calls</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;File</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Print</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>E&amp;xport</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Exit</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Layout</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Column order</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Edit layout</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Save layout</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Actions</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Call remote number</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Answer call</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Hang up</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Edit remote name</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Edit local name</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;View</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Call &amp;history</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Call s&amp;tatistics</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Options</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Define Tapi Devices</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>General &amp;Settings</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Show &amp;trace window</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Help</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;About</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Morvek &amp;Homepage</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>E-&amp;Mail for Morvek</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Show Help</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Toolbar</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Close window and exit</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Print table</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Export data</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Edit remote party information</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Ring remote number</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Follow the calls</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%s clients are connected</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Connected to server</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Error! Not connected to server %s</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Show call table</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Quit</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>unknown</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Last call: from %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Last call: to %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No line is watched: choose lines under Options &gt; Define Tapi Devices</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Waiting for calls on 1 line</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Waiting for calls on %s lines</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Watching 1 line</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Watching %s lines</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>registered</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>not registered</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>registering</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>registration failed: </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Enter new caller information for number &apos;%s&apos;</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>frmDevices</name>
    <message>
        <source>The name of the device, defined in the computers TAPI configuration</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Does this line support &apos;CallerID&apos;. (Is a phone number submitted?)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Monitor this device for calls?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Use this device for active outgoing calls?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Is the line&apos;s SIP account registered with its telephone system?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>TAPI Devices</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;OK</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Cancel</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;File</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Print</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>E&amp;xport</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Exit</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Layout</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Column Order</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Edit Layout</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Save Layout</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No line is ticked under &quot;Outgoing&quot;: calls cannot be dialled.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Calls are dialled on %1.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Calls are dialled on %1 only: of the lines ticked under &quot;Outgoing&quot;, the first in the list dials.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>frmGridCols</name>
    <message>
        <source>Column Order</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Available</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Shown</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>frmGridLayoutN</name>
    <message>
        <source>Layout Settings</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Multiple Lines </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Variable</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Fixed</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Alternating row colors</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Allow colums sizing</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Allow row sizing</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Allow column movement</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No dividers</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Black line</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Dark gray line</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Raised</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Inset</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Forecolor</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Light gray line</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Row divider style</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Dotted cell border</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Solid cell border</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Highlight cell</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Highlight row</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Highlight row, raise cell</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No marquee</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Floating Editor</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Dotted row border</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Marquee style</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Font</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>[Colors]</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Background</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Foreground</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Selection Background</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Selection Foreground</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Even Rows Backgr.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Even Rows Foregr.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Odd Rows Backgr.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Odd Rows Foregr.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Missed Calls Foregr.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;General</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Caption</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Format</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Backcolor</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Columns</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>[Tab key]</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Control Navigation</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Column Navigation</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Grid Navigation</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>[Multiline selection]</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>None</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Mouse only</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Keyboard and mouse</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Navigation</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>frmHelp</name>
    <message>
        <source>Morvek TAPI Monitor – Help</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>frmSettings</name>
    <message>
        <source>General Settings</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;General</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Lines and server</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Desktop</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Network</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Record</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>PBX</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Behaviour</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Number to Names</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Telephone lines</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>SIP accounts</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Office server</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>On the desktop</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Simulated lines (sim)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>SIP accounts through the softphone baresip (sip)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Started by the monitor (own)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>A baresip that runs already (attach)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Export Files (*.CSV)|*.CSV|All Files (*.*)|*.*</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Define Export File</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Text Files (*.TXT)|*.TXT|All Files (*.*)|*.*</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Define Phone Book File</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>0 = never minimise</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Use network mode</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>This is  the &amp;server</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Send TAPI &amp;information to server</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>P&amp;ort number</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Server&amp;name / IP</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Save calls to file</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>How many historic records to read at &amp;start-up</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>0: the call table starts empty. Every record read makes the start slower.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>How many records to hold in &amp;memory</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>past it the oldest rows leave the table. Every row held takes memory.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Prefix for external calls</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Max digits for internal number</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Minimize to System-Tray</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Auto-Startup</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>P&amp;op-Up on new call information</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Minimize after seconds of &amp;inactivity</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>0: never minimise.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Store in file</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Line &amp;provider</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Softphone</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Con&amp;trol address</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Allowed clients (addresses, networks)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>loopback and this machine&apos;s networks</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Liste&amp;n address</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>all addresses</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Most connections at once</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Show a desktop &amp;notification for each incoming call</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Mark missed calls</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Count up the d&amp;uration of connected calls</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Offer the call &amp;history</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Offer the call s&amp;tatistics</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 to %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Choose the file</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Browse</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;OK</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Cancel</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Many records: the start reads them all and the call table holds them all, which takes time and memory.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the address&apos;s domain</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the address&apos;s user</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>A&amp;dd account</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Remo&amp;ve account</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Addr&amp;ess</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Registrar</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;User for login</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Pass&amp;word</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>A new password is typed.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>A password is kept; type to replace it.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No password is kept.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>frmTrace</name>
    <message>
        <source>&amp;Layout</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>CTI Logging</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;File</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Print</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>E&amp;xport</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Exit</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Column Order</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Edit Layout</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Save Layout</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>modWindow</name>
    <message>
        <source>&amp;Save</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Apply</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;OK</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Close window, changes are stored</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Cancel</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Close window, changes are dismissed</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Save data</source>
        <translation type="unfinished"></translation>
    </message>
</context>
</TS>
