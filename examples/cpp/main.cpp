// Uses the monitor's public library in a program of its own: a call record as the monitor keeps
// it, its text form, a string builder, and the keyboard's key-string language (on a recording
// injector, so that it types nowhere).
#include <MorvekTapiMonitor/clsCallInfo.h>
#include <MorvekTapiMonitor/clsKeyboard.h>
#include <MorvekTapiMonitor/clsStringConcat.h>

#include <QCoreApplication>
#include <QTextStream>

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);

    clsCallInfo call;
    call.SetLineState(ls_Offering);
    call.SetCallingID(QStringLiteral("0301234567"));
    call.SetCallingName(QStringLiteral("Anna Berg"));
    call.SetLineState(ls_Connected);
    call.SetLineState(ls_Disconnected);
    out << "call: " << call.LastMsg() << " from " << call.CallingName() << " (" << call.CallingID() << ")\n";
    out << "text form: " << call.Serialize(true).left(60) << "...\n";

    clsStringConcat builder;
    for (const char* part : {"Morvek", " ", "TAPI", " ", "Monitor"})
        builder.Concat(QByteArray(part));
    out << "concatenated: " << builder.Value() << " (" << builder.Length() << " bytes)\n";

    KeyInjectors::Recording keys;
    clsKeyboard keyboard(&keys);
    keyboard.SendKeys(QStringLiteral("+(ab)c{ENTER}"));
    out << "keys: " << keys.events.join(QStringLiteral(", ")) << '\n';
    return 0;
}
