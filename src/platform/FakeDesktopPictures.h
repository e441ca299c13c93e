/*
 * Answers picture queries from a hash the caller fills, and records how many queries came and the
 * thread of the last one so checks can inspect both.
 */
#pragma once

#include "platform/DesktopPictures.h"

#include <QHash>
#include <QThread>

namespace framelark {

class FakeDesktopPictures : public DesktopPictures
{
public:
    std::optional<QString> pictureForScreen(const QString &screenName) override
    {
        ++queries;
        thread = QThread::currentThread();
        if (auto it = pictures.find(screenName); it != pictures.end())
            return *it;
        // A screen missing from `pictures` gives no picture at all, not an empty path.
        return std::nullopt;
    }

    QHash<QString, QString> pictures;
    int queries = 0;
    // The thread of the last query.
    QThread *thread = nullptr;
};

} // namespace framelark
