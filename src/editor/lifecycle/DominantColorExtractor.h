#pragma once

#include "core/Geometry.h"
#include "editor/model/InsetColorContext.h"

#include <QCache>
#include <QImage>

#include <optional>

namespace framelark {

// The inset band's automatic colour for a picture and a content rectangle,
// from the histogram analysis, cached per picture and rectangle. Main thread
// only.
class DominantColorExtractor
{
public:
    DominantColorExtractor();

    // `contentRect` in pixel coordinates, origin at the top-left; none means
    // the whole picture.
    InsetColorContext extractInsetColorContext(const QImage &image, const std::optional<Rect> &contentRect = {});

    // How many results the cache keeps, oldest first out.
    static constexpr int cacheCapacity = 64;

private:
    // The picture's cache key (never shared by another picture) and the
    // rectangle in whole pixels.
    struct Key {
        qint64 image;
        qint64 x;
        qint64 y;
        qint64 width;
        qint64 height;

        bool operator==(const Key &) const = default;
    };
    friend size_t qHash(const Key &key, size_t seed) noexcept
    {
        return qHashMulti(seed, key.image, key.x, key.y, key.width, key.height);
    }

    QCache<Key, InsetColorContext> m_cache;
};

} // namespace framelark
