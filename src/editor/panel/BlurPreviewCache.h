#pragma once

#include "editor/model/BlurIntensity.h"

#include <QHash>
#include <QImage>
#include <QList>
#include <QObject>
#include <QSize>
#include <QThreadPool>

#include <array>

namespace framelark {

// The previews of the three blurred backgrounds of a screenshot. Each
// screenshot is blurred once: the middle that shows (with room for the blur
// to reach in) is cut out and reduced to the preview's size (covering it),
// then blurred with the strength's radius scaled by the same factor, so
// the preview looks as the full-size blur would when shown that small. The
// work runs on one worker thread; the panel asks, shows a placeholder, and
// repaints when `ready` arrives. The last few screenshots'
// previews are kept, so showing the panel again costs nothing: the program
// keeps one for its whole life and hands it to every editor. Main thread.
class BlurPreviewCache : public QObject
{
    Q_OBJECT
public:
    static constexpr int keptPictures = 4;

    explicit BlurPreviewCache(QObject *parent = nullptr);
    ~BlurPreviewCache() override;

    // The preview of `source` at `intensity`, `pixelSize` big (cropped to
    // fill it); null while it is being made, which this call starts.
    QImage preview(const QImage &source, BlurIntensity intensity, QSize pixelSize);
    // Whether previews of that picture and size are being made.
    bool isPending(const QImage &source, QSize pixelSize) const;
    // Waits for the work under way (tests and shutdown).
    void waitForWorker();

    // The preview blur radius of a strength, in pixels of the source
    // picture.
    static double previewRadius(BlurIntensity intensity);
    // The three previews of a picture, made on the calling thread.
    static std::array<QImage, 3> makePreviews(const QImage &source, QSize pixelSize);

signals:
    void ready(qint64 sourceKey);

private:
    struct Key {
        qint64 source = 0;
        QSize size;
        bool operator==(const Key &) const = default;
    };
    friend size_t qHash(const Key &key, size_t seed) { return qHashMulti(seed, key.source, key.size.width(), key.size.height()); }

    QThreadPool m_worker;
    QHash<Key, std::array<QImage, 3>> m_previews;
    QList<Key> m_order; // oldest first
    QList<Key> m_pending;
};

} // namespace framelark
