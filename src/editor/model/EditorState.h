#pragma once

#include "editor/model/AnnotationKinds.h"
#include "editor/model/CanvasState.h"
#include "editor/model/DocumentDefaults.h"
#include "editor/model/EditorLifecycle.h"
#include "editor/model/ImageState.h"
#include "editor/model/InsetColorContext.h"
#include "editor/model/ShadowState.h"

#include <QImage>
#include <QList>
#include <QUrl>

#include <optional>

namespace framelark {

// The document the editor edits, and the unit of undo: every edit builds a
// new value. It holds a list of annotations for each kind of the table in
// AnnotationKinds.h, each in drawing order, later on top. The bitmap and the
// lists are shared between copies until a copy changes them, so keeping
// earlier documents for undo costs little.
struct EditorState {
    CanvasState canvas;
    ImageState image;
    ShadowState shadow;
    AnnotationLists annotations;
    QUrl sourceURL; // the file opened, or the temporary name of an image from memory
    EditorLifecycle lifecycle = EditorLifecycle::editing();

    bool operator==(const EditorState &) const = default;

    // The annotations of one kind (`list<ArrowAnnotation>()`).
    template<typename Annotation> const QList<Annotation> &list() const
    {
        return std::get<QList<Annotation>>(annotations);
    }
    template<typename Annotation> QList<Annotation> &list() { return std::get<QList<Annotation>>(annotations); }
    // The same document with the annotations of one kind replaced by `list`.
    template<typename Annotation> EditorState withList(QList<Annotation> list) const
    {
        EditorState copy = *this;
        copy.list<Annotation>() = std::move(list);
        return copy;
    }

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
