#pragma once

#include "ocr/DataDetector.h"
#include "ocr/PiiDetectionServiceProtocol.h"

#include <QRegularExpression>

#include <optional>

namespace framelark {

// Decides which recognised lines hold personal or secret data (e-mail
// addresses, credential-shaped tokens, file paths, postal addresses, links,
// phone numbers) and where they are. Each such line becomes one region over
// the whole line. Texts never reach the log: only counts, kinds and boxes.
class PiiDetectionService : public PiiDetectionServiceProtocol
{
public:
    // `phoneRegion`: the country whose national phone numbers count (see
    // PhoneNumberFinder).
    explicit PiiDetectionService(QString phoneRegion);

    // The process's service, for the country of the system's locale.
    static PiiDetectionService &shared();

    // A line's box (normalised, bottom-left origin) becomes a rectangle in
    // the units of `imageSize` with a top-left origin, as the picture's own
    // pixels are addressed.
    QList<RedactionRegion> detectPII(const QList<TextObservation> &observations, Size imageSize) const override;

    // The kind of the first test that hits: an e-mail address, then a key,
    // then a file path, then whichever link, address or phone number comes
    // first in the line.
    std::optional<PiiType> classify(const QString &text) const;

private:
    QRegularExpression m_email;
    QRegularExpression m_apiKey;
    QRegularExpression m_filePath;
    DataDetector m_detector;
};

} // namespace framelark
