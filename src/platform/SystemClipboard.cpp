#include "platform/SystemClipboard.h"

#include "platform/PlatformLogging.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>

namespace framelark {

namespace {

// Hands the content to the clipboard; true when the clipboard now holds it
// (on X11: when this process became the selection's owner).
bool offer(QMimeData *content)
{
    QClipboard *clipboard = QGuiApplication::clipboard();
    if (!clipboard) {
        delete content;
        qCWarning(lcClipboard, "No clipboard");
        return false;
    }
    clipboard->setMimeData(content, QClipboard::Clipboard);
    if (clipboard->mimeData(QClipboard::Clipboard) != content) {
        qCWarning(lcClipboard, "The clipboard did not take the content");
        return false;
    }
    return true;
}

// A picture offered to other programs as PNG only. Qt would otherwise offer a
// dozen more types, each encoded on the main thread when asked for; a
// clipboard manager asks for every one of them while the program exits, and
// the exit waits for all of it. Only the bytes are kept: the clipboard is
// held until another program takes it, for hours maybe, and a tall capture's
// picture is many times its PNG. A reader in this process that asks for the
// picture gets it decoded from them.
class PngMimeData : public QMimeData
{
public:
    explicit PngMimeData(QByteArray png) { setData(QStringLiteral("image/png"), std::move(png)); }

    bool hasFormat(const QString &mimeType) const override { return formats().contains(mimeType); }
    QStringList formats() const override { return {QStringLiteral("image/png")}; }

protected:
    QVariant retrieveData(const QString &mimeType, QMetaType type) const override
    {
        if (mimeType == QLatin1String("application/x-qt-image"))
            return QImage::fromData(data(QStringLiteral("image/png")), "PNG");
        return QMimeData::retrieveData(mimeType, type);
    }
};

} // namespace

bool SystemClipboard::setPng(const QByteArray &png, const QImage &)
{
    if (png.isEmpty()) {
        qCWarning(lcClipboard, "No picture to copy");
        return false;
    }
    return offer(new PngMimeData(png));
}

bool SystemClipboard::setText(const QString &text)
{
    auto *content = new QMimeData;
    content->setText(text);
    return offer(content);
}

} // namespace framelark
