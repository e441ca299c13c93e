#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace framelark {

// Language tags ("en-US", "zh-Hant") and the names of Tesseract's language
// data ("eng", "chi_tra").
class TesseractLanguages
{
public:
    // The data name for a tag, by its language (and, for Chinese, its script
    // or region); none for languages without data of their own.
    static std::optional<QString> dataName(const QString &tag);
    // The tag that stands for a data name ("eng": "en-US"); none for data
    // that is no language ("osd", "equ") or is unknown here.
    static std::optional<QString> tag(const QString &dataName);
    // The data names found in a tessdata folder, in the order of the table
    // above (English first).
    static QStringList installed(const QString &dataPath);
};

} // namespace framelark
