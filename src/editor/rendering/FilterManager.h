#pragma once

#include "editor/model/EffectAnnotation.h"
#include "imaging/RedactionNoise.h"

#include <QImage>
#include <QList>
#include <QRect>

namespace framelark {

// Applies a document's effect annotations to its screenshot: smooth and
// secure blur, pixellation and blackout of an area, highlight fills, and
// spotlights, which dim everything outside a set of rounded rectangles. Both
// the live preview and the final render use it, so they show the same
// pixels. It keeps nothing: a value that any thread may make and use (the
// grain patterns it lays over its redactions are constants of the program,
// made once on first use).
//
// A smooth blur is only a look: the same pixels always blur the same way, so
// what it covers can be found again by blurring guesses. A secure blur and a
// pixellation read nothing under their area: they show made-up text in the
// colours of the page around it (see StandInText), so no guess matches the
// result better than another. A blackout keeps nothing of what it covers.
class FilterManager
{
public:
    // Applies `effects` to `image` (RGB32 or ARGB32_Premultiplied, not shared
    // with another picture) in place, in list order, each on the result of
    // the ones before; spotlights come last, all dimmed as the last of them
    // says. Effect rectangles are in the picture's pixels. Each effect works
    // only on its area (its rectangle grown outward to whole pixels, inside
    // the picture) and replaces the pixels there; a smooth blur reads its
    // area grown by twice its radius, with the edge pixels of that region
    // repeated beyond it, and a secure blur or a pixellation a ring around
    // its area (about a radius or a cell wide).
    //
    // An obfuscation without a mode or an intensity, or with an intensity
    // that is not a positive number (for every mode but blackout), and a
    // filter that cannot run throw EffectError; `image` may then hold some
    // effects and must not be shown. Highlights and spotlights missing a
    // value are skipped, as they hide nothing.
    //
    // The made-up text of a secure blur or a pixellation is drawn from its
    // seed, so that it looks the same on screen and in every copy; an effect
    // without a seed draws it from `noise` (the view's own key on screen, see
    // PreviewRenderer, and a fresh key for every picture that leaves the
    // program). The page's colours around an area are read where no other
    // obfuscation covers the picture.
    void applyEffects(QImage &image, const QList<EffectAnnotation> &effects, const RedactionNoise &noise) const;

    // A copy of `image` with the effects applied, as RGB32 when `image` is
    // opaque RGB32 and as ARGB32_Premultiplied otherwise. Throws EffectError
    // as applyEffects does, and when the copy cannot be made.
    QImage applyingEffects(
        const QImage &image, const QList<EffectAnnotation> &effects, const RedactionNoise &noise) const;

    // The pixels an effect's rectangle covers (a negative width or height
    // counts from the other edge): grown outward to whole pixels and cut to a
    // picture of `imageSize`. Empty when it misses the picture
    // or is not a finite rectangle.
    static QRect effectArea(const Rect &rect, QSize imageSize);

private:
    void blurSmooth(QImage &image, const Rect &rect, double radius) const;
    // `random` and `stream` draw the made-up text; `hidden` are the areas of
    // the other obfuscations, which the page's colours are not read from.
    void blurSecure(QImage &image, const Rect &rect, double radius, const RedactionNoise &random, std::uint64_t stream,
        const QList<QRect> &hidden) const;
    void pixellate(QImage &image, std::uint64_t seed, const Rect &rect, double scale, const RedactionNoise &random,
        std::uint64_t stream, const QList<QRect> &hidden) const;
};

} // namespace framelark
