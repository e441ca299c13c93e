#include "ocr/OCRService.h"

#include "ocr/OCRError.h"
#include "ocr/OCRLogging.h"
#include "ocr/OCRSettings.h"
#include "ocr/TextLayout.h"
#include "platform/TesseractTextRecognizer.h"

#include <QElapsedTimer>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace framelark {

namespace {

// The pixels of a normalised, bottom-left rectangle of a picture, or none
// when it covers no pixel.
std::optional<QRect> pixelArea(const Rect &normalised, QSize size)
{
    const Rect topDown = flipY(normalised, 1.0);
    const QRectF scaled(topDown.x * size.width(), topDown.y * size.height(), topDown.width * size.width(),
        topDown.height * size.height());
    const QRect pixels = scaled.toAlignedRect().intersected(QRect(QPoint(0, 0), size));
    if (pixels.isEmpty())
        return std::nullopt;
    return pixels;
}

// Whether two lines are of about one height.
bool alikeHeights(const QRect &a, const QRect &b)
{
    return a.height() * 2 >= b.height() && b.height() * 2 >= a.height();
}

// Whether `doubtful` is a line of the same block of text as `kept`: right
// above or below it (its top within two of its heights), overlapping it
// sideways, and of about its height.
bool sameBlock(const QRect &doubtful, const QRect &kept)
{
    const int height = std::max(doubtful.height(), kept.height());
    const bool near = std::abs(doubtful.center().y() - kept.center().y()) <= 2 * height;
    const bool beside = doubtful.left() <= kept.right() && kept.left() <= doubtful.right();
    return near && beside && alikeHeights(doubtful, kept);
}

// Whether `doubtful` stands on the row of `kept` (a table's cell beside the
// next one), and reads as text: a word or a number of two characters or
// more. What a reader makes of an icon beside a label is a sign or two
// ("@", "|", "©").
bool sameRow(const RecognizedLine &doubtful, const QRect &kept)
{
    static const QRegularExpression word(QStringLiteral("[\\p{L}\\p{N}]{2}"));
    const QRect &box = doubtful.box;
    const int overlap = std::min(box.bottom(), kept.bottom()) - std::max(box.top(), kept.top()) + 1;
    return overlap * 2 >= std::min(box.height(), kept.height()) && alikeHeights(box, kept)
        && doubtful.text.contains(word);
}

// The lines the threshold keeps, and the doubtful ones that belong to their
// text: a line of the block of a kept line, or on its row, is kept, and
// then counts as kept for the lines beside it (a table of contents whose
// entries all score low keeps every one of them, not only the first). The
// threshold is there for what the reader makes of icons and specks, which
// stand apart; a doubtful line among confident ones is text the user
// framed, and short lines of code score low however plain they are
// ("i += 1" comes back at 0.4). Where no line reaches the threshold, the
// doubtful ones are all there is of the text the user framed, and are kept:
// a region with lines in it never comes back empty. A confidence that is no
// number is never kept.
std::vector<RecognizedLine> keptLines(std::vector<RecognizedLine> lines, float threshold)
{
    const std::size_t given = lines.size();
    std::erase_if(lines, [](const RecognizedLine &line) { return std::isnan(line.confidence); });
    std::vector<bool> kept(lines.size());
    std::vector<std::size_t> reached;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (lines[i].confidence >= threshold) {
            kept[i] = true;
            reached.push_back(i);
        }
    }
    if (reached.empty()) {
        if (!lines.empty())
            qCDebug(lcOCR, "OCR kept %lld doubtful lines: none is surer", static_cast<long long>(lines.size()));
        return lines;
    }
    while (!reached.empty()) {
        const QRect anchor = lines[reached.back()].box;
        reached.pop_back();
        for (std::size_t i = 0; i < lines.size(); ++i) {
            if (!kept[i] && (sameBlock(lines[i].box, anchor) || sameRow(lines[i], anchor))) {
                kept[i] = true;
                reached.push_back(i);
            }
        }
    }
    std::vector<RecognizedLine> result;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (kept[i])
            result.push_back(std::move(lines[i]));
    }
    if (const std::size_t dropped = given - result.size(); dropped > 0)
        qCDebug(lcOCR, "OCR left out %lld doubtful lines standing apart", static_cast<long long>(dropped));
    return result;
}

