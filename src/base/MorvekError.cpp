/*
 * Builds the error that procedures throw and reads back whatever is being handled. The description
 * is also kept as local 8-bit bytes, so that what() returns a pointer that lives as long as the
 * error does.
 */
#include "MorvekError.h"

#include <new>

MorvekError::MorvekError(int number, QString source, QString description)
    : m_number(number)
    , m_source(std::move(source))
    , m_description(std::move(description))
    , m_what(m_description.toLocal8Bit())
{}

ErrorInfo CurrentError()
{
    const std::exception_ptr current = std::current_exception();
    // Outside any handler nothing is in flight: number 0 and empty texts.
    if (!current)
        return {};
    try {
        std::rethrow_exception(current);
    } catch (const MorvekError& e) {
        return {e.number(), e.source(), e.description()};
    } catch (const std::bad_alloc&) {
        return {MorvekError::OutOfMemory, QStringLiteral("MorvekTapiMonitor"), QStringLiteral("Out of memory")};
    } catch (const std::exception& e) {
        return {51, QStringLiteral("MorvekTapiMonitor"), QString::fromLocal8Bit(e.what())};
    } catch (...) {
        return {51, QStringLiteral("MorvekTapiMonitor"), QStringLiteral("Internal error")};
    }
}
