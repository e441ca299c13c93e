#pragma once

#include "scroll/ScrollOverlayDirection.h"

#include <QWidget>

#include <functional>
#include <optional>

class QAbstractButton;

namespace framelark {

// The content of the Done / Cancel bar: a Done button (a green check mark
// and "Done") and a Cancel button (a grey cross) on a dark rounded bar.
class ScrollCaptureFloatingBarView : public QWidget
{
    Q_OBJECT
public:
    enum class ButtonType { done, cancel };

    ScrollCaptureFloatingBarView(std::function<void()> onDone, std::function<void()> onCancel, QWidget *parent = nullptr);

    // Received from the controller; the bar shows nothing of it.
    ScrollOverlayDirection scrollDirection() const { return m_scrollDirection; }
    void setScrollDirection(ScrollOverlayDirection direction) { m_scrollDirection = direction; }
    // The button under the pointer.
    std::optional<ButtonType> hoveredButton() const { return m_hoveredButton; }

    QAbstractButton *doneButton() const { return m_doneButton; }
    QAbstractButton *cancelButton() const { return m_cancelButton; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void setHovered(std::optional<ButtonType> button);

    ScrollOverlayDirection m_scrollDirection = ScrollOverlayDirection::down;
    std::optional<ButtonType> m_hoveredButton;
    std::function<void()> m_onDone;
    std::function<void()> m_onCancel;
    QAbstractButton *m_doneButton;
    QAbstractButton *m_cancelButton;
};

} // namespace framelark
