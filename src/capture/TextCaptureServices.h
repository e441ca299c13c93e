#pragma once

#include <QImage>
#include <QString>

#include <qcorotask.h>

namespace framelark {

// What the text capture needs beyond the screen: the recogniser, the user's
// choices for the recognised text and the ways of showing it. Supplied by
// the application, whose text recognition lives above the capture engine.
class TextCaptureServices
{
public:
    // The user's choices, read at each hand-over.
    struct Settings {
        // Put the text on the clipboard (unless the result panel shows it).
        bool autoCopyToClipboard = true;
        // Show the result panel, or the no-text alert.
        bool showResultAlert = true;
        // Post a notification when the panel is not shown, and on failure.
        bool showNotification = true;

        bool operator==(const Settings &) const = default;
    };

    virtual ~TextCaptureServices() = default;

    // A text capture has begun: the recogniser gets ready while the user
    // drags out the region.
    virtual void prepareRecognition() { }

    // The text recognised in a picture, its lines joined with "\n"; empty
    // when there is none. Throws a std::exception whose what() is the
    // user-facing description of the failure.
    virtual QCoro::Task<QString> recognizeText(QImage picture) = 0;
    virtual Settings settings() const = 0;
    // True when the clipboard took the text.
    virtual bool copyToClipboard(const QString &text) = 0;
    // The result panel with the text, or the no-text alert for an empty one.
    virtual void showResult(const QString &text) = 0;
    virtual void showTextCopiedNotification(const QString &text, qsizetype characterCount) = 0;
    virtual void showNoTextFoundNotification() = 0;
    virtual void showErrorNotification(const QString &message) = 0;
};

} // namespace framelark
