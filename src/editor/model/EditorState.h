#pragma once

#include "editor/model/ArrowAnnotation.h"
#include "editor/model/CanvasState.h"
#include "editor/model/CounterAnnotation.h"
#include "editor/model/DocumentDefaults.h"
#include "editor/model/EditorLifecycle.h"
#include "editor/model/EffectAnnotation.h"
#include "editor/model/ImageState.h"
#include "editor/model/InsetColorContext.h"
#include "editor/model/LineAnnotation.h"
#include "editor/model/ShadowState.h"
#include "editor/model/ShapeAnnotation.h"
#include "editor/model/TextAnnotation.h"

#include <QImage>
#include <QList>
#include <QUrl>

#include <optional>

namespace framelark {

// The document the editor edits, and the unit of undo: every edit builds a
// new value. The annotation lists are in drawing order, later on top. The
// bitmap and the lists are shared between copies until a copy changes them,
// so keeping earlier documents for undo costs little.
struct EditorState {
    CanvasState canvas;
    ImageState image;
    ShadowState shadow;
    QList<EffectAnnotation> effects;
    QList<ArrowAnnotation> arrows;
    QList<ShapeAnnotation> shapes;
    QList<LineAnnotation> lines;
    QList<CounterAnnotation> counters;
    QList<TextAnnotation> texts;
    QUrl sourceURL; // the file opened, or the temporary name of an image from memory
    EditorLifecycle lifecycle = EditorLifecycle::editing();

    bool operator==(const EditorState &) const = default;

    // A new document for an image file. Throws EditorError::imageLoadFailed
    // when the file is missing or does not read as an image.
    static EditorState fromFile(const QUrl &url, const DocumentDefaults &defaults);
    // A new document for an image in memory, standing for a temporary file
    // name "corvalink-edit-<UUID>.png" that is never written. Throws
    // EditorError::imageLoadFailed for a null image.
    static EditorState fromImage(const QImage &image, const DocumentDefaults &defaults);

    // The side panel's values, clamped: corner radius 0...50, border width
    // 0...20, inset width 0...200.
    EditorState withCornerRadius(double value) const;
    EditorState withBorderWidth(double value) const;
    EditorState withInsetWidth(double value) const;
    // Stores the edge analysis; its dominant colour becomes the inset's colour.
    // Without an analysis the colour in use stays.
    EditorState withInsetColorContext(const std::optional<InsetColorContext> &context) const;
    // editing -> exporting and back; any other phase is left as it is.
    EditorState withExportStarted() const;
    EditorState withExportFinished() const;
    // Every annotation moved by (dx, dy): how annotations stay on the content
    // they mark when the part of the screenshot shown moves under them.
    EditorState withAnnotationsTranslated(double dx, double dy) const;
};

} // namespace framelark
