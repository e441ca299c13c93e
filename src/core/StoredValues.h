#pragma once

#include <QVariant>

#include <optional>

namespace framelark {

// How a value from the configuration file reads as a number or a Boolean.
// The file keeps every value as text, so what a hand edit or an older
// version wrote comes back as text and is read here the same way for every
// setting. None when the value cannot be read as the kind: the caller
// reports it and keeps the value it has.

// A value that is stored as a number (a Boolean counts as 0 or 1).
bool isStoredNumber(const QVariant &value);

// A number: a stored number or a text that is one. Never NaN.
std::optional<double> storedNumber(const QVariant &value);

// "true", "yes", "false", "no" in any case, or a number (not 0 is true).
std::optional<bool> storedBoolean(const QVariant &value);

} // namespace framelark
