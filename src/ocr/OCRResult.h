#pragma once

#include "ocr/RecognitionLevel.h"
#include "ocr/TextObservation.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace framelark {

// The outcome of one recognition.
struct OCRResult {
    // The kept lines' texts in the order of `observations`, joined with "\n"
    // (none at the end); empty when no line was kept.
    QString text;
    // The kept lines, top to bottom.
    QList<TextObservation> observations;
    RecognitionLevel recognitionLevel = RecognitionLevel::accurate;
    // Seconds from just before the recognition started until the text was
    // ready.
    double processingTime = 0;
    // The language tags the recogniser was given, in priority order.
    QStringList languagesUsed;

    bool operator==(const OCRResult &) const = default;
};

} // namespace framelark
