#pragma once

#include <QColor>
#include <QDir>
#include <QFile>
#include <QIcon>
#include <QImage>
#include <QList>
#include <QTemporaryDir>

#include <utility>

namespace framelark::test {

// An icon theme of the test's own, current while it lives: plain-coloured
// 22 px icons of the given names. The theme and search paths in use before
// come back when it goes.
class IconTheme
{
public:
    IconTheme(const QString &name, const QList<std::pair<QString, QColor>> &icons)
        : m_paths(QIcon::themeSearchPaths())
        , m_name(QIcon::themeName())
    {
        const QString folder = m_root.filePath(name + QStringLiteral("/22x22/apps"));
        QDir().mkpath(folder);
        QFile index(m_root.filePath(name + QStringLiteral("/index.theme")));
        if (index.open(QIODevice::WriteOnly))
            index.write("[Icon Theme]\nName=" + name.toUtf8()
                + "\nDirectories=22x22/apps\n\n[22x22/apps]\nSize=22\nType=Fixed\n");
        index.close();
        for (const auto &[icon, color] : icons) {
            QImage picture(22, 22, QImage::Format_ARGB32);
            picture.fill(color);
            picture.save(QDir(folder).filePath(icon + QStringLiteral(".png")));
        }
        QIcon::setThemeSearchPaths({m_root.path()});
        QIcon::setThemeName(name);
    }
    ~IconTheme()
    {
        QIcon::setThemeSearchPaths(m_paths);
        QIcon::setThemeName(m_name);
    }
    IconTheme(const IconTheme &) = delete;
    IconTheme &operator=(const IconTheme &) = delete;

private:
    QTemporaryDir m_root;
    QStringList m_paths;
    QString m_name;
};

} // namespace framelark::test
