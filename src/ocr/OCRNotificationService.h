#pragma once

#include <QString>

namespace framelark {

class Notifications;

// Posts the desktop notifications of the text capture: "Text Copied",
// "No Text Found" and "OCR Failed". Posting returns at once and never fails
// towards the caller.
class OCRNotificationService
{
public:
    explicit OCRNotificationService(Notifications &notifications);

    // The body is the count given, " characters: " and the text's first 100
    // characters, with "..." when there are more.
    void showTextCopiedNotification(const QString &text, qsizetype characterCount);
    void showNoTextFoundNotification();
    void showErrorNotification(const QString &message);

private:
    Notifications &m_notifications;
};

} // namespace framelark
