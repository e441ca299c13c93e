#pragma once

#include "platform/DesktopPictures.h"

#include <QHash>
#include <QThread>

#include <functional>

namespace framelark {

class FakeDesktopPictures : public DesktopPictures
{
public:
    std::optional<QString> pictureForScreen(const QString &screenName) override
    {
        ++queries;
        thread = QThread::currentThread();
        if (whileAnswering)
            whileAnswering();
        if (auto it = pictures.find(screenName); it != pictures.end())
            return *it;
        return std::nullopt;
    }

    QHash<QString, QString> pictures;
    // Runs at each query, on the thread that asks: a slow desktop's tool.
    std::function<void()> whileAnswering;
    int queries = 0;
    // The thread of the last query.
    QThread *thread = nullptr;
};

} // namespace framelark
