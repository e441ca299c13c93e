#include "FakeTools.h"

#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QUuid>

namespace framelark::test {

FakeTools::FakeTools(Path path)
    : m_folder(QDir(testTempDir()).filePath(QStringLiteral("tools-") + QUuid::createUuid().toString(QUuid::Id128)))
    , m_previousPath(qgetenv("PATH"))
{
    QDir().mkpath(m_folder);
    const QByteArray folder = QFile::encodeName(m_folder);
    // With Path::Only the folder is all of PATH, so no real tool can be found.
    qputenv("PATH", path == Path::Only ? folder : folder + ':' + m_previousPath);
}

FakeTools::~FakeTools()
{
    qputenv("PATH", m_previousPath);
    QDir(m_folder).removeRecursively();
}

void FakeTools::add(const QString &name, const QString &body) const
{
    QFile script(QDir(m_folder).filePath(name));
    // Truncate lets a later add replace a script of the same name.
    if (!script.open(QIODevice::WriteOnly | QIODevice::Truncate))
        qFatal("Cannot write %s", qPrintable(script.fileName()));
    script.write("#!/bin/sh\n");
    script.write(body.toUtf8());
    script.write("\n");
    script.close();
    script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

QString shellQuoted(const QString &text)
{
    QString quoted = text;
    // Each quote becomes close-quote, escaped quote, reopen; for example it's becomes 'it'\''s'.
    quoted.replace(QLatin1Char('\''), QStringLiteral("'\\''"));
    return QLatin1Char('\'') + quoted + QLatin1Char('\'');
}

} // namespace framelark::test
