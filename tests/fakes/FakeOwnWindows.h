#pragma once

#include "platform/OwnWindows.h"
#include "platform/OwnWindowsHider.h"
#include "platform/WindowDeparture.h"

#include <QList>
#include <QRect>

namespace framelark {

// Hides nothing: the fake desktop's pictures never show our windows.
class FakeOwnWindowsHider : public OwnWindowsHider
{
public:
    void restore() override { }
    int hiddenCount() const override { return 0; }
    QCoro::Task<bool> gone(std::chrono::milliseconds, std::optional<QRect>) override { co_return true; }
};

// Windows that are gone as soon as they are hidden.
class FakeWindowDeparture : public WindowDeparture
{
public:
    bool isEmpty() const override { return true; }
    QCoro::Task<bool> gone(std::chrono::milliseconds, std::optional<QRect>) override { co_return true; }
};

// Our windows on a desktop of fakes: the areas hidden are noted, and a window
// of ours shows over an area when the test says so.
class FakeOwnWindows : public OwnWindows
{
public:
    std::unique_ptr<OwnWindowsHider> hide(const QRect &area) override
    {
        hidden.append(area);
        return std::make_unique<FakeOwnWindowsHider>();
    }
    bool shownOver(const QRect &area) override { return shown.intersects(area); }
    std::unique_ptr<WindowDeparture> departureOf(const QList<QWindow *> &) override
    {
        ++departures;
        return std::make_unique<FakeWindowDeparture>();
    }

    QList<QRect> hidden;
    // Where a window of ours shows (global logical coordinates).
    QRect shown;
    int departures = 0;
};

} // namespace framelark
