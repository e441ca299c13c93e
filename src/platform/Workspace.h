#pragma once

#include <QString>
#include <QUrl>

namespace framelark {

// The desktop's handlers for files and links.
class Workspace
{
public:
    virtual ~Workspace() = default;
    // Opens a file or URL with the desktop's default handler.
    virtual bool openUrl(const QUrl &url) = 0;
    // Shows the file in the file manager (its folder where the file manager
    // cannot select a file).
    virtual bool revealFile(const QString &path) = 0;
};

} // namespace framelark
