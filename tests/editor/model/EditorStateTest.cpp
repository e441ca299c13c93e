/*
 * Exercises the editor's document model: building a document from an in-memory image or a file,
 * the errors raised when loading fails, and the with... builders that return a changed copy and
 * leave the receiver as it was. The tests check clamping of side-panel values, the inset colour
 * context, the editing and exporting lifecycle transitions, translating all annotations at once,
 * and which fields take part in equality. Two helpers make a solid-colour bitmap and a default
 * document from it, so most tests start from the same 40 x 30 state.
 */
#include "editor/model/EditorState.h"
#include "editor/model/EditorError.h"

#include "support/TestSupport.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

using namespace framelark;

namespace {

// Used both in memory and saved as PNG by the file tests; the fill colour has no bearing on any
// assertion.
QImage picture(int width, int height)
{
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(Qt::darkCyan);
    return image;
}

EditorState document()
{
    // Empty DocumentDefaults, so canvas, image and shadow settings are whatever the model picks
    // when no defaults are given.
    return EditorState::fromImage(picture(40, 30), {});
}

} // namespace

TEST(EditorStateTest, NewDocumentFromImage)
{
    DocumentDefaults defaults;
    defaults.backgroundStyle = BackgroundStyle::solid(Color::white());
    defaults.padding = 32;
    defaults.autoBalance = true;
    defaults.cornerRadius = 14;
    defaults.shadowEnabled = true;
    defaults.shadowBlur = 20;
    defaults.shadowOpacity = 0.4f;

    // A 2880 x 1800 bitmap at device pixel ratio 2; imageSize must still report 2880 x 1800, the
    // pixel size rather than the 1440 x 900 point size.
    QImage retina = picture(2880, 1800);
    retina.setDevicePixelRatio(2);
    const EditorState doc = EditorState::fromImage(retina, defaults);

    EXPECT_EQ(doc.canvas.imageSize, (Size {2880, 1800}));
    EXPECT_EQ(doc.canvas.background, BackgroundStyle::solid(Color::white()));
    EXPECT_EQ(doc.canvas.padding, 32);
    EXPECT_TRUE(doc.canvas.autoBalance);
    EXPECT_EQ(doc.canvas.alignment, ImageAlignment::center);
    EXPECT_EQ(doc.canvas.aspectRatio, AspectRatio::automatic);
    // An equal cacheKey means the document holds the very bitmap that was passed in.
    EXPECT_EQ(doc.image.image.cacheKey(), retina.cacheKey());
    EXPECT_TRUE(doc.image.transform.isIdentity());
    EXPECT_EQ(doc.image.cornerRadius, 14);
    EXPECT_EQ(doc.image.borderWidth, 0);
    EXPECT_EQ(doc.image.borderColor, Color::white());
    // Enabled, blur and opacity come from the defaults; the {0, 10} offset and the black colour
    // come from fromImage itself.
    EXPECT_EQ(doc.shadow, (ShadowState {true, {0, 10}, 20, 0.4f, Color::black()}));
    EXPECT_TRUE(doc.list<EffectAnnotation>().empty() && doc.list<ArrowAnnotation>().empty()
        && doc.list<ShapeAnnotation>().empty() && doc.list<LineAnnotation>().empty()
        && doc.list<CounterAnnotation>().empty() && doc.list<TextAnnotation>().empty());
    EXPECT_EQ(doc.lifecycle, EditorLifecycle::editing());

    // Stands for a temporary file that is never written.
    const QString path = doc.sourceURL.toLocalFile();
    // Both sides are made absolute so that a temp path given through a symlink or in relative form
    // still compares equal.
    EXPECT_EQ(QFileInfo(path).absolutePath(), QFileInfo(QDir::tempPath()).absoluteFilePath());
    const QString name = doc.sourceURL.fileName();
    EXPECT_TRUE(name.startsWith(QStringLiteral("corvalink-edit-"))) << name.toStdString();
    EXPECT_TRUE(name.endsWith(QStringLiteral(".png")));
    // Strips the 15-character prefix and the 4-character .png suffix, 15 + 4 = 19, leaving only
    // the UUID text, which must parse and be upper case.
    const QString uuid = name.mid(15, name.size() - 19);
    EXPECT_FALSE(QUuid::fromString(uuid).isNull()) << uuid.toStdString();
    EXPECT_EQ(uuid, uuid.toUpper());
    EXPECT_FALSE(QFile::exists(path));
    // A second call draws a fresh UUID, so two documents from the same image get different source
    // URLs.
    EXPECT_NE(EditorState::fromImage(retina, defaults).sourceURL, doc.sourceURL);
}

TEST(EditorStateTest, NewDocumentFromFile)
{
    const QString path = QDir(test::testTempDir()).filePath(QStringLiteral("Shot 1.png"));
    ASSERT_TRUE(picture(64, 48).save(path));
    const QUrl url = QUrl::fromLocalFile(path);
    // fromFile keeps the given URL as sourceURL and takes imageSize from the decoded file, here 64
    // x 48.
    const EditorState doc = EditorState::fromFile(url, {});
    EXPECT_EQ(doc.sourceURL, url);
    EXPECT_EQ(doc.canvas.imageSize, (Size {64, 48}));
    EXPECT_EQ(doc.lifecycle, EditorLifecycle::editing());
    // With empty defaults the shadow must equal the model's own default shadow built from empty
    // defaults.
    EXPECT_EQ(doc.shadow, ShadowState::defaultShadow({}));
}

