#include "ocr/PiiDetectionService.h"

#include "ocr/OCRLogging.h"

namespace framelark {

namespace {

const char *const emailPattern = R"([A-Za-z0-9._%+-]+@[A-Za-z0-9.-]+\.[A-Za-z]{2,})";

// Credentials of widely used services, by the prefix each service gives its
// tokens: cloud access key ids, source-hosting tokens, payment keys, chat
// bot tokens, map and cloud API keys, AI service keys (two forms), workspace
// integration secrets, package registry tokens, mail service keys, and any
// HTTP bearer token.
const char *const apiKeyPattern = "(?:"
                                  "AKIA[A-Z0-9]{12,}"
                                  "|gh[pousr]_[A-Za-z0-9]{20,}"
                                  "|(?:sk|pk)_(?:test|live)_[A-Za-z0-9]{20,}"
                                  "|xox[baps]-[A-Za-z0-9_-]{10,}"
                                  "|AIza[A-Za-z0-9_-]{30,}"
                                  "|sk-or-v1-[A-Za-z0-9_-]{20,}"
                                  "|sk-[A-Za-z0-9_-]{20,}"
                                  "|secret_[A-Za-z0-9]{20,}"
                                  "|npm_[A-Za-z0-9]{30,}"
                                  R"(|SG\.[A-Za-z0-9_-]{15,}\.[A-Za-z0-9_-]{30,})"
                                  R"(|Bearer\s+[A-Za-z0-9_.-]{20,})"
                                  ")";

// A path under the home folder or a system root, a drive path, or two or
// more folders and a file name with an extension.
const char *const filePathPattern
    = R"((?:~|/(?:Users|home|var|tmp|opt|etc|Library|Applications|Volumes))/\S{2,})"
      R"(|[A-Z]:[ ]?[/\\]\S{2,})"
      R"(|(?:[A-Za-z][\w.-]*/){2,}[\w.-]+\.[a-zA-Z]{1,10})";

QRegularExpression compile(const char *pattern)
{
    return QRegularExpression(QString::fromUtf8(pattern), QRegularExpression::UseUnicodePropertiesOption);
}

bool hits(const QRegularExpression &expression, const QString &text)
{
    return expression.isValid() && expression.match(text).hasMatch();
}

QString describe(const Rect &r, int precision)
{
    return QStringLiteral("(%1,%2,%3,%4)")
        .arg(r.x, 0, 'f', precision)
        .arg(r.y, 0, 'f', precision)
        .arg(r.width, 0, 'f', precision)
        .arg(r.height, 0, 'f', precision);
}

} // namespace

PiiDetectionService::PiiDetectionService(QString phoneRegion)
    : m_email(compile(emailPattern))
    , m_apiKey(compile(apiKeyPattern))
    , m_filePath(compile(filePathPattern))
    , m_detector(std::move(phoneRegion))
{ }

PiiDetectionService &PiiDetectionService::shared()
{
    static auto *instance = new PiiDetectionService(PhoneNumberFinder::systemRegion());
    return *instance;
}

std::optional<PiiType> PiiDetectionService::classify(const QString &text) const
{
    if (hits(m_email, text))
        return PiiType::email;
    if (hits(m_apiKey, text))
        return PiiType::apiKey;
    if (hits(m_filePath, text))
        return PiiType::filePath;
    for (const DataDetector::Match &match : m_detector.matches(text)) {
        switch (match.kind) {
        case DataDetector::Kind::address:
            return PiiType::address;
        case DataDetector::Kind::link:
            return PiiType::url;
        case DataDetector::Kind::phoneNumber:
            return PiiType::phone;
        }
    }
    return std::nullopt;
}

QList<RedactionRegion> PiiDetectionService::detectPII(
    const QList<TextObservation> &observations, Size imageSize) const
{
    qCDebug(lcPiiDetection, "PII detect: %lld observations, imageSize=%.*fx%.*f",
        static_cast<long long>(observations.size()), 0, imageSize.width, 0, imageSize.height);
    QList<RedactionRegion> regions;
    for (const TextObservation &observation : observations) {
        const std::optional<PiiType> type = classify(observation.text);
        if (!type)
            continue;
        const Rect &box = observation.boundingBox;
        const Rect bottomUp {box.x * imageSize.width, box.y * imageSize.height, box.width * imageSize.width,
            box.height * imageSize.height};
        const Rect rect = flipY(bottomUp, imageSize.height);
        qCDebug(lcPiiDetection, "  PII[%s] bbox=%s \u2192 rect=%s", qUtf8Printable(rawValue(*type)),
            qUtf8Printable(describe(box, 3)), qUtf8Printable(describe(rect, 0)));
        regions.append({QUuid::createUuid(), *type, rect, observation.text});
    }
    qCDebug(lcPiiDetection, "PII detect: found %lld regions", static_cast<long long>(regions.size()));
    return regions;
}

} // namespace framelark
