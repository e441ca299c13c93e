#pragma once

#include "core/Geometry.h"

#include <QWidget>

namespace framelark {

class ScrollCaptureLivePreviewView;
class ScrollCaptureLivePreviewViewModel;

// The window of the live preview card, beside the capture region. It never
// takes the focus, so the application being scrolled keeps it.
class ScrollCaptureLivePreviewPanel : public QWidget
{
    Q_OBJECT
public:
    static constexpr QSize panelSize {200, 480};
    static constexpr int gap = 30;

    // `frame`: where the panel goes, in global logical coordinates.
    // `translucent`: a compositor draws the desktop, so the card's corners
    // can show it.
    ScrollCaptureLivePreviewPanel(Rect captureRect, const QRect &frame, bool translucent);
    ~ScrollCaptureLivePreviewPanel() override;

    ScrollCaptureLivePreviewViewModel &viewModel() const { return *m_viewModel; }
    ScrollCaptureLivePreviewView *previewView() const { return m_previewView; }

    void present();

private:
    std::unique_ptr<ScrollCaptureLivePreviewViewModel> m_viewModel;
    ScrollCaptureLivePreviewView *m_previewView;
    QRect m_frame;
};

} // namespace framelark
