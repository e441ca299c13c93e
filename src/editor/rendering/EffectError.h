#pragma once

#include <QString>

#include <exception>
#include <string>

namespace framelark {

// Why the effects of a document could not be applied. A picture whose
// effects fail is never shown or written without them: a redaction that
// cannot be drawn stops the render.
class EffectError : public std::exception
{
public:
    explicit EffectError(QString description)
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
