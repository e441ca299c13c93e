#pragma once

#include <QWidget>

#include <optional>

#include <functional>

namespace framelark {

class WindowHints;

// The window of one thumbnail: frameless, above other windows (full-screen
// ones included), out of the taskbar, shown without taking the focus; once
// clicked it answers C, S, Ctrl+Shift+S and Escape.
class FloatingThumbnailPanel : public QWidget
{
    Q_OBJECT

public:
    static constexpr QSize contentSize {200, 125};

    // `hints`: what the desktop is told of the window.
    FloatingThumbnailPanel(bool translucent, WindowHints &hints);

    // Whether the window was made to show the desktop through it, which only
    // a compositor does; fixed when its X window is made.
    bool translucent() const { return m_translucent; }

    // Replaces the content; the panel takes ownership and adopts its size.
    void setContent(QWidget *content);
    QWidget *content() const { return m_content; }

    // Takes the size the content asks for now.
    void fitContent();
    // Hides the panel and lets its content and actions go, so that it can
    // hold another thumbnail.
    void clear();

    std::function<void()> onCopy;
    std::function<void()> onSave;
    std::function<void()> onSaveAs;
    std::function<void()> onDismiss;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void changeEvent(QEvent *event) override;
    void moveEvent(QMoveEvent *event) override;

private:
    void updateMask();
    void dropContent();

    bool m_translucent;
    WindowHints &m_hints;
    // The window that had the keyboard before a click gave it to the card.
    quint32 m_keyboardHolder = 0;
    // The X server's time of the last click or key on the card: the user's
    // doing the keyboard goes back for.
    quint32 m_lastInputTime = 0;
    // The time of the press that last gave the card the keyboard.
    std::optional<quint32> m_activatingPress;
    // Where the window has been since it was last shown.
    QRect m_coveredArea;
    QWidget *m_content = nullptr;
};

} // namespace framelark
