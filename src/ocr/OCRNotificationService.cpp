/*
 * Turns the outcomes of a text capture into desktop notifications. Each method builds a fixed
 * title and a body, then hands both to the Notifications instance it holds by reference, which
 * must outlive this service.
 */
#include "ocr/OCRNotificationService.h"

#include "core/Characters.h"
#include "platform/Notifications.h"

namespace framelark {

namespace {

constexpr qsizetype previewCharacters = 100;

} // namespace

OCRNotificationService::OCRNotificationService(Notifications &notifications)
    : m_notifications(notifications)
{ }

void OCRNotificationService::showTextCopiedNotification(const QString &text, qsizetype characterCount)
{
    QString preview = leadingCharacters(text, previewCharacters);
    // The preview is only shorter than the text when leadingCharacters cut something, and only
    // then does "..." mark the cut. A 250-character text shows its first 100 plus "...", while a
    // 40-character one shows whole.
    if (preview.size() < text.size())
        preview += QStringLiteral("...");
    // The number shown is the caller's characterCount, not the length of `text`.
    m_notifications.post(
        QStringLiteral("Text Copied"), QString::number(characterCount) + QStringLiteral(" characters: ") + preview);
}

void OCRNotificationService::showNoTextFoundNotification()
{
    m_notifications.post(
        QStringLiteral("No Text Found"), QStringLiteral("Could not detect any text in the selected region"));
}

void OCRNotificationService::showErrorNotification(const QString &message)
{
    m_notifications.post(QStringLiteral("OCR Failed"), message);
}

} // namespace framelark