TEST(EditorStateTest, UnreadableImagesFailWithTheFileName)
{
    const QString garbage = QDir(test::testTempDir()).filePath(QStringLiteral("not a picture.png"));
    {
        QFile file(garbage);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // A PNG signature followed by junk, so the file exists but decoding it fails.
        file.write("\x89PNG but not really");
    }
    // Three ways loading can fail: contents that do not decode, a missing local file and a
    // non-file URL. In each case the message names only the last path component, and what()
    // returns the same text as description().
    const struct {
        QUrl url;
        const char *description;
    } cases[] = {
        {QUrl::fromLocalFile(garbage), "Failed to load image from not a picture.png"},
        {QUrl::fromLocalFile(QStringLiteral("/no/such/Shot 1.png")), "Failed to load image from Shot 1.png"},
        {QUrl(QStringLiteral("https://example.org/remote.png")), "Failed to load image from remote.png"},
    };
    for (const auto &c : cases) {
        try {
            EditorState::fromFile(c.url, {});
            ADD_FAILURE() << "opened " << c.url.toString().toStdString();
        } catch (const EditorError &error) {
            EXPECT_EQ(error.kind(), EditorError::Kind::imageLoadFailed);
            EXPECT_EQ(error.url(), c.url);
            EXPECT_EQ(error.description(), QString::fromUtf8(c.description));
            EXPECT_STREQ(error.what(), c.description);
        }
    }
    // A null image has no URL of its own, so the error reports /dev/null as a local file URL.
    try {
        EditorState::fromImage(QImage(), {});
        ADD_FAILURE() << "opened a null image";
    } catch (const EditorError &error) {
        EXPECT_EQ(error.url(), QUrl::fromLocalFile(QStringLiteral("/dev/null")));
    }
    // Export errors put "Export failed: " before the given reason.
    EXPECT_EQ(EditorError::exportFailed(QStringLiteral("Disk full")).description(),
        QStringLiteral("Export failed: Disk full"));
}

TEST(EditorStateTest, SidePanelBuildersClamp)
{
    const EditorState doc = document();
    // Columns give the input and the expected corner radius (0 to 50), border width (0 to 20) and
    // inset width (0 to 200). Negative input and NaN both clamp to 0; for example, 25 keeps its
    // value as corner radius and inset, but the border caps at 20.
    const struct {
        double in;
        double corner;
        double border;
        double inset;
    } cases[] = {
        {-5, 0, 0, 0},
        {0, 0, 0, 0},
        {12.5, 12.5, 12.5, 12.5},
        {20, 20, 20, 20},
        {25, 25, 20, 25},
        {50, 50, 20, 50},
        {80, 50, 20, 80},
        {200, 50, 20, 200},
        {250, 50, 20, 200},
        {std::nan(""), 0, 0, 0},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(doc.withCornerRadius(c.in).image.cornerRadius, c.corner) << c.in;
        EXPECT_EQ(doc.withBorderWidth(c.in).image.borderWidth, c.border) << c.in;
        EXPECT_EQ(doc.withInsetWidth(c.in).canvas.inset.width, c.inset) << c.in;
    }
    // Everything else is copied.
    EditorState expected = doc;
    // Building with an in-range 10 must equal a copy edited by hand, which shows the builder
    // changes no other field.
    expected.image.cornerRadius = 10;
    EXPECT_EQ(doc.withCornerRadius(10), expected);
}

TEST(EditorStateTest, InsetColourContext)
{
    // Setting a context also copies its colour into primaryColor; the two numbers are only stored
    // and compared back.
    const InsetColorContext red {Color::plainRed(), 0.2126, 0.01};
    const EditorState analysed = document().withInsetColorContext(red);
    EXPECT_EQ(analysed.canvas.inset.colorContext, red);
    EXPECT_EQ(analysed.canvas.inset.primaryColor, Color::plainRed());

    // Clearing with nullopt drops only the context: the primary colour it set, the inset width and
    // the colour mode all stay.
    const EditorState cleared = analysed.withInsetColorContext(std::nullopt);
    EXPECT_FALSE(cleared.canvas.inset.colorContext);
    EXPECT_EQ(cleared.canvas.inset.primaryColor, Color::plainRed());
    EXPECT_EQ(cleared.canvas.inset.width, analysed.canvas.inset.width);
    EXPECT_EQ(cleared.canvas.inset.colorMode, analysed.canvas.inset.colorMode);
}

