#pragma once

#include <QByteArray>
#include <QString>

namespace framelark::test {

// Stand-ins for command-line tools: a folder of small shell scripts put in
// front of PATH while the object lives (or made the whole PATH, so that the
// real tools are out of reach).
class FakeTools
{
public:
    enum class Path { Prepend, Only };
    explicit FakeTools(Path path = Path::Prepend);
    ~FakeTools();
    FakeTools(const FakeTools &) = delete;
    FakeTools &operator=(const FakeTools &) = delete;

    // Writes an executable /bin/sh script named `name` with the given body.
    void add(const QString &name, const QString &body) const;
    QString folder() const { return m_folder; }

private:
    QString m_folder;
    QByteArray m_previousPath;
};

// Quotes a text for a shell script, as one word.
QString shellQuoted(const QString &text);

} // namespace framelark::test
