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

// Postal addresses, in the forms North America, Britain, Australia and the
// countries of Europe write them:
// - a house number with a named street of a known kind ("221B Baker Street",
//   "1600 Amphitheatre Pkwy");
// - a town, a state and a ZIP code ("Mountain View, CA 94043");
// - a post office box;
// - a British postcode ("SW1A 1AA");
// - a street whose name ends in its kind, then its number, as German, Dutch
//   and Nordic streets are written ("Hauptstraße 5", its sharp s as the
//   reader may see it: "StraBe", "StralSe", "Strafie", but not the words
//   "strafe" and "-strate"; "Keizersgracht 123", "Drottninggatan 5"), or
//   with the kind as a word of its own ("Mariahilfer Straße 1", where
//   "Strafe" and "Strae" are more ways the reader sees it);
// - a number, then a street of a French kind ("12 rue de la Paix",
//   "14 Rue de Rivoli", "7, quai d'Orsay");
// - the kind first, the name, then the number, as Italian, Spanish,
//   Portuguese, Belgian and Polish streets are written ("Via Roma 15",
//   "Calle de Alcalá, 45", "Rue de la Loi 16", "ul. Marszałkowska 10"); where
//   the kind is an English word too ("via", "place"), the number ends the
//   address (the line, a comma, a postcode after it), so that "sent via
//   Slack 3 times" stays plain;
// - a postcode and its town: five digits after a comma or a full stop (which
//   the reader makes of a comma in small print), or alone on a line as an
//   address's last line ("75004 Paris", "75004 PARIS" as French mail writes
//   it); four digits after a house number and a comma with the town ending
//   the line ("Stephansplatz 1, 1010 Wien", but not a date's year, "March
//   15, 2024 Update"), alone on a line with a town of one word unless they
//   make a year ("1060 Wien"), or after a country's letter ("CH-8001
//   Zürich"); Dutch, Portuguese, Polish and Swedish postcodes ("1015 CJ
//   Amsterdam", "1100-053 Lisboa", "00-590 Warszawa", "111 51 Stockholm")
//   after a comma or alone;
// - an Australian state and postcode ("NSW 2000").
// A year and a word ("Spring 2024", "2024 Plans"), a date, a decimal number
// and an order number are none of them.
const char *const addressRules[] = {
    R"(\b\d{1,6}[A-Za-z]?\s+(?:[A-Z][A-Za-z'.-]*\s+){1,4})"
    R"((?:Street|St|Avenue|Ave|Road|Rd|Boulevard|Blvd|Lane|Ln|Drive|Dr|Court|Ct|Place|Pl|Square|Sq|Terrace|)"
    R"(Way|Parkway|Pkwy|Highway|Hwy|Circle|Cir)\b)",
    R"(\b[A-Z][a-z]+(?:\s[A-Z][a-z]+)*,\s*)"
    R"((?:AL|AK|AZ|AR|CA|CO|CT|DE|DC|FL|GA|HI|ID|IL|IN|IA|KS|KY|LA|ME|MD|MA|MI|MN|MS|MO|MT|NE|NV|NH|NJ|NM|NY|)"
    R"(NC|ND|OH|OK|OR|PA|RI|SC|SD|TN|TX|UT|VT|VA|WA|WV|WI|WY)\s+\d{5}(?:-\d{4})?\b)",
    R"(\bP\.?\s?[O0]\s?[.,]?\s+Box\s+\d+\b)",
    R"(\b[A-Z]{1,2}\d[A-Z\d]?\s\d[ABD-HJLNP-UW-Z]{2}\b)",
    // Streets named with their kind, then the number (three digits at most:
    // four are a year).
    R"(\b\p{Lu}\p{Ll}+(?:stra(?:ß|ss|fi|fš|lS|fS|IS|[^\sft\d])e|str\.|weg|gasse|platz|allee|damm|ufer|chaussee|markt|)"
    R"(straat|laan|gracht|plein|kade|dijk|singel|steeg|vej|vägen|gatan|gata|veien)\s+\d{1,3}[a-z]?\b)",
    // Kinds that end English words too ("String 3 of 5", "Offering 2 new
    // plans"): the number ends the address.
    R"(\b\p{Lu}\p{Ll}+(?:ring|gade)\s+\d{1,3}[a-z]?(?=\s*(?:$|[,;.)]|\d{4,5}\b)))",
    R"(\b\p{Lu}\p{Ll}+\s+(?:Stra(?:ß|ss|fi|fš|lS|fS|IS|[^\s\d])?e|Str\.|Weg|Gasse|Platz|Allee|Damm|Ufer|Markt)\s+)"
    R"(\d{1,3}[a-z]?\b)",
    // A number, then a French kind of street and its name.
    R"(\b\d{1,4}(?:\s?(?:bis|ter))?,?\s+(?:rue|avenue|boulevard|bd|place|chemin|allée|impasse|quai|route)\s+\p{L})",
    R"(\b\d{1,4}(?:\s?(?:bis|ter|[A-Z]))?,?\s+)"
    R"((?:Rue|Avenue|Av\.|Boulevard|Bd|Chemin|Allée|Impasse|Quai|Cours|Place|Route|Passage)\s+)"
    R"((?:(?:de\s+la|du|des|de|la|le|les)\s+|(?:de\s+)?[dl]['’]\s?)?\p{Lu})",
    // The kind first, then the name (capitalised words and the small words
    // between them), then the number.
    R"((?:\b(?:[Vv]iale|[Pp]iazza|[Pp]iazzale|[Vv]icolo|[Cc]alle|[Aa]venida|Avda\.|[Pp]aseo|[Cc]arrer|[Rr]ua|)"
    R"([Tt]ravessa|[Pp]raça|Rue|Chemin|Quai|Allée|Boulevard|ul\.|al\.)\s+|\bC/\s*))"
    R"((?:(?:de\s+la|del|della|delle|dello|dei|degli|di|de|da|do|dos|das|du|des|la|las|los|le|les|el)\s+)"
    R"(|(?:dell|d|l|sant)['’]\s?|\p{Lu}[\p{L}'’.-]*\s+){0,4}\p{Lu}[\p{L}'’.-]*,?\s+\d{1,4}[A-Za-z]?\b)",
    R"(\b(?:[Vv]ia|[Cc]orso|[Ll]argo|[Pp]laza|Place|Avenue|Route)\s+)"
    R"((?:(?:de\s+la|del|della|delle|dello|dei|degli|di|de|da|du|des|la|las|los|le|les|el)\s+)"
    R"(|(?:dell|d|l|sant)['’]\s?|\p{Lu}[\p{L}'’.-]*\s+){0,4}\p{Lu}[\p{L}'’.-]*,?\s+\d{1,4}[A-Za-z]?)"
    R"((?:/\w+)?(?=\s*(?:$|[,;.)]|\d{4,5}\b)))",
    // Postcodes and their towns.
    R"((?:,\s*|\.\s+)\d{5}\s+(?:\p{Lu}\p{Ll}{2,}|\p{Lu}{4,}\b))",
    R"(^\W{0,2}\d{5}\s+(?:\p{Lu}\p{Ll}{2,}|\p{Lu}{3,})(?:[\s-]+(?:\p{Lu}\p{Ll}+|\p{Lu}{2,}|\d{1,2}))*)"
    R"((?:,\s*\p{Lu}\p{Ll}+)?\s*$)",
    R"((?<!January\s|February\s|March\s|April\s|May\s|June\s|July\s|August\s|September\s|October\s|)"
    R"(November\s|December\s|Jan\s|Feb\s|Mar\s|Apr\s|Jun\s|Jul\s|Aug\s|Sep\s|Sept\s|Oct\s|Nov\s|Dec\s))"
    R"(\b\d{1,4}[A-Za-z]?(?:,\s*|\.\s+)\d{4}\s+\p{Lu}\p{Ll}{2,}(?:[\s-]\p{Lu}\p{Ll}+)?\s*(?:$|,))",
    R"(^\W{0,2}(?!19\d\d|20\d\d)\d{4}\s+\p{Lu}\p{Ll}{2,}(?:\s+\p{Lu})?\s*$)",
    R"(\b(?:A|B|CH|D|DK|F|FIN|I|L|N|NL|P|S)-\d{4,5}\s+\p{Lu}\p{Ll}{2,})",
    R"((?:^\W{0,2}|[,.;:]\s*)(?:\d{4}\s?\p{Lu}[\p{Lu}j]|\d{4}-\d{3}|\d{2}-\d{3}|\d{3}\s\d{2})\s+\p{Lu}\p{Ll}{2,})",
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
