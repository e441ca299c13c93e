#pragma once

#include <QString>

#include <exception>
#include <string>

namespace framelark {

// A failure reported by the desktop (the X server, a D-Bus service), carried
// to the caller as it came.
class PlatformError : public std::exception
{
public:
    explicit PlatformError(QString description)
        : m_description(std::move(description))
        , m_what(m_description.toStdString())
    { }

    QString description() const { return m_description; }
    const char *what() const noexcept override { return m_what.c_str(); }

private:
    QString m_description;
    std::string m_what;
};

} // namespace framelark
