/*
 * Creates documents from a file or an in-memory image and derives edited copies of an EditorState.
 * Each with-method copies the value and changes one part, so the original stays usable for undo.
 * Phase changes only move between editing and exporting.
 */
#include "editor/model/EditorState.h"

#include "core/Clamping.h"
#include "editor/model/AnnotationKinds.h"
#include "editor/model/EditorError.h"

#include <QDir>
#include <QImageReader>
#include <QUuid>

#include <algorithm>

namespace framelark {

namespace {

// Every new document comes from here: canvas, corner radius and shadow from the defaults, and the
// phase set to editing.
EditorState newDocument(const QImage &image, const QUrl &sourceURL, const DocumentDefaults &defaults)
{
    EditorState state;
    state.canvas = CanvasState::forImage({double(image.width()), double(image.height())}, defaults);
    state.image.image = image;
    state.image.cornerRadius = defaults.cornerRadius;
    state.shadow = ShadowState::defaultShadow(defaults);
    state.sourceURL = sourceURL;
    state.lifecycle = EditorLifecycle::editing();
    return state;
}

// Works for any annotation type whose translated(dx, dy) returns the moved copy; order is kept, so
// drawing order survives.
template<typename T> QList<T> translatedAll(const QList<T> &items, double dx, double dy)
{
    QList<T> moved;
    moved.reserve(items.size());
    for (const T &item : items)
        moved.append(item.translated(dx, dy));
    return moved;
}

} // namespace

EditorState EditorState::fromFile(const QUrl &url, const DocumentDefaults &defaults)
{
    // Only local files are read; any other URL fails as a load error before reading.
    if (!url.isLocalFile())
        throw EditorError::imageLoadFailed(url);
    QImageReader reader(url.toLocalFile());
    // Applies the file's orientation metadata, so a rotated photo loads upright and the canvas
    // gets the upright size.
    reader.setAutoTransform(true);
    const QImage image = reader.read();
    if (image.isNull())
        throw EditorError::imageLoadFailed(url);
    return newDocument(image, url, defaults);
}

EditorState EditorState::fromImage(const QImage &image, const DocumentDefaults &defaults)
{
    if (image.isNull())
        throw EditorError::imageLoadFailed(QUrl::fromLocalFile(QStringLiteral("/dev/null")));
    const QString name = QStringLiteral("corvalink-edit-")
        + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper() + QStringLiteral(".png");
    return newDocument(image, QUrl::fromLocalFile(QDir(QDir::tempPath()).filePath(name)), defaults);
}

EditorState EditorState::withCornerRadius(double value) const
{
    EditorState copy = *this;
    // Out-of-range input is pinned, e.g. 80 becomes 50.
    copy.image.cornerRadius = clamped(value, 0, 50);
    return copy;
}

EditorState EditorState::withBorderWidth(double value) const
{
    EditorState copy = *this;
    copy.image.borderWidth = clamped(value, 0, 20);
    return copy;
}

EditorState EditorState::withInsetWidth(double value) const
{
    EditorState copy = *this;
    copy.canvas.inset.width = clamped(value, 0, 200);
    return copy;
}

EditorState EditorState::withInsetColorContext(const std::optional<InsetColorContext> &context) const
{
    EditorState copy = *this;
    copy.canvas.inset.colorContext = context;
    // A null context still replaces the stored one but leaves the colour as it was.
    if (context)
        copy.canvas.inset.primaryColor = context->dominantColor;
    return copy;
}

EditorState EditorState::withExportStarted() const
{
    // Starting an export while already exporting, or in error, returns the document unchanged.
    if (!lifecycle.is<EditorLifecycle::Editing>())
        return *this;
    EditorState copy = *this;
    copy.lifecycle = EditorLifecycle::exporting();
    return copy;
}

EditorState EditorState::withExportFinished() const
{
    if (!lifecycle.is<EditorLifecycle::Exporting>())
        return *this;
    EditorState copy = *this;
    copy.lifecycle = EditorLifecycle::editing();
    return copy;
}

EditorState EditorState::withAnnotationsTranslated(double dx, double dy) const
{
    // A zero move returns the same value and skips copying every list.
    if (dx == 0 && dy == 0)
        return *this;
    EditorState copy = *this;
    // Each kind's list in the copy is rebuilt from that kind's list in the original.
    forEachAnnotationKind([&](const auto &kind) { kind.in(copy) = translatedAll(kind.in(*this), dx, dy); });
    return copy;
}

} // namespace framelark
