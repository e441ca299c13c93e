/*
 * Reads each kind of stored setting from the QVariant that QSettings gives back, which is often a
 * string. Each reader accepts the forms its kind allows. It logs anything else through damaged()
 * and returns none, so the setting keeps its value. The folder and file kinds reuse the text
 * reader, and float reuses the double one.
 */
#include "platform/StoredSetting.h"

#include "core/StoredValues.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>

#include <cmath>

namespace framelark {

namespace {

std::nullopt_t damaged(const char *key, const QVariant &stored, const QLoggingCategory &log)
{
    qCWarning(log) << "Ignoring damaged setting" << key << stored;
    return std::nullopt;
}

// A text or a number, as text.
std::optional<QString> storedText(const QVariant &stored, const char *key, const QLoggingCategory &log)
{
    if (stored.typeId() == QMetaType::QString || isStoredNumber(stored))
        return stored.toString();
    return damaged(key, stored, log);
}

} // namespace

std::optional<QString> StoredKind<QString>::read(const QVariant &stored, const char *key, const QLoggingCategory &log)
{
    auto text = storedText(stored, key, log);
    // An empty text reads as none without a warning, so an empty key counts as unset.
    if (!text || text->isEmpty())
        return std::nullopt;
    return text;
}

std::optional<double> StoredKind<double>::read(const QVariant &stored, const char *key, const QLoggingCategory &log)
{
    if (const auto number = storedNumber(stored))
        return number;
    return damaged(key, stored, log);
}

std::optional<float> StoredKind<float>::read(const QVariant &stored, const char *key, const QLoggingCategory &log)
{
    if (const auto number = StoredKind<double>::read(stored, key, log))
        return float(*number);
    return std::nullopt;
}

std::optional<bool> StoredKind<bool>::read(const QVariant &stored, const char *key, const QLoggingCategory &log)
{
    if (const auto value = storedBoolean(stored))
        return value;
    return damaged(key, stored, log);
}

std::optional<qint64> StoredKind<qint64>::read(const QVariant &stored, const char *key, const QLoggingCategory &log)
{
    if (isStoredNumber(stored) || stored.typeId() == QMetaType::QString) {
        const QString text = stored.toString().trimmed();
        bool ok = false;
        // " 42 " reads as 42 after trimming; "3.7" fails here and falls through to the fractional
        // path below.
        const qint64 whole = text.toLongLong(&ok);
        if (ok)
            return whole;
        // A fractional number is cut toward zero, as a typed integer read does.
        const double number = text.toDouble(&ok);
        // The bound keeps the cast within qint64's range; NaN, infinities and larger magnitudes
        // are reported as damaged. For example, -3.7 becomes -3.
        if (ok && std::isfinite(number) && std::abs(number) < 9.2e18)
            return qint64(number);
    }
    return damaged(key, stored, log);
}

std::optional<QUrl> StoredKind<QUrl>::read(const QVariant &stored, const char *key, const QLoggingCategory &log)
{
    const auto path = storedText(stored, key, log);
    if (!path)
        return std::nullopt;
    // An empty or relative path would resolve against the working directory,
    // wherever the program happened to be started from.
    if (!QDir::isAbsolutePath(*path)) {
        qCWarning(log) << "Ignoring a folder that is not an absolute path for" << key << *path;
        return std::nullopt;
    }
    return QUrl::fromLocalFile(*path);
}

std::optional<std::optional<QUrl>> StoredKind<std::optional<QUrl>>::read(
    const QVariant &stored, const char *key, const QLoggingCategory &log)
{
    // Unlike the folder kind, a relative path is accepted; an empty one reads as none, as if no
    // file was chosen.
    if (const auto path = StoredKind<QString>::read(stored, key, log))
        return QUrl::fromLocalFile(*path);
    return std::nullopt;
}

std::optional<QStringList> StoredKind<QStringList>::read(const QVariant &stored, const char *, const QLoggingCategory &)
{
    // A string is encoded as UTF-8 so that JSON typed into the file parses the same as stored
    // bytes.
    const QByteArray json = stored.typeId() == QMetaType::QString ? stored.toString().toUtf8() : stored.toByteArray();
    const QJsonDocument document = QJsonDocument::fromJson(json);
    if (!document.isArray())
        return std::nullopt;
    QStringList texts;
    for (const QJsonValue &value : document.array()) {
        // One non-string element, as in ["a", 1], rejects the whole list; this reader logs
        // nothing.
        if (!value.isString())
            return std::nullopt;
        texts.append(value.toString());
    }
    if (texts.isEmpty())
        return std::nullopt;
    return texts;
}

QVariant StoredKind<QStringList>::written(const QStringList &value)
{
    // Compact form, for example ["a","b"], with no whitespace.
    return QJsonDocument(QJsonArray::fromStringList(value)).toJson(QJsonDocument::Compact);
}

} // namespace framelark
