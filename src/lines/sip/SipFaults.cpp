/*
 * Gives a sip fault code in words; 0 is success, and a code outside the known ones is shown by its
 * number, e.g. 2001 gives "SIP error 2001".
 */
#include "SipFaults.h"

namespace SipFaults {

QString Text(qint32 code)
{
    switch (code) {
    case 0:
        return QStringLiteral("Success");
    case kNotRunning:
        return QStringLiteral("The softphone baresip is not running");
    case kNoControl:
        return QStringLiteral("The softphone baresip does not answer on its control port");
    case kExited:
        return QStringLiteral("The softphone baresip has exited");
    case kNoSuchCall:
        return QStringLiteral("There is no such call");
    case kLineBusy:
        return QStringLiteral("The line has a call being dialled already");
    case kNoBroker:
        return QStringLiteral("The message broker mosquitto, baresip's private control channel, is not running");
    // Negative and unknown codes alike end here.
    default:
        return QStringLiteral("SIP error %1").arg(code);
    }
}

} // namespace SipFaults
