/*
 * Serves the screens a test put in `list`, read afresh on every call, so a test may change them at
 * any time.
 */
#pragma once

#include "platform/Screens.h"

namespace framelark {

// Screens injected by a test.
class FakeScreens : public Screens
{
public:
    explicit FakeScreens(QList<ScreenInfo> list = {})
        : list(std::move(list))
    { }

    QList<ScreenInfo> screens() const override { return list; }
    std::optional<ScreenInfo> primary() const override
    {
        // The first screen flagged primary wins; with none flagged, the first listed screen stands
        // in.
        for (const auto &s : list)
            if (s.isPrimary)
                return s;
        if (list.isEmpty())
            return std::nullopt;
        return list.first();
    }
    std::optional<ScreenInfo> screen(DisplayID id) const override
    {
        for (const auto &s : list)
            if (s.id == id)
                return s;
        return std::nullopt;
    }

    QList<ScreenInfo> list;
};

} // namespace framelark
