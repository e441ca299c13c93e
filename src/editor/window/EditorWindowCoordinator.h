#pragma once

#include "editor/interaction/AutoRedaction.h"
#include "editor/lifecycle/EditorCoordinator.h"
#include "editor/lifecycle/EditorStateManager.h"
#include "editor/model/DocumentDefaults.h"
#include "editor/model/EditorState.h"
#include "editor/window/EditorPanel.h"
#include "editor/window/EditorView.h"

#include <QFuture>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QThreadPool>

#include <qcorotask.h>

#include <functional>
#include <memory>
#include <variant>

#include <QMessageBox>

namespace framelark {

class BlurPreviewCache;
class EventSounds;
class PluginRegistry;
class SystemWallpaperDiscovery;

// The one owner of the editor window: it opens the editor on a thumbnail's
// picture or on a file, sizes and titles the window, wires its keys and
// toolbar to the flows, and runs them: Done (the rendered picture back to
// the thumbnail), close (asking about unsaved changes), save, save as and
// copy. One editor at a time. A failed flow keeps the window and every edit
// and says what went wrong; a sound follows only success. Main thread only.
class EditorWindowCoordinator : public QObject, public EditorCoordinator
{
    Q_OBJECT
public:
    struct Services {
        // The store of a new document; by default one with the initial
        // settings that copies to no clipboard.
        std::function<std::shared_ptr<EditorStateManager>(EditorStateManager::Prepared)> makeStore;
        // By default the initial ones.
        std::function<DocumentDefaults()> documentDefaults;
        // The screen area a new window is sized from and centred in; by
        // default that of the screen under the pointer.
        std::function<QRect()> availableArea;
        EventSounds *sounds = nullptr;
        // Tells the user that closing put the picture on the clipboard (the
        // window that would say it is going); by default nobody is told.
        std::function<void()> copiedOnClose;
        // The desktop pictures the side panel offers as backgrounds; required.
        SystemWallpaperDiscovery *wallpapers = nullptr;
        // The previews of the blurred backgrounds, kept from one document to
        // the next; required.
        BlurPreviewCache *blurPreviews = nullptr;
        // The tool plug-ins every editor's tools come from; required.
        PluginRegistry *plugins = nullptr;
        // What the editor's redactions read text with; none: they fail.
        AutoRedaction::Services autoRedaction;
    };

    static inline const QStringList successSounds = {QStringLiteral("complete"), QStringLiteral("screen-capture")};

    explicit EditorWindowCoordinator(Services services, QObject *parent = nullptr);
    ~EditorWindowCoordinator() override;

    void openEditor(const QImage &image, DoneCallback onDone, CancelCallback onCancel) override;
    QCoro::Task<std::optional<EditorError>> openEditor(QUrl url) override;
    bool isEditorVisible() const override;
    void bringEditorToFront() override;
    void requestClose() override;
    void requestCloseThen(std::function<void(bool closed)> answered) override;
    bool pendingAutoRedact() const override { return m_pendingAutoRedact; }
    // A redaction asked for gets the recogniser ready while the editor
    // opens.
    void setPendingAutoRedact(bool value) override;

    // Closes without asking: a thumbnail's picture goes back unchanged (its
    // Cancel runs), a file's rendered picture goes to the clipboard, unless
    // it is unchanged and shows just what the file holds.
    void closeEditor();
    // Renders the document and hands it to the thumbnail, then closes.
    void done();
    QCoro::Task<> save();
    QCoro::Task<> saveAs();
    QCoro::Task<> copy();

    EditorPanel *panel() const { return m_panel; }
    EditorView *view() const { return m_view; }
    EditorStateManager *store() const { return m_store.get(); }
    // The unsaved-changes question while it is shown.
    QMessageBox *sheet() const { return m_sheet; }

