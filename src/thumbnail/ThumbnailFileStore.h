#pragma once

#include <QFuture>
#include <QImage>
#include <QString>

#include <chrono>
#include <optional>

namespace framelark {

class ThumbnailSettings;

// Files written so that other programs can receive a capture that was not
// saved (a drag, a share). They outlive the program, because the viewer, the
// mail draft or the pasted path may still need them after it quits: they
// live in the user's cache folder, each in a private folder of its own, and
// the ones an earlier run left behind are removed once they are old.
class ThumbnailFileStore
{
public:
    // How long a written file is kept for the program that received it.
    static constexpr std::chrono::hours keptFor {24};

    // $XDG_CACHE_HOME/Framelark
    static QString defaultFolder();

    // Removes what is older than `keptFor` from the folder.
    explicit ThumbnailFileStore(ThumbnailSettings &settings, QString folder = defaultFolder());

    // A file being written: its path, known at once, and once it is
    // written, why it could not be (empty when it was).
    struct Pending {
        QString path;
        QFuture<QString> failure;
    };

    // Starts writing the picture in the default format under a generated
    // name, encoded and written away from the calling thread (a tall
    // picture takes seconds, and waits its turn behind other encodings);
    // none, with the reason in `lastError`, when no place for it could be
    // made. A file that fails is removed with its folder.
    std::optional<Pending> startWriting(const QImage &image);
    // The same, waited for: the path, or none with the reason in `lastError`.
    std::optional<QString> write(const QImage &image);
    // Removes a written file after the given time (the receiver may still be
    // reading it when the drop is announced).
    void removeLater(const QString &path, int delayMs);

    QString folder() const { return m_folder; }
    QString lastError() const { return m_error; }

private:
    void removeExpired();

    ThumbnailSettings &m_settings;
    QString m_folder;
    QString m_error;
};

} // namespace framelark
