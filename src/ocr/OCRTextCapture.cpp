/*
 * Connects the generic text-capture flow to the OCR pieces. Each method forwards to one
 * collaborator: the recognition service, the stored OCR settings, the clipboard, the result window
 * coordinator or the notification service. All of them are held by reference and must outlive this
 * object.
 */
#include "ocr/OCRTextCapture.h"

#include "ocr/OCRNotificationService.h"
#include "ocr/OCRResultAlertCoordinator.h"
#include "ocr/OCRService.h"
#include "ocr/OCRSettings.h"
#include "platform/Clipboard.h"

namespace framelark {

OCRTextCapture::OCRTextCapture(OCRServiceProtocol &service, OCRSettings &settings, Clipboard &clipboard,
    OCRResultAlertCoordinator &results, OCRNotificationService &notifications)
    : m_service(service)
    , m_settings(settings)
    , m_clipboard(clipboard)
    , m_results(results)
    , m_notifications(notifications)
{ }

void OCRTextCapture::prepareRecognition()
{
    m_service.prepareRecognition();
}

QCoro::Task<QString> OCRTextCapture::recognizeText(QImage picture)
{
    QCoro::Task<OCRResult> recognizing = m_service.recognizeText(std::move(picture));
    // Any error from the service, such as a null picture or a recognition already running,
    // propagates out of this task unchanged. Only the joined text of a success is returned.
    const OCRResult result = co_await recognizing;
    co_return result.text;
}

TextCaptureServices::Settings OCRTextCapture::settings() const
{
    // Each call reads the settings store anew, so a changed preference applies from the next
    // capture on.
    return {m_settings.autoCopyToClipboard(), m_settings.showResultAlert(), m_settings.showNotification()};
}

bool OCRTextCapture::copyToClipboard(const QString &text)
{
    // Returns whether the clipboard took the text, so the caller can decide what to report.
    return m_clipboard.setText(text);
}

void OCRTextCapture::showResult(const QString &text)
{
    m_results.showResult(text);
}

void OCRTextCapture::showTextCopiedNotification(const QString &text, qsizetype characterCount)
{
    m_notifications.showTextCopiedNotification(text, characterCount);
}

void OCRTextCapture::showNoTextFoundNotification()
{
    m_notifications.showNoTextFoundNotification();
}

void OCRTextCapture::showErrorNotification(const QString &message)
{
    m_notifications.showErrorNotification(message);
}

} // namespace framelark
