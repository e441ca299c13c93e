#include "ocr/PhoneNumberFinder.h"

#include "ocr/TextMatches.h"
#include "platform/PlatformError.h"
#include "platform/TextEngines.h"

#include <QLocale>
#include <QRegularExpression>

#include <algorithm>

namespace framelark {

namespace {

// Each line is short; this only bounds the work on a pathological one.
constexpr int maxTries = 64;

// No country's numbers have fewer digits, country code included: a line
// with fewer holds none, and is not handed to the matcher once per region.
constexpr int minimumDigits = 6;

// The most populous countries and those most online, with the languages
// the program reads: a user's screenshots hold their numbers whatever the
// locale says (a desktop left at C, a contact abroad).
const char *const commonRegions[] = {"US", "GB", "DE", "FR", "IN", "JP", "AU", "VN", "CA", "ES", "IT", "BR", "CN",
    "MX", "NL", "KR"};

// The UTF-16 position of a UTF-8 byte offset into `utf8`.
qsizetype utf16Position(const std::string &utf8, int byteOffset)
{
    return QString::fromUtf8(utf8.data(), byteOffset).size();
}

// A date or a time of day, which a matcher that knows a country's numbers
// by their digits alone takes for part of one ("14:32 - 2024-03-15" holds
// ten digits that make an Indian number).
bool holdsDateOrTime(const QString &text, const PhoneNumberFinder::Match &match)
{
    static const QRegularExpression dateOrTime(QStringLiteral(
        R"(\b(?:19|20)\d\d[./-](?:0?[1-9]|1[0-2])[./-](?:0?[1-9]|[12]\d|3[01])\b)"
        R"(|\b(?:0?[1-9]|[12]\d|3[01])[./-](?:0?[1-9]|1[0-2])[./-](?:19|20)\d\d\b)"
        R"(|\b(?:0?[1-9]|1[0-2])[./-](?:0?[1-9]|[12]\d|3[01])[./-](?:19|20)\d\d\b)"
        R"(|\b\d{1,2}:\d\d\b)"));
    // Two characters before the match show a time it starts inside ("14:").
    const qsizetype from = std::max<qsizetype>(0, match.start - 3);
    return dateOrTime.match(text.mid(from, match.start - from + match.length)).hasMatch();
}

int digitCount(const QString &text)
{
    return int(std::count_if(text.begin(), text.end(), [](QChar c) { return c.isDigit(); }));
}

} // namespace

PhoneNumberFinder::PhoneNumberFinder(QStringList regions)
{
    for (const QString &region : regions) {
        const QString code = region.trimmed().toUpper();
        if (!code.isEmpty() && !m_regions.contains(code))
            m_regions.append(code);
    }
    // International numbers are found whatever the regions.
    if (m_regions.isEmpty())
        m_regions.append(QStringLiteral("ZZ"));
}

QString PhoneNumberFinder::systemRegion()
{
    const QLocale::Territory territory = QLocale::system().territory();
    if (territory == QLocale::AnyTerritory)
        return {};
    return QLocale::territoryToCode(territory);
}

QString PhoneNumberFinder::regionOfLanguage(const QString &tag)
{
    const QStringList parts = tag.split(QRegularExpression(QStringLiteral("[-_]")));
    for (qsizetype i = 1; i < parts.size(); ++i) {
        if (parts[i].size() == 2 && parts[i].front().isLetter())
            return parts[i].toUpper();
    }
    return {};
}

QStringList PhoneNumberFinder::regionsFor(const QStringList &languageTags)
{
    QStringList regions;
    const auto add = [&regions](const QString &region) {
        if (!region.isEmpty() && !regions.contains(region))
            regions.append(region);
    };
    add(systemRegion());
    for (const QString &tag : languageTags)
        add(regionOfLanguage(tag));
    for (const char *region : commonRegions)
        add(QString::fromLatin1(region));
    return regions;
}

std::vector<PhoneNumberFinder::Match> PhoneNumberFinder::find(const QString &text) const
{
    if (digitCount(text) < minimumDigits)
        return {};
    QString error;
    const TextEngines *engines = TextEngines::load(&error);
    // A line passed over would be a phone number left showing.
    if (!engines)
        throw PlatformError(QStringLiteral("Phone numbers can't be looked for: %1").arg(error));
    struct Found {
        const std::string &utf8;
        std::vector<Match> matches;
    };
    const std::string utf8 = text.toStdString();
    Found found {utf8, {}};
    for (const QString &region : m_regions) {
        engines->findPhoneNumbers(utf8.c_str(), region.toLatin1().constData(), maxTries,
            [](void *context, int start, int length) {
                auto *f = static_cast<Found *>(context);
                const qsizetype from = utf16Position(f->utf8, start);
                const qsizetype to = utf16Position(f->utf8, start + length);
                f->matches.push_back({from, to - from});
            },
            &found);
    }
    std::erase_if(found.matches, [&](const Match &m) { return holdsDateOrTime(text, m); });
    return nonOverlapping(std::move(found.matches));
}

} // namespace framelark
