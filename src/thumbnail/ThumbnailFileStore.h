#pragma once

#include <QImage>
#include <QString>
#include <QTemporaryDir>

#include <optional>

namespace framelark {

class ThumbnailSettings;

// Files written so that other applications can receive a capture that was
// not saved (a drag to another program, a share). They live in a private
// temporary folder that is removed with the store.
class ThumbnailFileStore
{
public:
    explicit ThumbnailFileStore(ThumbnailSettings &settings);

    // Writes the picture in the default format under a generated name;
    // returns the path, or none with the reason in `lastError`.
    std::optional<QString> write(const QImage &image);
    // Removes a written file after the given time (the receiver may still be
    // reading it when the drop is announced).
    void removeLater(const QString &path, int delayMs);

    QString folder() const { return m_dir.path(); }
    QString lastError() const { return m_error; }

private:
    ThumbnailSettings &m_settings;
    QTemporaryDir m_dir;
    QString m_error;
    int m_counter = 0;
};

} // namespace framelark
