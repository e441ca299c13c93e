#include "editor/rendering/FilterManager.h"

#include "core/Geometry.h"
#include "editor/rendering/EffectError.h"
#include "editor/rendering/RenderingLogging.h"
#include "editor/rendering/SeededGenerator.h"
#include "imaging/GaussianBlur.h"
#include "imaging/ImageMemory.h"
#include "imaging/NoiseOverlay.h"
#include "imaging/StandInText.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <vector>

namespace framelark {

namespace {

// Opacity of the grain laid over a secure blur and over a pixellation.
constexpr double secureBlurGrain = 0.03;
constexpr double pixellateGrain = 0.02;

// The faint grain over secure blurs and pixellations: a look, the same in
// every picture, so each pattern is made once (about 0.5 MiB) and only read
// after.
enum class GrainOf { secureBlur, pixellation };
const NoiseOverlay &grain(GrainOf effect)
{
    static const NoiseOverlay secureBlur(secureBlurGrain);
    static const NoiseOverlay pixellation(pixellateGrain);
    return effect == GrainOf::secureBlur ? secureBlur : pixellation;
}

// How far around an area its page's colours are read: about a cell or a
// blur radius, within bounds that keep a thin line's ring to its neighbours
// and a huge area's ring cheap.
int ringWidth(double unit)
{
    return std::clamp(int(std::lround(unit)), 4, 24);
}

// The made-up text of an effect with a seed comes from that seed alone, so
// that the editor's view and every copy show the same; it tells nothing of
// what lies under the area, so nothing is gained by keeping it from anyone.
struct TextSource {
    RedactionNoise random;
    std::uint64_t stream;
};

TextSource textSource(std::optional<std::uint64_t> seed, const RedactionNoise &noise, std::uint64_t stream)
{
    if (seed && *seed != 0)
        return {RedactionNoise(RedactionNoise::Key {*seed, *seed ^ 0x9E3779B97F4A7C15ULL}), 0};
    return {noise, stream};
}

struct Spotlight {
    Rect rect;
    double cornerRadius = 0;
};

bool isFinite(const Rect &r)
{
    return std::isfinite(r.x) && std::isfinite(r.y) && std::isfinite(r.width) && std::isfinite(r.height);
}

Rect grown(const Rect &r, double by)
{
    return {r.x - by, r.y - by, r.width + 2 * by, r.height + 2 * by};
}

// The rectangle cut to the picture, with its fractions: the pixellation's
// grid is placed from its centre.
Rect intersected(const Rect &r, QSize size)
{
    const double left = std::max(r.minX(), 0.0);
    const double top = std::max(r.minY(), 0.0);
    const double right = std::min(r.maxX(), double(size.width()));
    const double bottom = std::min(r.maxY(), double(size.height()));
    return {left, top, std::max(right - left, 0.0), std::max(bottom - top, 0.0)};
}

[[noreturn]] void fail(const char *message)
{
    qCCritical(lcFilterManager, "%s", message);
    throw EffectError(EffectError::Kind::filterFailed, QString::fromLatin1(message));
}

QString describe(const EffectAnnotation &effect)
{
    return QStringLiteral("The %1 effect at %2").arg(rawValue(effect.effectType), shortDescription(effect.rect));
}

// Dims the whole picture outside the union of the spotlights' rounded
// rectangles: black at `dimming` opacity, blended by the antialiased mask.
void applySpotlights(QImage &image, const std::vector<Spotlight> &spotlights, double dimming)
{
    QPainterPath lit;
    lit.setFillRule(Qt::WindingFill);
    for (const Spotlight &spotlight : spotlights) {
        const QRectF r = spotlight.rect.toQRectF().normalized();
        // A radius beyond half the shorter side would make no rounded
        // rectangle; the corners become half circles instead.
        const double radius = std::clamp(spotlight.cornerRadius, 0.0, std::min(r.width(), r.height()) / 2);
        lit.addRoundedRect(r, radius, radius);
    }
    QPainterPath dimmed = lit.simplified();
    dimmed.addRect(QRectF(image.rect()));
    dimmed.setFillRule(Qt::OddEvenFill);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(dimmed, QColor::fromRgbF(0, 0, 0, float(std::clamp(dimming, 0.0, 1.0))));
}

} // namespace

QRect FilterManager::effectArea(const Rect &rect, QSize imageSize)
{
    if (!isFinite(rect))
        return {};
    const Rect r = intersected(rect.normalized(), imageSize);
    if (r.isEmpty())
        return {};
    const int left = int(std::floor(r.minX()));
    const int top = int(std::floor(r.minY()));
    const int right = int(std::ceil(r.maxX()));
    const int bottom = int(std::ceil(r.maxY()));
    return QRect(left, top, right - left, bottom - top);
}

void FilterManager::blurSmooth(QImage &image, const Rect &rect, double radius) const
{
    const QRect area = effectArea(rect, image.size());
    if (area.isEmpty())
        return;
    const QRect source = effectArea(grown(rect.normalized(), 2 * radius), image.size());
    if (!GaussianBlur::blurArea(image, area, source, radius))
        fail("Blur smooth filter failed");
}

void FilterManager::blurSecure(QImage &image, const Rect &rect, double radius, const RedactionNoise &random,
    std::uint64_t stream, const QList<QRect> &hidden) const
{
    const QRect area = effectArea(rect, image.size());
    if (area.isEmpty())
        return;
    const auto page = StandInText::Surroundings::around(image, area, ringWidth(radius), 2 * radius, hidden);
    if (!StandIn::blur(image, area, radius, page, random, stream, &grain(GrainOf::secureBlur)))
        fail("Secure blur filter failed");
}

void FilterManager::pixellate(QImage &image, std::uint64_t seed, const Rect &rect, double scale,
    const RedactionNoise &random, std::uint64_t stream, const QList<QRect> &hidden) const
{
    const QRect area = effectArea(rect, image.size());
    if (area.isEmpty())
        return;
    // The grid's offset is drawn in the picture's bottom-up coordinates, so
    // a seed shifts the grid the same way wherever the document is drawn.
    const double height = image.height();
    const Rect bottomUp = flipY(intersected(rect.normalized(), image.size()), height);
    SeededGenerator generator(seed);
    const double jitterX = generator.uniform(-scale / 2, scale / 2);
    const double jitterY = generator.uniform(-scale / 2, scale / 2);
    const Point centre {bottomUp.center().x + jitterX, bottomUp.center().y + jitterY};
    const QPointF origin(centre.x, flipY(centre.y, height));
    const auto page = StandInText::Surroundings::around(image, area, ringWidth(scale), scale, hidden);
    if (!StandIn::pixellate(image, area, origin, scale, page, random, stream, &grain(GrainOf::pixellation)))
        fail("Pixelate filter failed");
}

void FilterManager::applyEffects(
    QImage &image, const QList<EffectAnnotation> &effects, const RedactionNoise &noise) const
{
    if (effects.isEmpty())
        return;
    if (image.format() != QImage::Format_RGB32 && image.format() != QImage::Format_ARGB32_Premultiplied)
        throw EffectError(EffectError::Kind::unsupportedPicture);

    // What the obfuscations cover: none of it may colour another's stand-in.
    QList<QRect> covered;
    for (const EffectAnnotation &effect : effects) {
        if (effect.effectType == EffectType::obfuscate && isFinite(effect.rect))
            if (const QRect area = effectArea(effect.rect, image.size()); !area.isEmpty())
                covered.append(area);
    }
    const auto othersThan = [&](const Rect &rect) {
        const QRect own = effectArea(rect, image.size());
        QList<QRect> others = covered;
        others.removeOne(own);
        return others;
    };

    std::vector<Spotlight> spotlights;
    double dimming = 0;
    // An effect without a seed draws its made-up text from a stream of its
    // own, so that two such effects over one area never repeat each other.
    std::uint64_t stream = 0;
    for (const EffectAnnotation &effect : effects) {
        ++stream;
        const EffectStyleProperties &style = effect.style;
        switch (effect.effectType) {
        case EffectType::obfuscate: {
            // A redaction that cannot be drawn must not vanish from the
            // picture without a word.
            if (!style.mode)
                throw EffectError(EffectError::Kind::missingMode, describe(effect));
            if (!style.intensity)
                throw EffectError(EffectError::Kind::missingIntensity, describe(effect));
            if (!isFinite(effect.rect))
                throw EffectError(EffectError::Kind::invalidRectangle, describe(effect));
            const double intensity = *style.intensity;
            if (*style.mode != ObfuscateMode::blackout && !(std::isfinite(intensity) && intensity > 0))
                throw EffectError(EffectError::Kind::invalidIntensity, describe(effect));
            switch (*style.mode) {
            case ObfuscateMode::blurSmooth:
                blurSmooth(image, effect.rect, intensity);
                break;
            case ObfuscateMode::blurSecure: {
                const TextSource text = textSource(style.seed, noise, stream);
                blurSecure(image, effect.rect, intensity, text.random, text.stream, othersThan(effect.rect));
                break;
            }
            case ObfuscateMode::pixelate: {
                const TextSource text = textSource(style.seed, noise, stream);
                pixellate(image, style.seed.value_or(0), effect.rect, intensity, text.random, text.stream,
                    othersThan(effect.rect));
                break;
            }
            case ObfuscateMode::blackout: {
                const QRect area = effectArea(effect.rect, image.size());
                if (!area.isEmpty()) {
                    QPainter painter(&image);
                    painter.setCompositionMode(QPainter::CompositionMode_Source);
                    painter.fillRect(area, QColor(0, 0, 0, 255));
                }
                break;
            }
            }
            break;
        }
        case EffectType::highlight: {
            if (!style.highlightColor || !style.highlightOpacity || !std::isfinite(*style.highlightOpacity))
                break;
            const QRect area = effectArea(effect.rect, image.size());
            if (area.isEmpty())
                break;
            const Color &c = *style.highlightColor;
            // The style's opacity replaces the colour's own alpha.
            const QColor fill = QColor::fromRgbF(
                float(c.red), float(c.green), float(c.blue), float(std::clamp(*style.highlightOpacity, 0.0, 1.0)));
            QPainter painter(&image);
            painter.fillRect(area, fill);
            break;
        }
        case EffectType::spotlight:
            if (!style.dimmingOpacity || !style.cornerRadius || !isFinite(effect.rect))
                break;
            spotlights.push_back({effect.rect, *style.cornerRadius});
            dimming = *style.dimmingOpacity;
            break;
        }
    }
    if (!spotlights.empty())
        applySpotlights(image, spotlights, dimming);
}

QImage FilterManager::applyingEffects(
    const QImage &image, const QList<EffectAnnotation> &effects, const RedactionNoise &noise) const
{
    const QImage::Format format
        = image.format() == QImage::Format_RGB32 ? QImage::Format_RGB32 : QImage::Format_ARGB32_Premultiplied;
    QImage copy = allocateImage(image.size(), format);
    if (copy.isNull())
        throw EffectError(EffectError::Kind::outOfMemory);
    {
        QPainter painter(&copy);
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.drawImage(0, 0, image);
    }
    applyEffects(copy, effects, noise);
    return copy;
}

} // namespace framelark
