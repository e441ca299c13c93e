/*
 * Builds the rendering tests' shared inputs: a deterministic opaque picture, a document on it, an
 * obscuring effect with a chosen mode, intensity and seed, and the golden folder fixed at build
 * time. Test fonts are pinned through the environment.
 */
#include "RenderingTestSupport.h"

#include <QPainter>

namespace framelark::test {

namespace {

// Before the application starts: fontconfig reads its configuration once.
const bool fontsChosen = [] {
    // Static initialization runs this before main creates the application.
    qputenv("FONTCONFIG_FILE", QByteArrayLiteral(FRAMELARK_TEST_FONTS_CONF));
    return true;
}();

} // namespace

QImage sampleScreenshot(QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(QColor(236, 238, 242));
    QPainter painter(&image);
    painter.fillRect(QRect(0, 0, size.width(), size.height() / 5), QColor(44, 48, 58));
    // At the default 64 x 48 size this gives a 64 x 9 top band, a blue 21 x 16 block at (8, 16)
    // and an orange 21 x 12 block at (32, 24).
    painter.fillRect(
        QRect(size.width() / 8, size.height() / 3, size.width() / 3, size.height() / 3), QColor(0, 122, 255));
    painter.fillRect(
        QRect(size.width() / 2, size.height() / 2, size.width() / 3, size.height() / 4), QColor(255, 149, 0));
    for (int x = 2; x < size.width(); x += 4)
        painter.fillRect(QRect(x, size.height() - 6, 2, 4), QColor(20, 20, 20));
    painter.end();
    return image;
}

EditorState documentOn(const QImage &screenshot)
{
    return EditorState::fromImage(screenshot, DocumentDefaults {});
}

EffectAnnotation obscuring(ObfuscateMode mode, Rect rect, double intensity, std::uint64_t seed)
{
    EffectAnnotation e;
    e.rect = rect;
    e.style.mode = mode;
    e.style.intensity = intensity;
    e.style.seed = seed;
    return e;
}

QString goldenFolder()
{
    return QStringLiteral(FRAMELARK_GOLDEN_DIR);
}

} // namespace framelark::test