TEST(EditorStateTest, ExportPhases)
{
    const EditorState editing = document();
    // Starting an export moves editing to exporting and does nothing while already exporting.
    // Finishing moves exporting back to editing and does nothing otherwise. Both return idle and
    // error documents unchanged.
    const EditorState exporting = editing.withExportStarted();
    EXPECT_EQ(exporting.lifecycle, EditorLifecycle::exporting());
    EXPECT_EQ(exporting.withExportStarted(), exporting);
    EXPECT_EQ(exporting.withExportFinished(), editing);
    EXPECT_EQ(editing.withExportFinished(), editing);

    EditorState idle = editing;
    idle.lifecycle = EditorLifecycle::idle();
    EXPECT_EQ(idle.withExportStarted(), idle);
    EditorState failed = editing;
    failed.lifecycle = EditorLifecycle::error(QStringLiteral("x"));
    EXPECT_EQ(failed.withExportStarted(), failed);
    EXPECT_EQ(failed.withExportFinished(), failed);
    // Error lifecycles compare by their message text.
    EXPECT_NE(EditorLifecycle::error(QStringLiteral("x")), EditorLifecycle::error(QStringLiteral("y")));
}

TEST(EditorStateTest, TranslatingMovesEveryAnnotationAndNothingElse)
{
    EditorState d = document();
    // A crop rect on the canvas that translation must leave alone; the canvas equality check below
    // covers it.
    d.canvas.autoBalanceCropRect = {4, 4, 20, 20};
    ArrowAnnotation arrow;
    arrow.startPoint = {1, 2};
    arrow.endPoint = {3, 4};
    // The optional control points are set so that their translation is covered too.
    arrow.cp1 = Point {5, 6};
    arrow.cp2 = Point {7, 8};
    d.list<ArrowAnnotation>() = {arrow};
    EffectAnnotation effect;
    effect.rect = {1, 1, 5, 5};
    d.list<EffectAnnotation>() = {effect};
    ShapeAnnotation shape;
    shape.rect = {2, 2, 6, 6};
    d.list<ShapeAnnotation>() = {shape};
    LineAnnotation line;
    line.startPoint = {0, 0};
    line.endPoint = {9, 9};
    d.list<LineAnnotation>() = {line};
    CounterAnnotation counter;
    counter.position = {3, 3};
    d.list<CounterAnnotation>() = {counter};
    TextAnnotation text;
    text.position = {4, 4};
    text.userWidth = 30;
    d.list<TextAnnotation>() = {text};

    // Translating by (10, -1) adds the offset to every point and rect origin; for example, the
    // arrow start (1, 2) becomes (11, 1). Rect sizes, userWidth and ids stay as they were.
    const EditorState moved = d.withAnnotationsTranslated(10, -1);
    EXPECT_EQ(moved.list<ArrowAnnotation>().first().startPoint, (Point {11, 1}));
    EXPECT_EQ(moved.list<ArrowAnnotation>().first().endPoint, (Point {13, 3}));
    EXPECT_EQ(moved.list<ArrowAnnotation>().first().cp1, (Point {15, 5}));
    EXPECT_EQ(moved.list<ArrowAnnotation>().first().cp2, (Point {17, 7}));
    EXPECT_EQ(moved.list<EffectAnnotation>().first().rect, (Rect {11, 0, 5, 5}));
    EXPECT_EQ(moved.list<ShapeAnnotation>().first().rect, (Rect {12, 1, 6, 6}));
    EXPECT_EQ(moved.list<LineAnnotation>().first().startPoint, (Point {10, -1}));
    EXPECT_EQ(moved.list<LineAnnotation>().first().endPoint, (Point {19, 8}));
    EXPECT_EQ(moved.list<CounterAnnotation>().first().position, (Point {13, 2}));
    EXPECT_EQ(moved.list<TextAnnotation>().first().position, (Point {14, 3}));
    EXPECT_EQ(moved.list<TextAnnotation>().first().userWidth, 30);
    EXPECT_EQ(moved.canvas, d.canvas);
    EXPECT_EQ(moved.image, d.image);
    EXPECT_EQ(moved.list<ArrowAnnotation>().first().id, arrow.id);

    // The inverse move restores the original exactly; every coordinate here is a small integer, so
    // no rounding creeps in.
    EXPECT_EQ(moved.withAnnotationsTranslated(-10, 1), d);
}

TEST(EditorStateTest, EqualityHoldsTheBitmapByIdentity)
{
    // Bitmaps compare by identity, so a copy with identical pixels is unequal. The later edits
    // check that annotations, sourceURL, the shadow offset and the image transform each take part
    // in equality.
    const QImage image = picture(8, 8);
    const EditorState a = EditorState::fromImage(image, {});
    EditorState b = a;
    EXPECT_EQ(a, b);
    b.image.image = image.copy(); // the same pixels in another bitmap
    EXPECT_NE(a, b);

    b = a;
    b.list<ArrowAnnotation>().push_back({});
    EXPECT_NE(a, b);
    b = a;
    b.sourceURL = QUrl::fromLocalFile(QStringLiteral("/tmp/other.png"));
    EXPECT_NE(a, b);
    b = a;
    b.shadow.offset = {0, -10};
    EXPECT_NE(a, b);
    b = a;
    b.image.transform.tx = 1;
    EXPECT_NE(a, b);
}
