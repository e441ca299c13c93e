/*
 * A never-focused top-level window for the live preview card, which owns the view model and the
 * view that reads it. The constructor builds the model from the capture width, lays the view out
 * edge to edge, and shapes the window either by translucency or by a rounded mask. present() shows
 * the window at its frame and raises it.
 */
#include "scroll/ScrollCaptureLivePreviewPanel.h"

#include "scroll/ScrollCaptureLivePreviewView.h"
#include "scroll/ScrollCaptureLivePreviewViewModel.h"

#include <QPainterPath>
#include <QVBoxLayout>

namespace framelark {

// m_viewModel is declared before m_previewView, so the model exists before the view is handed a
// reference to it.
ScrollCaptureLivePreviewPanel::ScrollCaptureLivePreviewPanel(Rect captureRect, const QRect &frame, bool translucent)
    : QWidget(nullptr,
        Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::X11BypassWindowManagerHint
            | Qt::WindowDoesNotAcceptFocus)
    , m_viewModel(std::make_unique<ScrollCaptureLivePreviewViewModel>(captureRect.width))
    , m_previewView(new ScrollCaptureLivePreviewView(*m_viewModel, this))
    , m_frame(frame)
{
    setAttribute(Qt::WA_ShowWithoutActivating);
    setWindowTitle(QStringLiteral("Framelark Live Preview"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_previewView);
    if (translucent) {
        setAttribute(Qt::WA_TranslucentBackground);
    } else {
        // No translucency: the window takes the card's rounded shape.
        QPainterPath card;
        // The mask uses panelSize, 200 x 480, which equals the view's 200-wide card of 40 + 400 +
        // 40. The radius 10 matches the card's.
        card.addRoundedRect(QRectF(QPointF(0, 0), QSizeF(panelSize)), 10, 10);
        setMask(QRegion(card.toFillPolygon().toPolygon()));
    }
    setGeometry(frame);
}

// Without the explicit delete, the view would be deleted as a Qt child in ~QWidget, after the
// unique_ptr member has already destroyed the model.
ScrollCaptureLivePreviewPanel::~ScrollCaptureLivePreviewPanel()
{
    // The view refers to the view model: it goes first.
    delete m_previewView;
}

void ScrollCaptureLivePreviewPanel::present()
{
    show();
    // The frame is reapplied once the window is shown.
    setGeometry(m_frame);
    raise();
}

} // namespace framelark
