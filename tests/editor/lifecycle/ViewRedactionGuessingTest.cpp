#include "editor/lifecycle/EditorStateManager.h"
#include "editor/rendering/PreviewRenderer.h"
#include "support/HiddenText.h"

#include <gtest/gtest.h>

#include <vector>

using namespace framelark;
using namespace framelark::test;

namespace {

struct Move {
    const char *name;
    Rect (*apply)(const Rect &);
};

const Move moves[] = {
    {"moved 3 px right", [](const Rect &r) { return r.translated(3, 0); }},
    {"moved 2 px down", [](const Rect &r) { return r.translated(0, 2); }},
    {"made 5 px wider", [](const Rect &r) { return Rect {r.x, r.y, r.width + 5, r.height}; }},
    {"made 4 px taller upward", [](const Rect &r) { return Rect {r.x, r.y - 4, r.width, r.height + 4}; }},
};

// What the editor's view shows of the code's line (a screen share, a
// recording, screenshots taken while redacting), first with the redaction
// where it was drawn, then after `move`: the two grabs a recording holds.
std::vector<QImage> grabs(const HiddenLine &line, QRect box, ObfuscateMode mode, double intensity, const Move &move)
{
    EditorState document = EditorState::fromImage(line.image, DocumentDefaults {});
    EffectAnnotation effect;
    effect.rect = Rect::fromQRectF(QRectF(box));
    effect.style.mode = mode;
    effect.style.intensity = intensity;
    effect.style.seed = 9;
    document.list<EffectAnnotation>() = {effect};
    EditorStateManager editor(document);
    std::vector<QImage> shown {editor.renderer().screenshotLayer().copy()};
    effect.rect = move.apply(effect.rect);
    editor.updateEffects({effect});
    editor.renderer().render(editor.state(), 1.0);
    shown.push_back(editor.renderer().screenshotLayer().copy());
    EXPECT_NE(shown[0], shown[1]) << "the view follows the move";
    return shown;
}

} // namespace

// Moving or resizing a redaction while the view is watched gives two
// pictures of the same secret under one redaction: together they must tell
// no more than one. They tell nothing at all: the two grabs of one code are
// the two grabs of any other, pixel for pixel, so no guesser can single out
// the code from them, however many such grabs they hold.
TEST(ViewRedactionGuessingTest, GrabsOfAMovedOrResizedRedactionTellNothingOfTheCode)
{
    const struct {
        ObfuscateMode mode;
        double intensity;
    } modes[] = {{ObfuscateMode::pixelate, 20}, {ObfuscateMode::pixelate, 8}, {ObfuscateMode::blurSecure, 25},
        {ObfuscateMode::blurSecure, 15}};
    for (const auto &m : modes)
        for (int pixelSize : {14, 24})
            for (const Move &move : moves) {
                const HiddenLine secret = hiddenLine(codeText(4831), pixelSize);
                const HiddenLine other = hiddenLine(codeText(1706), pixelSize);
                // One box over either line, two pixels beyond the ink, as
                // Redact covers a line at the least.
                const QRect box = (secret.ink | other.ink).adjusted(-2, -2, 2, 2);
                EXPECT_EQ(grabs(secret, box, m.mode, m.intensity, move), grabs(other, box, m.mode, m.intensity, move))
                    << rawValue(m.mode).toStdString() << " " << m.intensity << " at "
                                         << pixelSize << " px, " << move.name;
            }
}
