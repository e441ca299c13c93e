#pragma once

#include <QString>

#include <vector>

namespace framelark {

// Finds phone numbers in text with libphonenumber: numbers written in
// international form anywhere, and national ones of the given region ("US",
// "DE"). Only numbers that are valid for their country count; short local
// numbers, order numbers and dates do not.
class PhoneNumberFinder
{
public:
    struct Match {
        qsizetype start = 0; // in UTF-16 code units
        qsizetype length = 0;
    };

    // `region`: an ISO 3166 country code; empty or unknown finds only
    // international numbers.
    explicit PhoneNumberFinder(QString region);

    // Throws PlatformError when the matcher can't be loaded (the text
    // engines module is missing).
    std::vector<Match> find(const QString &text) const;

    // The country of the system's locale ("US"), or empty.
    static QString systemRegion();

private:
    QString m_region;
};

} // namespace framelark