    // Window size and minimum for a screen area: two thirds of it, at least
    // 800 x 600 (the minimum has no floor).
    static QSize windowSize(QRect area);
    static QSize minimumWindowSize(QRect area);
    // Where a new window goes in a screen area: centred, unless that covers
    // part of `keptClear` (what windows kept above all others hold, such as
    // the floating cards); then beside it, on the side with more room, made
    // narrower where needed, as long as the minimum width fits there.
    static QRect windowPlace(QRect area, QRect keptClear = {});

signals:
    // The window has gone (faded out and hidden).
    void editorClosed();
    // A flow failed; the message is also shown in the window.
    void flowFailed(const QString &message);

private:
    bool isImageDocument() const { return static_cast<bool>(m_onDone); }
    // Whether the open editor stays when another picture is asked for: it
    // has changes, a question, a save or a flow running.
    bool keepsItsPlace() const;
    // One editor at a time: true when the open one keeps its place (it has
    // changes, a question or a flow running); it comes forward and says why
    // the new picture did not open. An unchanged one goes at once, its
    // thumbnail getting its picture back, and the new one opens.
    bool refuseWhileOpen();
    // Ends a text being typed in place with what it shows, before the
    // document is sent anywhere or the window asks about closing.
    void commitTyping();
    // The document `make` gives, made ready on the reader's thread (its
    // inset colour found, its first preview made), or why it could not be.
    using Opening = std::variant<EditorStateManager::Prepared, EditorError>;
    QFuture<Opening> prepareDocument(std::function<EditorState()> make);
    // A card's picture made ready off the main thread, then shown; the
    // callbacks are the card's (Cancel runs when it does not open).
    QCoro::Task<> openImage(QImage image, DoneCallback onDone, CancelCallback onCancel);
    // The store of a document made ready off the main thread, its window
    // made hidden, and shown once the preview at its canvas's size is made
    // off the main thread too.
    QCoro::Task<> showPrepared(EditorStateManager::Prepared prepared);
    // The window made with its view, hidden; then shown, fading in.
    void buildEditorPanel();
    void revealPanel();
    // The editor goes at once (another may open now); its window fades out,
    // or disappears with Fade::none.
    enum class Fade { animated, none };
    void dismissPanel(Fade fade = Fade::animated);
    // Tells whoever waits on a close request whether the editor went.
    void answerCloseRequests(bool closed);
    void fail(const QString &logLine, const QString &message);
    void succeed();
    // Whether the picture may leave the program. A redaction still running
    // is waited for first (its busy mark on the Redact button turns, and the
    // canvas says what is awaited); one that fails meanwhile keeps the
    // picture in, since what it was to hide is still there, and its message
    // stays up. False also when the editor goes meanwhile.
    QCoro::Task<bool> redactionSettled();
    QCoro::Task<> renderAndSendBack();
    QCoro::Task<> copyAndClose();
    QCoro::Task<> saveAndClose();
    QCoro::Task<> saveAsAndClose();
    // The save, save as and copy flows: the document is sent, a success
    // plays its sound (and closes the window when asked), a failure keeps the
    // window and every edit with the error shown. A cancelled save as does
    // nothing.
    enum class Sending { save, saveAs, copy };
    enum class AfterSending { keepWindow, closeWindow };
    QCoro::Task<> sendDocument(Sending sending, AfterSending after);
    void askAboutChanges();

    Services m_services;
    QPointer<EditorPanel> m_panel;
    // Windows closed but not gone yet (fading out, or their deletion still
    // queued). They hold their document and draw with the parts this was
    // given, so they go with this at the latest: left behind, one would
    // draw on its next exposure with those parts gone.
    QList<QPointer<EditorPanel>> m_leaving;
    QPointer<EditorView> m_view;
    QPointer<QMessageBox> m_sheet;
    std::shared_ptr<EditorStateManager> m_store;
    DoneCallback m_onDone;
    CancelCallback m_onCancel;
    bool m_pendingAutoRedact = false;
    bool m_closing = false;
    QList<std::function<void(bool)>> m_closeAnswers;
    // Reads the files the editor opens.
    QThreadPool m_reader;
};

} // namespace framelark
