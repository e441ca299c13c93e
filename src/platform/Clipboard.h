#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

namespace framelark {

// The system clipboard. Setting replaces the whole content; returns false
// when the clipboard could not take it.
class Clipboard
{
public:
    virtual ~Clipboard() = default;
    // `png` is the picture already encoded (offered as image/png); `image` is
    // the same picture, or none, for an implementation that would rather not
    // decode the bytes (the system's keeps the bytes only).
    virtual bool setPng(const QByteArray &png, const QImage &image) = 0;
    virtual bool setText(const QString &text) = 0;
};

} // namespace framelark
