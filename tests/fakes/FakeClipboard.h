#pragma once

#include "platform/Clipboard.h"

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
        return true;
    }

    bool failing = false;
    QByteArray png;
    QImage image;
    QString text;
    int changes = 0;
};

} // namespace framelark
