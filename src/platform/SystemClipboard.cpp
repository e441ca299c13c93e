#include "platform/SystemClipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLoggingCategory>
#include <QMimeData>

namespace framelark {

namespace {

Q_LOGGING_CATEGORY(lcClipboard, "framelark.clipboard")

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

} // namespace

bool SystemClipboard::setPng(const QByteArray &png, const QImage &image)
{
    if (png.isEmpty()) {
        qCWarning(lcClipboard, "No picture to copy");
        return false;
    }
    auto *content = new QMimeData;
    content->setData(QStringLiteral("image/png"), png);
    // Qt serves the bytes above for image/png; the picture itself only
    // answers readers asking for other picture types, and Qt readers here.
    if (!image.isNull())
        content->setImageData(image);
    return offer(content);
}

bool SystemClipboard::setText(const QString &text)
{
    auto *content = new QMimeData;
    content->setText(text);
    return offer(content);
}

} // namespace framelark
