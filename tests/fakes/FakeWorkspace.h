/*
 * Records each URL opened and path revealed, in order; each call is recorded even when `opens` or
 * `reveals` makes it report failure.
 */
#pragma once

#include "platform/Workspace.h"

#include <QList>

namespace framelark {

class FakeWorkspace : public Workspace
{
public:
    bool openUrl(const QUrl &url) override
    {
        opened.append(url);
        return opens;
    }
    bool revealFile(const QString &path) override
    {
        revealed.append(path);
        return reveals;
    }

    // What the desktop answers.
    bool opens = true;
    bool reveals = true;
    QList<QUrl> opened;
    QList<QString> revealed;
};

} // namespace framelark
