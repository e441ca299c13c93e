#pragma once

#include "platform/Clipboard.h"

namespace framelark {

// The desktop's clipboard through Qt. A picture is offered as the PNG bytes
// it was given, so that every paste hands out the same file without encoding
// it again; only the bytes are kept, and Qt readers in this process get the
// picture decoded from them. Main thread only.
class SystemClipboard : public Clipboard
{
public:
    bool setPng(const QByteArray &png, const QImage &image) override;
    bool setText(const QString &text) override;
};

} // namespace framelark
