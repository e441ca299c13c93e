#pragma once

#include "editor/model/BlurIntensity.h"

#include <QAbstractButton>
#include <QImage>

namespace framelark {

// The preview of one blur strength: the blurred screenshot filling a small
// rounded tile, or the strength's dark gradient while there is no preview
// (no screenshot, or its blur not made yet). Ringed in the accent colour
// while it is the current background.
class BlurThumbnail : public QAbstractButton
{
    Q_OBJECT
public:
    BlurThumbnail(BlurIntensity intensity, QSize size, QWidget *parent = nullptr);

    BlurIntensity intensity() const { return m_intensity; }
    bool isSelected() const { return m_selected; }
    void setSelected(bool selected);
    const QImage &preview() const { return m_preview; }
    void setPreview(const QImage &preview);

    // The two colours of the strength's placeholder, top-left to
    // bottom-right.
    static std::pair<QColor, QColor> placeholderColors(BlurIntensity intensity);

    QSize sizeHint() const override { return m_size; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    BlurIntensity m_intensity;
    QSize m_size;
    QImage m_preview;
    bool m_selected = false;
};

} // namespace framelark
