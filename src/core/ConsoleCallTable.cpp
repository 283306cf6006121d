/*
 * Turns what a call table would show into quiet log lines: one line per added record, built by
 * RowText, and one per caller's name.
 */
#include "ConsoleCallTable.h"

#include "clsCaller.h"
#include "modHelper.h"
#include "modLog.h"

QString ConsoleCallTable::RowText(const clsCallInfo& record)
{
    // The direction comes first, and missing names show as empty parentheses.
    return QStringLiteral("%1 %2 (%3) to %4 (%5): %6")
        .arg(record.Incoming() ? QStringLiteral("in") : QStringLiteral("out"), record.CallingID(), record.CallingName(),
             record.CalledId(), record.CalledName(), record.LastMsg().trimmed());
}

void ConsoleCallTable::AddRecord(const clsCallInfo& record)
{
    modLog::WriteLogQuietly(QStringLiteral("Call table: ") + RowText(record));
}

void ConsoleCallTable::NewCallerInformation(const clsCaller& caller)
{
    modLog::WriteLogQuietly(QStringLiteral("Call table: %1 is %2").arg(caller.PhoneNo(), caller.Name()));
}
