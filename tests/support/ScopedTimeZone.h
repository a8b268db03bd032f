#pragma once

// Runs a test in another time zone: TZ is set (and the C library told) for the object's
// life, then given back as it was, unset included.

#include <QByteArray>
#include <QtGlobal>

#include <ctime>

class ScopedTimeZone
{
public:
    explicit ScopedTimeZone(const QByteArray &zone) : m_had(qEnvironmentVariableIsSet("TZ")), m_before(qgetenv("TZ"))
    {
        qputenv("TZ", zone);
        tzset();
    }
    ~ScopedTimeZone()
    {
        if (m_had)
            qputenv("TZ", m_before);
        else
            qunsetenv("TZ");
        tzset();
    }
    ScopedTimeZone(const ScopedTimeZone &) = delete;
    ScopedTimeZone &operator=(const ScopedTimeZone &) = delete;

private:
    bool m_had;
    QByteArray m_before;
};
