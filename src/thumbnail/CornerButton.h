#pragma once

#include <QAbstractButton>

namespace framelark {

// A round 22 px button with a white glyph, used in the corners of a
// thumbnail card.
class CornerButton : public QAbstractButton
{
    Q_OBJECT

public:
    enum class Glyph { close, pin, pinned, pencil, shield, share };

    CornerButton(Glyph glyph, const QString &toolTip, QWidget *parent = nullptr);

    Glyph glyph() const { return m_glyph; }
    void setGlyph(Glyph glyph);

    QSize sizeHint() const override { return {22, 22}; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    Glyph m_glyph;
    bool m_hovered = false;
};

} // namespace framelark
