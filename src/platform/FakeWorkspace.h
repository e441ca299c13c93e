/*
 * Records every URL opened and every file revealed, in call order, and reports each request as
 * succeeded without doing anything else.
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
        return true;
    }
    bool revealFile(const QString &path) override
    {
        revealed.append(path);
        return true;
    }

    QList<QUrl> opened;
    QList<QString> revealed;
};

} // namespace framelark
