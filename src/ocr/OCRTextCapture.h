/*
 * Declares the text capture's services implemented over a recogniser, its settings, a clipboard, a
 * result panel and a notification service; every override's body lies elsewhere, and the class
 * holds only references to these five collaborators.
 */
#pragma once

#include "capture/TextCaptureServices.h"

namespace framelark {

class Clipboard;
class OCRNotificationService;
class OCRResultAlertCoordinator;
class OCRServiceProtocol;
class OCRSettings;

// The text capture's services on text recognition: the recogniser, its
// settings, the clipboard, the result panel and the notifications.
class OCRTextCapture : public TextCaptureServices
{
public:
    // Only references are stored, so each object passed in must outlive this one.
    OCRTextCapture(OCRServiceProtocol &service, OCRSettings &settings, Clipboard &clipboard,
        OCRResultAlertCoordinator &results, OCRNotificationService &notifications);

    void prepareRecognition() override;
    // The picture is taken by value, so the caller's image need not stay alive while the task is
    // pending.
    QCoro::Task<QString> recognizeText(QImage picture) override;
    Settings settings() const override;
    bool copyToClipboard(const QString &text) override;
    void showResult(const QString &text) override;
    void showTextCopiedNotification(const QString &text, qsizetype characterCount) override;
    void showNoTextFoundNotification() override;
    void showErrorNotification(const QString &message) override;

private:
    // Reference members make the class neither copy-assignable nor move-assignable.
    OCRServiceProtocol &m_service;
    OCRSettings &m_settings;
    Clipboard &m_clipboard;
    OCRResultAlertCoordinator &m_results;
    OCRNotificationService &m_notifications;
};

} // namespace framelark
