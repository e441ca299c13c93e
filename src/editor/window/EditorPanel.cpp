/*
 * Turns key presses and the window's close button into calls on callbacks that its owner sets.
 * commandFor is a pure static lookup from key and modifiers to a Command. runCommand sends a
 * Command to its callback, and keyPressEvent joins the two, passing any unmatched key on to
 * QWidget. closeEvent refuses the close and raises onClose instead. One background future is kept
 * in m_reading, so replacing it or destroying the panel first blocks until that work ends.
 */
#include "editor/window/EditorPanel.h"

#include <QCloseEvent>
#include <QKeyEvent>

namespace framelark {

EditorPanel::EditorPanel(QWidget *parent)
    : QWidget(parent, Qt::Window)
{
    // A close never deletes the panel, so the owner's pointer to it stays valid after the window
    // goes away.
    setAttribute(Qt::WA_DeleteOnClose, false);
}

EditorPanel::~EditorPanel()
{
    // The wait runs before the members and the QWidget base are torn down, so the held work never
    // outlives what it reads.
    m_reading.waitForFinished();
}

void EditorPanel::holdUntilDone(QFuture<void> work)
{
    // The earlier work is waited for before its handle is overwritten; otherwise the destructor
    // could only wait for the newest work.
    m_reading.waitForFinished();
    m_reading = std::move(work);
}

std::optional<EditorPanel::Command> EditorPanel::commandFor(int key, Qt::KeyboardModifiers modifiers)
{
    // Zoom matches with testFlag, so extra modifiers still zoom: Ctrl+Shift+Alt+Minus gives
    // zoomOut. The shifted keys (Plus, Underscore, ParenRight, Exclam) are listed so that the same
    // physical key also zooms with Shift held.
    if (modifiers.testFlag(Qt::ControlModifier)) {
        switch (key) {
        case Qt::Key_Equal:
        case Qt::Key_Plus:
            return Command::zoomIn;
        case Qt::Key_Minus:
        case Qt::Key_Underscore:
            return Command::zoomOut;
        case Qt::Key_0:
        case Qt::Key_ParenRight:
            return Command::zoomToFit;
        case Qt::Key_1:
        case Qt::Key_Exclam:
            return Command::zoomToActualSize;
        default:
            break;
        }
    }
    // From here on the modifiers must match exactly: Ctrl+Alt+S matches neither ctrl nor ctrlShift
    // and ends as nullopt.
    const Qt::KeyboardModifiers ctrl = Qt::ControlModifier;
    const Qt::KeyboardModifiers ctrlShift = Qt::ControlModifier | Qt::ShiftModifier;
    switch (key) {
    case Qt::Key_S:
        if (modifiers == ctrl)
            return Command::save;
        if (modifiers == ctrlShift)
            return Command::saveAs;
        break;
    case Qt::Key_Z:
        if (modifiers == ctrl)
            return Command::undo;
        if (modifiers == ctrlShift)
            return Command::redo;
        break;
    case Qt::Key_C:
        if (modifiers == ctrl)
            return Command::copy;
        break;
    case Qt::Key_W:
        if (modifiers == ctrl)
            return Command::close;
        break;
    case Qt::Key_Return:
        if (modifiers == ctrl)
            return Command::done;
        break;
    case Qt::Key_Escape:
        if (modifiers == Qt::NoModifier)
            return Command::close;
        break;
    default:
        break;
    }
    return std::nullopt;
}

void EditorPanel::runCommand(Command command)
{
    // Skips an empty std::function, which would throw if called.
    const auto call = [](const std::function<void()> &callback) {
        if (callback)
            callback();
    };
    switch (command) {
    case Command::save:
        return call(onSave);
    case Command::saveAs:
        return call(onExport);
    case Command::undo:
        return call(onUndo);
    case Command::redo:
        return call(onRedo);
    case Command::copy:
        return call(onCopy);
    case Command::close:
        return call(onClose);
    case Command::done:
        return call(onDone);
    // All four zoom commands share one callback, which receives the command itself to tell them
    // apart.
    case Command::zoomIn:
    case Command::zoomOut:
    case Command::zoomToFit:
    case Command::zoomToActualSize:
        if (onZoom)
            onZoom(command);
        return;
    }
}

void EditorPanel::keyPressEvent(QKeyEvent *event)
{
    const auto command = commandFor(event->key(), event->modifiers());
    if (!command) {
        QWidget::keyPressEvent(event);
        return;
    }
    // Accepting stops the event here, so a matched key never reaches the parent as well.
    event->accept();
    runCommand(*command);
}

void EditorPanel::closeEvent(QCloseEvent *event)
{
    // The close button asks; the owner's close request decides.
    event->ignore();
    // This is the same callback that Ctrl+W and Escape reach, so every way of closing goes through
    // the owner.
    if (onClose)
        onClose();
}

} // namespace framelark
