#include "editor/lifecycle/EditorStateManager.h"
#include "editor/rendering/PreviewRenderer.h"
#include "support/CodeGuessing.h"

#include <gtest/gtest.h>


using namespace framelark;
using namespace framelark::test;

namespace {

// The redacted code line as the editor's view shows it (a screen share, a
// desktop screenshot taken while redacting): its own document in an editor
// of its own.
QImage shownRedacted(int code, int pixelSize, ObfuscateMode mode, double intensity)
{
    QRect line;
    const QImage picture = codeLine(code, pixelSize, &line);
    EditorState document = EditorState::fromImage(picture, DocumentDefaults {});
    EffectAnnotation effect;
    effect.rect = Rect::fromQRectF(QRectF(line));
    effect.style.mode = mode;
    effect.style.intensity = intensity;
    effect.style.seed = 9;
    document.effects = {effect};
    EditorStateManager editor(document);
    const QImage &shown = editor.renderer().screenshotLayer();
    EXPECT_EQ(shown.size(), picture.size()) << "the view shows the picture at its own size";
    return shown.copy(line);
}

} // namespace

// A guesser who knows the program, its source included, opens every
// candidate code in an editor of their own and keeps the one whose view
// matches the shared view best: with a key written in the program, their
// view of the true code is the shared one, pixel for pixel. The view's
// noise is the editor's own, so it never is.
TEST(ViewRedactionGuessingTest, TheGuessersOwnViewOfTheCodeIsNeverTheSharedOne)
{
    const int secret = 4831;
    const struct {
        ObfuscateMode mode;
        double intensity;
    } modes[] = {{ObfuscateMode::blurSecure, 25}, {ObfuscateMode::pixelate, 20}};
    for (const auto &m : modes)
        for (int pixelSize : {14, 24}) {
            // The guesser's own view of the true code.
            const QImage guessed = shownRedacted(secret, pixelSize, m.mode, m.intensity);
            // Three screen shares, each of another editor.
            for (int share = 0; share < 3; ++share) {
                const double truth = pictureDistance(shownRedacted(secret, pixelSize, m.mode, m.intensity), guessed);
                EXPECT_GT(truth, 0) << rawValue(m.mode).toStdString() << " at " << pixelSize
                                    << " px: the guesser's own view of the code is the shared one";
            }
        }
}
