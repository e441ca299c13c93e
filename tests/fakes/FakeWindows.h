#pragma once

#include "platform/Windows.h"

#include <QHash>

namespace framelark {

// Windows injected by a test: the list as given, and a picture per window id
// (none for a window without one, as for a window that is gone).
class FakeWindows : public Windows
{
public:
    explicit FakeWindows(QList<WindowInfo> list = {})
        : list(std::move(list))
    { }

    QCoro::Task<QList<WindowInfo>> listWindows() override { co_return list; }
    QCoro::Task<std::optional<QImage>> captureWindow(WindowID id) override
    {
        captured.append(id);
        if (!pictures.contains(id))
            co_return std::nullopt;
        co_return pictures.value(id);
    }

    QList<WindowInfo> list;
    QHash<WindowID, QImage> pictures;
    QList<WindowID> captured;
};

} // namespace framelark
