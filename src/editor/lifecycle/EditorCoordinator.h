#pragma once

#include "editor/model/EditorError.h"

#include <QImage>
#include <QUrl>

#include <qcorotask.h>

#include <functional>
#include <optional>

namespace framelark {

// The editor's lifecycle as the rest of the application sees it: opening the
// editor on a picture (a thumbnail, which wants the result back) or on a file
// (a history item), and the editor window's presence.
class EditorCoordinator
{
public:
    using DoneCallback = std::function<void(const QImage &rendered)>;
    using CancelCallback = std::function<void()>;

    virtual ~EditorCoordinator() = default;

    // Opens the editor on an in-memory picture. The callbacks replace any
    // earlier pair: Done receives the rendered picture when the user finishes
    // with Done (before the window closes); Cancel runs when the window closes
    // any other way. At most one of them runs per opening.
    virtual void openEditor(const QImage &image, DoneCallback onDone, CancelCallback onCancel) = 0;
    // Opens the editor on an image file, read and decoded off the main
    // thread. A file that cannot be read opens nothing and gives the error,
    // for the caller to show where the user asked; none once the editor
    // shows the file (or an editor already open came forward instead).
    virtual QCoro::Task<std::optional<EditorError>> openEditor(QUrl url) = 0;

    // Whether the editor window exists and is shown.
    virtual bool isEditorVisible() const = 0;
    // Raises and focuses the editor window when there is one.
    virtual void bringEditorToFront() = 0;
    // Asks the open editor to close, as its close button does: without
    // unsaved changes it closes; with some, it asks the user, who may keep
    // it open. Nothing happens without an editor.
    virtual void requestClose() = 0;
    // As requestClose(), then `answered` learns whether the editor went
    // (true) or the user kept it (false): a quit goes on, or is called off,
    // once the user has answered. Without an editor, true at once.
    virtual void requestCloseThen(std::function<void(bool closed)> answered) = 0;

    // Set just before opening the editor to start the automatic redaction as
    // soon as the new editor is ready; the editor clears it when it starts.
    virtual bool pendingAutoRedact() const = 0;
    virtual void setPendingAutoRedact(bool value) = 0;
};

} // namespace framelark
