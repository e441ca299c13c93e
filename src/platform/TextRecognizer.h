#pragma once

#include <QImage>
#include <QList>
#include <QRect>
#include <QString>
#include <QStringList>

#include <qcorotask.h>

#include <optional>
#include <vector>

namespace framelark {

// What one recognition is asked to do.
struct TextRecognitionRequest {
    enum class Effort {
        // Small text enlarged and light-on-dark lines turned dark-on-light
        // before they are read: slower, and right more often on screenshots.
        accurate,
        // Lines read as they are.
        fast,
    };

    Effort effort = Effort::accurate;
    // Language tags ("en-US") in priority order. Tags the recogniser has no
    // data for are left out (and logged).
    QStringList languages;
    // Whether words are checked against the languages' word lists.
    bool languageCorrection = true;

    bool operator==(const TextRecognitionRequest &) const = default;
};

// One word of a line, and where it lies across the picture.
struct RecognizedWord {
    QString text;
    // Its first and last column of pixels.
    int left = 0;
    int right = 0;

    bool operator==(const RecognizedWord &) const = default;
};

// One line of text as the recogniser read it.
struct RecognizedLine {
    // The words joined by single blanks.
    QString text;
    // 0 (a guess) to 1 (sure).
    float confidence = 0;
    // The line's box in the picture's pixels, top-left origin.
    QRect box;
    // Its words left to right; empty when the recogniser does not tell them
    // apart.
    QList<RecognizedWord> words;
    // The row of pixels its letters stand on, when the recogniser tells.
    std::optional<int> baseline;

    bool operator==(const RecognizedLine &) const = default;
};

// What a recognition found in a picture.
struct TextReading {
    // Its lines of text, in no particular order.
    std::vector<RecognizedLine> lines;
    // The lines drawn down it that part what stands on their two sides (a
    // terminal's border between two panes), as the boxes of their pixels;
    // a table's grid parts nothing, its rows run across its columns' lines.
    std::vector<QRect> dividers;

    bool operator==(const TextReading &) const = default;
};

// Reads the text lines of a picture. Each recognition runs on workers of the
// recogniser's own; callers await it from the main thread.
class TextRecognizer
{
public:
    virtual ~TextRecognizer() = default;

    // The lines of the picture and what parts them. Throws PlatformError
    // when the recogniser cannot run (no language data, a broken engine).
    virtual QCoro::Task<TextReading> recognize(QImage image, TextRecognitionRequest request) = 0;

    // The language tags the recogniser has data for, e.g. "en-US", "vi-VN".
    // Empty when it has none.
    virtual QStringList supportedLanguages() const = 0;

    // A recognition like `request` is about to come (the user is dragging
    // out its region): whatever it needs that takes long to make is made
    // now, in the background. Returns at once.
    virtual void prepare(TextRecognitionRequest request) { Q_UNUSED(request); }
};

} // namespace framelark
