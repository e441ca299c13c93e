/*
 * A value type for a failed scrolling capture: a kind, plus a height used only for memory pressure
 * and a message used only for a failed capture. The constructor is private, so the named factories
 * are the only way to make one, and every kind that does not use a field stores 0 or an empty
 * string in it. Equality compares all three fields, so two captureFailed errors with different
 * messages are unequal.
 */
#pragma once

#include <QString>

#include <optional>

namespace framelark {

// How a scrolling capture failed, with the texts the user reads.
class ScrollCaptureError
{
public:
    enum class Kind {
        memoryPressure,
        captureFailed,
        noOverlapDetected,
        registrationFailed,
        cancelled,
        invalidRegion,
    };

    // currentHeight is kept for description(), which prints it in pixels.
    static ScrollCaptureError memoryPressure(int currentHeight) { return {Kind::memoryPressure, currentHeight, {}}; }
    static ScrollCaptureError captureFailed(QString message) { return {Kind::captureFailed, 0, std::move(message)}; }
    static ScrollCaptureError noOverlapDetected() { return {Kind::noOverlapDetected, 0, {}}; }
    static ScrollCaptureError registrationFailed() { return {Kind::registrationFailed, 0, {}}; }
    static ScrollCaptureError cancelled() { return {Kind::cancelled, 0, {}}; }
    static ScrollCaptureError invalidRegion() { return {Kind::invalidRegion, 0, {}}; }

    Kind kind() const { return m_kind; }
    QString description() const;
    // None for a cancelled capture.
    std::optional<QString> recoverySuggestion() const;

    // Memberwise: kind, height and message must all match.
    bool operator==(const ScrollCaptureError &) const = default;

private:
    // Kept private so that no error can carry a height or message its kind does not use.
    ScrollCaptureError(Kind kind, int height, QString message)
        : m_kind(kind)
        , m_height(height)
        , m_message(std::move(message))
    { }

    Kind m_kind;
    int m_height;
    QString m_message;
};

} // namespace framelark
