#pragma once

#include "platform/Workspace.h"

#include <QObject>

namespace framelark {

// Opens files and links with the desktop's handlers. A file is revealed
// through the freedesktop file manager service on the session bus, which
// selects it in its folder; without that service the folder itself is
// opened. Main thread only.
class DesktopWorkspace : public QObject, public Workspace
{
    Q_OBJECT
public:
    explicit DesktopWorkspace(QObject *parent = nullptr);

    bool openUrl(const QUrl &url) override;
    bool revealFile(const QString &path) override;

private:
    bool openFolder(const QString &folder);
};

} // namespace framelark
