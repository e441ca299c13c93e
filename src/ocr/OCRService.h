#pragma once

#include "core/Geometry.h"
#include "ocr/OCRServiceProtocol.h"
#include "platform/TextRecognizer.h"

#include <QObject>

#include <optional>

namespace framelark {

class OCRSettings;
class TextRecognizer;

// Recognises the text of a picture: the recogniser's lines, those under the
// confidence threshold dropped, in reading order (each column whole, top to
// bottom, before the next) and joined with their indentation and spacing
// (see TextLayout). One recognition at a time; the recogniser works off the
// main thread while the caller awaits. Lives on the main thread.
class OCRService : public QObject, public OCRServiceProtocol
{
    Q_OBJECT
public:
    OCRService(TextRecognizer &recognizer, OCRSettings &settings, QObject *parent = nullptr);


    bool isRecognizing() const override { return m_isRecognizing; }
    QCoro::Task<OCRResult> recognizeText(QImage image) override;
    // Only the part of the picture inside `regionOfInterest` (normalised,
    // bottom-left origin) is read; boxes stay normalised to the whole
    // picture.
    QCoro::Task<OCRResult> recognizeText(QImage image, std::optional<Rect> regionOfInterest);
    // The recogniser's languages; ["en-US"] (and an error in the log) when
    // it offers none.
    QStringList supportedLanguages() const override;
    // The recogniser makes what a recognition with the current settings
    // needs.
    void prepareRecognition() override;

signals:
    void isRecognizingChanged(bool isRecognizing);

private:
    void setRecognizing(bool value);
    TextRecognitionRequest request() const;

    TextRecognizer &m_recognizer;
    OCRSettings &m_settings;
    bool m_isRecognizing = false;
};

} // namespace framelark
