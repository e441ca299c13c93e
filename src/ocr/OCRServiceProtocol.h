#pragma once

#include "ocr/OCRResult.h"

#include <QImage>
#include <QStringList>

#include <qcorotask.h>

namespace framelark {

// Text recognition as the rest of the program sees it.
class OCRServiceProtocol
{
public:
    virtual ~OCRServiceProtocol() = default;

    // True from the moment a recognition starts until it has ended.
    virtual bool isRecognizing() const = 0;
    // The text of a whole picture. Throws OCRError (invalidImage for a null
    // picture, recognitionInProgress while another recognition runs) or the
    // recogniser's PlatformError.
    virtual QCoro::Task<OCRResult> recognizeText(QImage image) = 0;
    // The language tags the recogniser offers.
    virtual QStringList supportedLanguages() const = 0;
    // A recognition is about to be asked for (its region is being dragged
    // out): the recogniser gets ready for it in the background.
    virtual void prepareRecognition() { }
};

} // namespace framelark
