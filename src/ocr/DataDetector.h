#pragma once

#include "ocr/PhoneNumberFinder.h"

#include <QRegularExpression>
#include <QString>

#include <vector>

namespace framelark {

// Finds links, postal addresses and phone numbers in a line of text. Links
// and addresses come from rule tables of our own (below, in the source),
// kept conservative: a screenshot full of code and file names must not
// light up; phone numbers from PhoneNumberFinder.
class DataDetector
{
public:
    enum class Kind { address, link, phoneNumber };

    struct Match {
        Kind kind = Kind::link;
        qsizetype start = 0; // in UTF-16 code units
        qsizetype length = 0;

        bool operator==(const Match &) const = default;
    };

    // `phoneRegions`: see PhoneNumberFinder.
    explicit DataDetector(QStringList phoneRegions);

    // Every match in the text by its position; where two overlap, the one
    // that starts first (or, starting together, the longer) stays. Throws
    // what PhoneNumberFinder throws.
    std::vector<Match> matches(const QString &text) const;

private:
    struct Rule {
        Kind kind;
        QRegularExpression expression;
    };

    std::vector<Rule> m_rules;
    PhoneNumberFinder m_phoneNumbers;
};

} // namespace framelark
