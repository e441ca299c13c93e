#pragma once

#include "core/CaseList.h"
#include "platform/SettingsWriter.h"

#include <QLoggingCategory>
#include <QSettings>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QVariant>

#include <algorithm>
#include <optional>
#include <utility>

namespace framelark {

// How a value of one kind is kept in the settings file. The file keeps every
// value as text, so what a hand edit or an older version wrote comes back as
// text and is read here the same way for every setting of the kind. A value
// that cannot be read as its kind is reported under `log` and reads as none:
// the setting keeps the value it has, or its initial one.
template<typename T> struct StoredKind;

// A text; a number reads as its text, an empty text as none.
template<> struct StoredKind<QString> {
    static std::optional<QString> read(const QVariant &stored, const char *key, const QLoggingCategory &log);
    static QVariant written(const QString &value) { return value; }
};

// A number; infinities read as such (the setting's range holds them).
template<> struct StoredKind<double> {
    static std::optional<double> read(const QVariant &stored, const char *key, const QLoggingCategory &log);
    static QVariant written(double value) { return value; }
};

template<> struct StoredKind<float> {
    static std::optional<float> read(const QVariant &stored, const char *key, const QLoggingCategory &log);
    static QVariant written(float value) { return value; }
};

// "true", "yes", "false", "no" in any case, or a number (not 0 is true).
template<> struct StoredKind<bool> {
    static std::optional<bool> read(const QVariant &stored, const char *key, const QLoggingCategory &log);
    static QVariant written(bool value) { return value; }
};

// A whole number; a fractional one is cut toward zero.
template<> struct StoredKind<qint64> {
    static std::optional<qint64> read(const QVariant &stored, const char *key, const QLoggingCategory &log);
    static QVariant written(qint64 value) { return value; }
};

// A folder, stored as its absolute path.
template<> struct StoredKind<QUrl> {
    static std::optional<QUrl> read(const QVariant &stored, const char *key, const QLoggingCategory &log);
    static QVariant written(const QUrl &value) { return value.toLocalFile(); }
};

// A file that may be chosen, stored as its path; none is no key at all.
template<> struct StoredKind<std::optional<QUrl>> {
    static std::optional<std::optional<QUrl>> read(
        const QVariant &stored, const char *key, const QLoggingCategory &log);
    static QVariant written(const std::optional<QUrl> &value)
    {
        return value ? QVariant(value->toLocalFile()) : QVariant();
    }
};

// Texts in order, stored as a compact JSON array (a hand-edited file may
// hold the JSON as text); anything but a non-empty array of texts is none.
template<> struct StoredKind<QStringList> {
    static std::optional<QStringList> read(const QVariant &stored, const char *key, const QLoggingCategory &log);
    static QVariant written(const QStringList &value);
};

// A case of an enumeration with raw values, stored as its raw value; any
// other text is none.
template<typename Enum>
requires requires
{
    CaseList<Enum>::cases;
}
struct StoredKind<Enum> {
    static std::optional<Enum> read(const QVariant &stored, const char *key, const QLoggingCategory &log)
    {
        if (const auto raw = StoredKind<QString>::read(stored, key, log))
            return fromRawValue<Enum>(*raw);
        return std::nullopt;
    }
    static QVariant written(Enum value) { return rawValue(value); }
};

// How a value read or assigned is taken. A number outside the range its
// control offers becomes the nearest end of it.
struct Within {
    double lowest;
    double highest;
    template<typename T> T operator()(T value) const { return std::clamp(value, T(lowest), T(highest)); }
};
struct AsGiven {
    template<typename T> T operator()(const T &value) const { return value; }
};

// One stored setting, declared once: the key it is stored under, its kind
// (that of its initial value), its initial value (what a missing or damaged
// stored value reads as) and the rule a value read or assigned is taken by.
// How it reads, writes and reports a damaged value all follow from these.
template<typename T, typename Rule = AsGiven> struct StoredSetting {
    using Value = T;

    const char *key;
    T initial;
    Rule taken = {};

    // What `store` (settings in a QSettings, or the program's through its
    // SettingsWriter) holds for the setting, read as its kind; none when
    // nothing usable is stored.
    template<typename Store> std::optional<T> storedIn(const Store &store, const QLoggingCategory &log) const
    {
        const QVariant stored = store.value(QLatin1String(key));
        if (!stored.isValid())
            return std::nullopt;
        return StoredKind<T>::read(stored, key, log);
    }
    // The setting's value in `store`, taken by the rule.
    T valueIn(const QSettings &store, const QLoggingCategory &log) const
    {
        return taken(storedIn(store, log).value_or(initial));
    }
    // The setting's value in the program's settings, taken by the rule:
    // what was last handed to `settings` for it, or what its file holds.
    T valueIn(const SettingsWriter &settings, const QLoggingCategory &log) const
    {
        return taken(storedIn(settings, log).value_or(initial));
    }
    // Hands `value`, taken by the rule, to `settings`, which stores it off
    // the main thread.
    void storeIn(SettingsWriter &settings, const T &value) const { settings.write({entry(taken(value))}); }
    // What is stored for `value`: an invalid value removes the key.
    QVariant written(const T &value) const { return StoredKind<T>::written(value); }
    // The key and what is stored for `value`, for a SettingsWriter.
    std::pair<QString, QVariant> entry(const T &value) const { return {QLatin1String(key), written(value)}; }
    // Stores `value`, taken by the rule, in `store` at once.
    void writeTo(QSettings &store, const T &value) const
    {
        const QVariant stored = written(taken(value));
        if (stored.isValid())
            store.setValue(QLatin1String(key), stored);
        else
            store.remove(QLatin1String(key));
    }
};

} // namespace framelark
