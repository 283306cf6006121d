/*
 * Defaults for the optional operations: no call control, Answer and HangUp return -1, no
 * registration text.
 */
#include "VERazad.h"

VERazad::VERazad(QObject* parent)
    : QObject(parent)
{}

VERazad::~VERazad() = default;

bool VERazad::CanControlCalls() const
{
    return false;
}

qint32 VERazad::Answer(qint32)
{
    return -1;
}

qint32 VERazad::HangUp(qint32)
{
    return -1;
}

QString VERazad::Registration(qint32)
{
    return {};
}