QString describe(const std::exception &error)
{
    if (const auto *ocr = dynamic_cast<const OCRError *>(&error))
        return ocr->description();
    return QString::fromUtf8(error.what());
}

} // namespace

OCRService::OCRService(TextRecognizer &recognizer, OCRSettings &settings, QObject *parent)
    : QObject(parent)
    , m_recognizer(recognizer)
    , m_settings(settings)
{ }

QCoro::Task<OCRResult> OCRService::recognizeText(QImage image)
{
    return recognizeText(std::move(image), std::nullopt);
}

QCoro::Task<OCRResult> OCRService::recognizeText(QImage image, std::optional<Rect> regionOfInterest)
{
    if (image.isNull())
        throw OCRError::invalidImage();
    if (m_isRecognizing)
        throw OCRError::recognitionInProgress();
    setRecognizing(true);
    struct Idle {
        OCRService &service;
        ~Idle() { service.setRecognizing(false); }
    } idle {*this};

    QElapsedTimer timer;
    timer.start();
    const RecognitionLevel level = m_settings.recognitionLevel();
    const float threshold = float(m_settings.confidenceThreshold());
    const TextRecognitionRequest asked = request();

    const QSize size = image.size();
    QPoint offset;
    if (regionOfInterest) {
        const std::optional<QRect> area = pixelArea(*regionOfInterest, size);
        if (!area)
            throw OCRError::invalidImage();
        offset = area->topLeft();
        image = image.copy(*area);
    }

    TextReading read;
    try {
        QCoro::Task<TextReading> recognizing = m_recognizer.recognize(std::move(image), asked);
        read = co_await recognizing;
    } catch (const std::exception &error) {
        qCCritical(lcOCR, "OCR failed: %s", qUtf8Printable(describe(error)));
        throw;
    }

    std::vector<RecognizedLine> lines = keptLines(std::move(read.lines), threshold);
    for (RecognizedLine &line : lines) {
        line.box.translate(offset);
        for (RecognizedWord &word : line.words) {
            word.left += offset.x();
            word.right += offset.x();
        }
    }
    for (QRect &divider : read.dividers)
        divider.translate(offset);
    const QList<TextLayout::Row> rows = TextLayout::arrange(lines, read.dividers);
    OCRResult result;
    for (const TextLayout::Row &row : rows)
        result.observations.append(
            {QUuid::createUuid(), row.text, row.confidence, TextObservation::normalisedBox(row.box, size)});
    result.text = TextLayout::text(rows);
    result.recognitionLevel = level;
    result.languagesUsed = asked.languages;
    result.processingTime = double(timer.nsecsElapsed()) / 1e9;
    qCDebug(lcOCR, "OCR completed in %.*fms, %lld observations", 2, result.processingTime * 1000,
        static_cast<long long>(result.observations.size()));
    co_return result;
}

QStringList OCRService::supportedLanguages() const
{
    const QStringList languages = m_recognizer.supportedLanguages();
    if (languages.isEmpty()) {
        qCCritical(lcOCR, "Failed to get supported languages: %s", "no recognition data is installed");
        return {QStringLiteral("en-US")};
    }
    return languages;
}

void OCRService::prepareRecognition()
{
    m_recognizer.prepare(request());
}

TextRecognitionRequest OCRService::request() const
{
    const bool fast = m_settings.recognitionLevel() == RecognitionLevel::fast;
    return {fast ? TextRecognitionRequest::Effort::fast : TextRecognitionRequest::Effort::accurate,
        m_settings.languages(), m_settings.usesLanguageCorrection()};
}

void OCRService::setRecognizing(bool value)
{
    if (m_isRecognizing == value)
        return;
    m_isRecognizing = value;
    emit isRecognizingChanged(value);
}

} // namespace framelark
