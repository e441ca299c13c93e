#pragma once

#include "thumbnail/CornerButton.h"
#include "thumbnail/ThumbnailFileStore.h"
#include "thumbnail/ThumbnailState.h"

#include <QImage>
#include <QPixmap>
#include <QWidget>

#include <array>
#include <functional>
#include <optional>

namespace framelark {

class DraggableImageView;
class PillButton;

// The 200 x 125 card of one thumbnail: the capture (drag-out and swipe
// surface), a countdown ring, an "Editing..." badge while the editor is open
// and, under the pointer, corner buttons and the Copy and Save pills. It
// holds no state of the thumbnail; it shows what it is given and reports
// every control through a callback.
class FloatingThumbnailView : public QWidget
{
    Q_OBJECT

public:
    static constexpr QSize cardSize {200, 125};

    explicit FloatingThumbnailView(QWidget *parent = nullptr);

    void setImage(const QImage &image);
    void setThumbnailState(ThumbnailState state);
    void setCountdown(double autoDismissDelay, double remainingTime);
    void setPinned(bool pinned);
    // A message across the top of the card: a failure, or a notice of what
    // an action did. Empty: none.
    void setMessage(const QString &message, bool isError);
    void setEditAvailable(bool available);
    // Redact opens the editor for automatic redaction: hidden where there
    // is no editor.
    void setRedactAvailable(bool available);

    const QImage &image() const { return m_picture; }
    ThumbnailState thumbnailState() const { return m_state; }
    bool isHovered() const { return m_hovered; }
    bool isDragging() const { return m_dragging; }
    // Whether the ring is drawn now.
    bool isCountdownVisible() const;
    // The part of the ring still drawn, 0...1.
    double countdownFraction() const;
    bool isOverlayVisible() const;
    bool isMessageVisible() const;
    // The message as the card shows it, wrapped to its width.
    QStringList messageLines() const;
    DraggableImageView *imageView() const { return m_imageView; }

    // Simulates the pointer entering or leaving the card.
    void setHovered(bool value);

    std::function<void()> onSave;
    std::function<void()> onSaveAs;
    std::function<void()> onCopy;
    std::function<void(QWidget *anchor)> onShare;
    std::function<void()> onDismiss;
    std::function<void()> onPin;
    std::function<void()> onEdit;
    std::function<void()> onAutoRedact;
    std::function<void(bool)> onHoverChange;
    std::function<void()> onSwipeDismiss;
    std::function<void(bool)> onPanelDragStateChanged;
    std::function<std::optional<ThumbnailFileStore::Pending>()> fileForDrag;

    QSize sizeHint() const override { return cardSize; }
    QSize minimumSizeHint() const override { return {20, 12}; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    class Overlay;

    void updateControls();
    void layoutControls();
    std::array<QAbstractButton *, 7> controls() const;
    QAbstractButton *controlAt(QPoint position) const;
    void setDragging(bool value);
    QRectF cardRect() const;
    const QPixmap &frostedPicture();

    QImage m_picture;
    ThumbnailState m_state = ThumbnailState::preview;
    double m_delay = 0;
    double m_remaining = 0;
    bool m_hovered = false;
    bool m_dragging = false;
    bool m_editAvailable = true;
    bool m_redactAvailable = false;
    QString m_message;
    bool m_messageIsError = false;
    QPixmap m_frosted;

    DraggableImageView *m_imageView = nullptr;
    Overlay *m_overlay = nullptr;
    CornerButton *m_closeButton = nullptr;
    CornerButton *m_pinButton = nullptr;
    CornerButton *m_editButton = nullptr;
    CornerButton *m_redactButton = nullptr;
    CornerButton *m_shareButton = nullptr;
    PillButton *m_copyButton = nullptr;
    PillButton *m_saveButton = nullptr;
    QAbstractButton *m_pressedControl = nullptr;
};

} // namespace framelark
