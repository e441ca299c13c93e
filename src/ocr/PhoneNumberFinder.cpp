#include "ocr/PhoneNumberFinder.h"

#include <QLocale>

#include <phonenumbers/phonenumbermatch.h>
#include <phonenumbers/phonenumbermatcher.h>
#include <phonenumbers/phonenumberutil.h>

namespace framelark {

namespace {

// Each line is short; this only bounds the work on a pathological one.
constexpr int maxTries = 64;

// The UTF-16 position of a UTF-8 byte offset into `utf8`.
qsizetype utf16Position(const std::string &utf8, int byteOffset)
{
    return QString::fromUtf8(utf8.data(), byteOffset).size();
}

} // namespace

PhoneNumberFinder::PhoneNumberFinder(QString region)
    : m_region(region.isEmpty() ? QStringLiteral("ZZ") : region.toUpper())
{ }

QString PhoneNumberFinder::systemRegion()
{
    const QLocale::Territory territory = QLocale::system().territory();
    if (territory == QLocale::AnyTerritory)
        return {};
    return QLocale::territoryToCode(territory);
}

std::vector<PhoneNumberFinder::Match> PhoneNumberFinder::find(const QString &text) const
{
    using i18n::phonenumbers::PhoneNumberMatch;
    using i18n::phonenumbers::PhoneNumberMatcher;
    using i18n::phonenumbers::PhoneNumberUtil;

    const std::string utf8 = text.toStdString();
    PhoneNumberMatcher matcher(
        *PhoneNumberUtil::GetInstance(), utf8, m_region.toStdString(), PhoneNumberMatcher::VALID, maxTries);
    std::vector<Match> matches;
    PhoneNumberMatch match;
    while (matcher.HasNext() && matcher.Next(&match)) {
        const qsizetype start = utf16Position(utf8, match.start());
        const qsizetype end = utf16Position(utf8, match.start() + match.length());
        matches.push_back({start, end - start});
    }
    return matches;
}

} // namespace framelark
