#pragma once

#include <QString>
#include <QStringList>

#include <vector>

namespace framelark {

// Finds phone numbers in text with libphonenumber: numbers written in
// international form anywhere, and national ones of the given regions ("US",
// "DE"). Only numbers that are valid for their country count; short local
// numbers, order numbers and dates do not.
class PhoneNumberFinder
{
public:
    struct Match {
        qsizetype start = 0; // in UTF-16 code units
        qsizetype length = 0;

        bool operator==(const Match &) const = default;
    };

    // `regions`: ISO 3166 country codes whose national numbers count;
    // unknown ones find only international numbers.
    explicit PhoneNumberFinder(QStringList regions);

    // Every number found, by position; where numbers of two regions
    // overlap, the one that starts first (or, starting together, the
    // longer) stays.
    // Throws PlatformError when the matcher can't be loaded (the text
    // engines module is missing).
    std::vector<Match> find(const QString &text) const;

    // The country of the system's locale ("US"), or empty.
    static QString systemRegion();
    // The country a language tag names ("vi-VN" gives "VN"), or empty.
    static QString regionOfLanguage(const QString &tag);
    // Where numbers are looked for in text read in the given languages: the
    // system's country, the languages' countries, then the countries whose
    // numbers a screenshot holds most often, whatever the locale says.
    static QStringList regionsFor(const QStringList &languageTags);

private:
    QStringList m_regions;
};

} // namespace framelark
