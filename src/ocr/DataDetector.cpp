#include "ocr/DataDetector.h"

#include "ocr/TextMatches.h"

#include <algorithm>

namespace framelark {

namespace {

// Links: a scheme, a "www." host, or a host under a common generic top-level
// domain. Country domains are left out on purpose: "main.py", "setup.sh" and
// "README.md" end in one.
const char *const linkRules[] = {
    R"(\b(?:https?|ftp|sftp|ssh|git|file)://[^\s<>"']+)",
    R"(\bwww\d{0,3}\.[A-Za-z0-9-]+(?:\.[A-Za-z0-9-]+)+(?:[/?#][^\s<>"']*)?)",
    R"((?<![@\w.-])(?:[A-Za-z0-9](?:[A-Za-z0-9-]{0,61}[A-Za-z0-9])?\.)+)"
    R"((?:com|org|net|edu|gov|info|biz|io|dev|app|(?:co|com|org|net|ac|gov)\.[a-z]{2})\b(?:/[^\s<>"']*)?)",
};

// Postal addresses: a house number with a named street of a known kind
// ("221B Baker Street", "1600 Amphitheatre Pkwy"); a town, a state and a ZIP
// code ("Mountain View, CA 94043"); a post office box; a British postcode
// ("SW1A 1AA"); a German-style street with its number ("Hauptstraße 5",
// its sharp s as the reader may see it); a French-style numbered street
// ("12 rue de la Paix"); a five-digit postcode and its town after a comma
// (", 10115 Berlin"); an Australian state and postcode ("NSW 2000").
const char *const addressRules[] = {
    R"(\b\d{1,6}[A-Za-z]?\s+(?:[A-Z][A-Za-z'.-]*\s+){1,4})"
    R"((?:Street|St|Avenue|Ave|Road|Rd|Boulevard|Blvd|Lane|Ln|Drive|Dr|Court|Ct|Place|Pl|Square|Sq|Terrace|)"
    R"(Way|Parkway|Pkwy|Highway|Hwy|Circle|Cir)\b)",
    R"(\b[A-Z][a-z]+(?:\s[A-Z][a-z]+)*,\s*)"
    R"((?:AL|AK|AZ|AR|CA|CO|CT|DE|DC|FL|GA|HI|ID|IL|IN|IA|KS|KY|LA|ME|MD|MA|MI|MN|MS|MO|MT|NE|NV|NH|NJ|NM|NY|)"
    R"(NC|ND|OH|OK|OR|PA|RI|SC|SD|TN|TX|UT|VT|VA|WA|WV|WI|WY)\s+\d{5}(?:-\d{4})?\b)",
    R"(\bP\.?\s?[O0]\s?[.,]?\s+Box\s+\d+\b)",
    R"(\b[A-Z]{1,2}\d[A-Z\d]?\s\d[ABD-HJLNP-UW-Z]{2}\b)",
    R"(\b\p{Lu}\p{Ll}+(?:stra(?:ß|ss|B|g|8)e|str\.|weg|gasse|platz|allee|ring|damm)\s+\d{1,4}[a-z]?\b)",
    R"(\b\d{1,4}(?:\s?(?:bis|ter))?,?\s+(?:rue|avenue|boulevard|bd|place|chemin|allée|impasse|quai|route)\s+\p{L})",
    R"(,\s*\d{5}\s+\p{Lu}\p{Ll}{2,})",
    R"(\b(?:NSW|VIC|QLD|SA|WA|TAS|ACT|NT)\s+\d{4}\b)",
};

} // namespace

DataDetector::DataDetector(QStringList phoneRegions)
    : m_phoneNumbers(std::move(phoneRegions))
{
    const auto add = [this](Kind kind, const char *pattern) {
        QRegularExpression expression(
            QString::fromUtf8(pattern), QRegularExpression::UseUnicodePropertiesOption);
        if (expression.isValid())
            m_rules.push_back({kind, std::move(expression)});
    };
    for (const char *pattern : linkRules)
        add(Kind::link, pattern);
    for (const char *pattern : addressRules)
        add(Kind::address, pattern);
}

std::vector<DataDetector::Match> DataDetector::matches(const QString &text) const
{
    std::vector<Match> found;
    for (const Rule &rule : m_rules) {
        QRegularExpressionMatchIterator it = rule.expression.globalMatch(text);
        while (it.hasNext()) {
            const QRegularExpressionMatch m = it.next();
            found.push_back({rule.kind, m.capturedStart(), m.capturedLength()});
        }
    }
    for (const PhoneNumberFinder::Match &m : m_phoneNumbers.find(text))
        found.push_back({Kind::phoneNumber, m.start, m.length});

    return nonOverlapping(std::move(found));
}

} // namespace framelark
