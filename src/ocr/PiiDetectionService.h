#pragma once

#include "ocr/DataDetector.h"
#include "ocr/PiiDetectionServiceProtocol.h"

#include <QRegularExpression>

#include <optional>
#include <vector>

namespace framelark {

// Decides which recognised lines hold personal or secret data (e-mail
// addresses, credential-shaped tokens, file paths, postal addresses, links,
// phone numbers) and where they are. Each such line becomes one region over
// the whole line, all the pieces the reader split it into and what lies
// between them. Texts never reach the log: only counts, kinds and boxes.
//
// Recognised small print comes back lightly damaged: a blank after a dot or
// a slash, an underscore read as a blank, "I" read as "l", a slash as "l".
// A line that still looks like one of the kinds counts: leaving a secret
// readable costs more than covering a harmless line.
class PiiDetectionService : public PiiDetectionServiceProtocol
{
public:
    // `phoneRegions`: the countries whose national phone numbers count (see
    // PhoneNumberFinder).
    explicit PiiDetectionService(QStringList phoneRegions);

    // The countries whose phone numbers the program looks for: the system's,
    // the reading languages' and the common ones.
    static QStringList phoneRegions();

    // The languages lines are read in to look for personal data, whatever
    // the user chose for capturing text.
    static QStringList readingLanguages();

    // A line's box (normalised, bottom-left origin) becomes a rectangle in
    // the units of `imageSize` with a top-left origin, as the picture's own
    // pixels are addressed.
    QList<RedactionRegion> detectPII(const QList<TextObservation> &observations, Size imageSize) const override;

    // The kind of the first test that hits: an e-mail address, then a key,
    // then a file path, then whichever link, address or phone number comes
    // first in the line; then the same on the line with the blanks beside
    // punctuation taken out; then the damaged shapes of each kind.
    std::optional<PiiType> classify(const QString &text) const;

private:
    struct KeyShape {
        QRegularExpression expression;
        // Body characters the token has at least.
        int minimum = 0;
    };

    std::optional<PiiType> classifyExactly(const QString &text) const;
    std::optional<PiiType> classifyDamaged(const QString &text) const;
    bool holdsDamagedKey(const QString &text) const;
    bool holdsDamagedPhoneNumber(const QString &text) const;

    QRegularExpression m_email;
    QRegularExpression m_apiKey;
    QRegularExpression m_filePath;
    DataDetector m_detector;
    QRegularExpression m_damagedEmail;
    QRegularExpression m_damagedLink;
    QRegularExpression m_damagedPath;
    QRegularExpression m_labelledPhone;
    std::vector<KeyShape> m_damagedKeys;
};

} // namespace framelark
