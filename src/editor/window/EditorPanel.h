#pragma once

#include <QFuture>
#include <QWidget>

#include <functional>
#include <optional>

namespace framelark {

// The editor's top-level window. It holds no editor state: it turns its key
// table into callbacks and a click on the close button into a close request
// (the window never closes itself; its owner hides it). Keys that a child
// (the canvas, the text being edited) takes never reach the table.
class EditorPanel : public QWidget
{
    Q_OBJECT
public:
    enum class Command { save, saveAs, undo, redo, copy, close, done, zoomIn, zoomOut, zoomToFit, zoomToActualSize };

    explicit EditorPanel(QWidget *parent = nullptr);
    // Waits for the work it was handed (holdUntilDone) to end.
    ~EditorPanel() override;

    // Work on another thread that reads the window's drawing memory (made
    // ready before the window shows): the window, and so that memory, stays
    // until it ends.
    void holdUntilDone(QFuture<void> work);

    // The command of a key press: Ctrl+S save, Ctrl+Shift+S save as, Ctrl+Z
    // undo, Ctrl+Shift+Z redo, Ctrl+C copy, Ctrl+W close, Ctrl+Return done and
    // Escape close, each with exactly those modifiers; Ctrl with "=", "+",
    // "-", "0" or "1" zooms whatever other modifiers are held.
    static std::optional<Command> commandFor(int key, Qt::KeyboardModifiers modifiers);

    // A command whose callback is unset is still taken and does nothing.
    std::function<void()> onSave;
    std::function<void()> onExport;
    std::function<void()> onUndo;
    std::function<void()> onRedo;
    std::function<void()> onClose;
    std::function<void()> onCopy;
    std::function<void()> onDone;
    std::function<void(Command)> onZoom;

    // Runs the command's callback, as its key would.
    void runCommand(Command command);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    QFuture<void> m_reading;
};

} // namespace framelark
