#include "RenderingTestSupport.h"

#include "editor/rendering/FilterManager.h"
#include "support/CodeGuessing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

using namespace framelark;
using namespace framelark::test;

namespace {

// The mode's effect over the line as the editor draws it, with the seed
// `seed`. The guesser knows the program and everything about the picture
// but the seed the user's editor drew, and so redacts each candidate with a
// seed of their own.
QImage redacted(int code, int pixelSize, ObfuscateMode mode, double intensity, std::uint64_t seed)
{
    QRect line;
    const QImage picture = codeLine(code, pixelSize, &line);
    EffectAnnotation effect;
    effect.rect = Rect::fromQRectF(QRectF(line));
    effect.effectType = EffectType::obfuscate;
    effect.style.mode = mode;
    effect.style.intensity = intensity;
    effect.style.seed = seed;
    const RedactionNoise noise(RedactionNoise::Key {seed, ~seed});
    return FilterManager().applyingEffects(picture, {effect}, noise).copy(line);
}

struct Attack {
    // For each redacted copy, the candidates (the true code among them)
    // whose redaction matches it at least as well as the true code's.
    std::vector<int> asClose;
    int candidates = 0;
};

Attack guess(int secret, int pixelSize, ObfuscateMode mode, double intensity)
{
    const std::vector<int> codes = candidateCodes(secret);
    std::vector<QImage> references;
    for (int code : codes)
        references.push_back(redacted(code, pixelSize, mode, intensity, 1000));
    const QImage &own = references[std::size_t(std::find(codes.begin(), codes.end(), secret) - codes.begin())];
    Attack attack;
    attack.candidates = int(codes.size());
    // Five copies of the redacted line, as five exports give.
    for (std::uint64_t key = 1; key <= 5; ++key) {
        const QImage observed = redacted(secret, pixelSize, mode, intensity, key);
        const double truth = pictureDistance(observed, own);
        attack.asClose.push_back(int(std::count_if(references.begin(), references.end(),
            [&](const QImage &reference) { return pictureDistance(observed, reference) <= truth; })));
    }
    return attack;
}

} // namespace

// The smooth blur is a look only: the guesser singles out the code at once.
// That is what a blur or a pixellation of the pixels under it gives.
TEST(RedactionGuessingTest, TheSmoothBlurGivesTheCodeAway)
{
    for (int pixelSize : {14, 24}) {
        const Attack attack = guess(4831, pixelSize, ObfuscateMode::blurSmooth, 10);
        for (int asClose : attack.asClose)
            EXPECT_EQ(asClose, 1) << pixelSize << " px";
    }
}

// Under a secure blur or the Redact button's pixellation the true code
// matches no better than many other codes, at the small and the large size,
// in every copy.
TEST(RedactionGuessingTest, SecureModesLeaveTheCodeAmongManyOthers)
{
    const struct {
        ObfuscateMode mode;
        double intensity;
    } modes[] = {{ObfuscateMode::blurSecure, 25}, {ObfuscateMode::blurSecure, 15}, {ObfuscateMode::pixelate, 20},
        {ObfuscateMode::pixelate, 8}};
    for (const auto &m : modes)
        for (int pixelSize : {14, 24}) {
            const Attack attack = guess(4831, pixelSize, m.mode, m.intensity);
            for (int asClose : attack.asClose)
                EXPECT_GE(asClose * 20, attack.candidates)
                    << rawValue(m.mode).toStdString() << " " << m.intensity << " at " << pixelSize << " px: only "
                    << asClose << " of " << attack.candidates << " candidates match as well as the true code";
        }
}
