#pragma once

#include "platform/DesktopPictures.h"

#include <QHash>

namespace framelark {

class FakeDesktopPictures : public DesktopPictures
{
public:
    std::optional<QString> pictureForScreen(const QString &screenName) override
    {
        ++queries;
        if (auto it = pictures.find(screenName); it != pictures.end())
            return *it;
        return std::nullopt;
    }

    QHash<QString, QString> pictures;
    int queries = 0;
};

} // namespace framelark
