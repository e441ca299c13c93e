#pragma once

#include "platform/Clipboard.h"

#include <functional>

namespace framelark {

class FakeClipboard : public Clipboard
{
public:
    bool setPng(const QByteArray &png, const QImage &image) override
    {
        if (failing)
            return false;
        this->png = png;
        this->image = image;
        text.clear();
        ++changes;
        if (changed)
            changed();
        return true;
    }
    bool setText(const QString &value) override
    {
        if (failing)
            return false;
        text = value;
        png.clear();
        image = {};
        ++changes;
        if (changed)
            changed();
        return true;
    }

    bool failing = false;
    QByteArray png;
    QImage image;
    QString text;
    int changes = 0;
    // Called as each change lands, for a test to see what stood at that moment.
    std::function<void()> changed;
};

} // namespace framelark
