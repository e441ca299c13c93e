#include "ocr/PhoneNumberFinder.h"

#include "platform/PlatformError.h"
#include "platform/TextEngines.h"

#include <QLocale>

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
    engines->findPhoneNumbers(utf8.c_str(), m_region.toLatin1().constData(), maxTries,
        [](void *context, int start, int length) {
            auto *f = static_cast<Found *>(context);
            const qsizetype from = utf16Position(f->utf8, start);
            const qsizetype to = utf16Position(f->utf8, start + length);
            f->matches.push_back({from, to - from});
        },
        &found);
    return std::move(found.matches);
}

} // namespace framelark
