/*
 * Maps language tags to the names of Tesseract's language data and back through one table, and
 * lists which of those data files a tessdata folder holds. A tag is reduced to its lowercased
 * primary subtag, and Chinese alone also looks at the later subtags. Lookups in both directions
 * take the first matching row, so the table's order decides both the reverse tag and the order of
 * installed().
 */
#include "platform/TesseractLanguages.h"

#include <QDir>
#include <QRegularExpression>

#include <array>

namespace framelark {

namespace {

// One row links a primary subtag to a data name and the tag offered for it. Rows may share a data
// name ("nb" and "no" both give "nor").
struct Language {
    const char *language; // the primary language subtag
    const char *dataName;
    const char *tag; // the tag offered for the data
};

// The languages with data of their own in Tesseract's collection, English
// first. Chinese has two entries, told apart by script or region.
constexpr std::array languages {
    Language {"en", "eng", "en-US"},
    Language {"vi", "vie", "vi-VN"},
    Language {"de", "deu", "de-DE"},
    Language {"fr", "fra", "fr-FR"},
    Language {"es", "spa", "es-ES"},
    Language {"it", "ita", "it-IT"},
    Language {"pt", "por", "pt-BR"},
    Language {"nl", "nld", "nl-NL"},
    Language {"sv", "swe", "sv-SE"},
    Language {"da", "dan", "da-DK"},
    Language {"nb", "nor", "nb-NO"},
    Language {"no", "nor", "nb-NO"},
    Language {"fi", "fin", "fi-FI"},
    Language {"pl", "pol", "pl-PL"},
    Language {"cs", "ces", "cs-CZ"},
    Language {"sk", "slk", "sk-SK"},
    Language {"hu", "hun", "hu-HU"},
    Language {"ro", "ron", "ro-RO"},
    Language {"hr", "hrv", "hr-HR"},
    Language {"sl", "slv", "sl-SI"},
    Language {"sr", "srp", "sr-RS"},
    Language {"bg", "bul", "bg-BG"},
    Language {"ru", "rus", "ru-RU"},
    Language {"uk", "ukr", "uk-UA"},
    Language {"el", "ell", "el-GR"},
    Language {"tr", "tur", "tr-TR"},
    Language {"et", "est", "et-EE"},
    Language {"lv", "lav", "lv-LV"},
    Language {"lt", "lit", "lt-LT"},
    Language {"ca", "cat", "ca-ES"},
    Language {"id", "ind", "id-ID"},
    Language {"ms", "msa", "ms-MY"},
    Language {"ar", "ara", "ar-SA"},
    Language {"he", "heb", "he-IL"},
    Language {"fa", "fas", "fa-IR"},
    Language {"hi", "hin", "hi-IN"},
    Language {"th", "tha", "th-TH"},
    Language {"ja", "jpn", "ja-JP"},
    Language {"ko", "kor", "ko-KR"},
    Language {"zh", "chi_sim", "zh-Hans"},
    Language {"zh", "chi_tra", "zh-Hant"},
};

// Scans the subtags after the language, and the first telling one decides. "zh-TW" gives true,
// "zh-Hans-TW" false because Hans comes first, and plain "zh" false, so simplified.
bool isTraditionalChinese(const QStringList &subtags)
{
    for (const QString &subtag : subtags.mid(1)) {
        const QString s = subtag.toLower();
        if (s == u"hant" || s == u"tw" || s == u"hk" || s == u"mo")
            return true;
        if (s == u"hans")
            return false;
    }
    return false;
}

} // namespace

std::optional<QString> TesseractLanguages::dataName(const QString &tag)
{
    // Splitting on both "-" and "_" makes "pt_BR" and "pt-BR" both give "pt". A blank tag yields
    // one empty subtag, so it gets no data name.
    const QStringList subtags = tag.trimmed().split(QRegularExpression(QStringLiteral("[-_]")));
    const QString language = subtags.value(0).toLower();
    if (language.isEmpty())
        return std::nullopt;
    // Chinese is settled before the table because two rows share "zh": the loop would always stop
    // at chi_sim.
    if (language == u"zh")
        return isTraditionalChinese(subtags) ? QStringLiteral("chi_tra") : QStringLiteral("chi_sim");
    for (const Language &entry : languages) {
        if (language == QLatin1String(entry.language))
            return QString::fromLatin1(entry.dataName);
    }
    return std::nullopt;
}

std::optional<QString> TesseractLanguages::tag(const QString &dataName)
{
    // The first row with the name wins, so "nor" gives "nb-NO".
    for (const Language &entry : languages) {
        if (dataName == QLatin1String(entry.dataName))
            return QString::fromLatin1(entry.tag);
    }
    return std::nullopt;
}

QStringList TesseractLanguages::installed(const QString &dataPath)
{
    const QDir folder(dataPath);
    QStringList names;
    for (const Language &entry : languages) {
        const QString name = QString::fromLatin1(entry.dataName);
        // The check for a name already listed keeps "nor", which has two rows, from appearing
        // twice.
        if (!names.contains(name) && folder.exists(name + QStringLiteral(".traineddata")))
            names.append(name);
    }
    return names;
}

} // namespace framelark
