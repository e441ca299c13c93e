#pragma once

#include "ocr/OCRService.h"
#include "platform/TesseractTextRecognizer.h"
#include "support/TestSupport.h"

namespace framelark::test {

// One recogniser for the whole program: its engines live on its workers.
// Two of them read lines in parallel, and leave cores to the tests that run
// beside this one.
inline TesseractTextRecognizer &recognizer()
{
    // Never destroyed: the engines it keeps open would be closed after the
    // exit has torn their library down (the library was loaded later).
    static auto *instance = new TesseractTextRecognizer(2);
    return *instance;
}

inline OCRResult recognise(const QImage &image, OCRSettings &settings)
{
    OCRService service(recognizer(), settings);
    return test::runTask(service.recognizeText(image));
}

} // namespace framelark::test
