#pragma once

#include "platform/Clipboard.h"

#include <QObject>
#include <QString>
#include <QTimer>

#include <chrono>
#include <memory>

namespace framelark {

// The desktop's clipboard through Qt. A picture is offered as the PNG bytes
// it was given, so that every paste hands out the same file without encoding
// it again; only the bytes are kept, and Qt readers in this process get the
// picture decoded from them. A picture still on the clipboard after a rest
// moves its bytes out of memory, into a file of their own that nothing else
// can reach, and each paste then reads them from it. Main thread only.
class SystemClipboard : public Clipboard
{
public:
    static constexpr std::chrono::milliseconds defaultRest = std::chrono::seconds(30);

    // `rest`: how long a picture stays on the clipboard before its bytes
    // leave memory; `folder`: where they go (the user's cache folder when
    // none is given).
    explicit SystemClipboard(std::chrono::milliseconds rest = defaultRest, QString folder = {});
    ~SystemClipboard() override;
    SystemClipboard(const SystemClipboard &) = delete;
    SystemClipboard &operator=(const SystemClipboard &) = delete;

    bool setPng(const QByteArray &png, const QImage &image) override;
    bool setText(const QString &text) override;

    // Where the bytes of the picture this clipboard offers are: none (no
    // picture of ours on the clipboard), in memory (before the rest), kept in
    // memory (no file could take them after it), or in their file.
    enum class PngPlace { none, memory, keptInMemory, file };
    PngPlace pngPlace() const;

    struct PngBytes;

private:
    QString m_folder;
    QTimer m_rest;
    // Where replies from the worker that moves the bytes out land; gone with
    // the clipboard, so that a late reply lands nowhere.
    QObject m_replies;
    std::weak_ptr<PngBytes> m_offered;
};

} // namespace framelark
