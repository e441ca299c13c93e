#pragma once

#include <QAbstractButton>

namespace framelark {

// One button of the quick toolbar: a glyph and a caption on a rounded
// background, filled with the accent colour when it is the primary action.
class ToolbarButton : public QAbstractButton
{
    Q_OBJECT

public:
    enum class Glyph { camera, timer, cross };

    ToolbarButton(Glyph glyph, const QString &label, bool isPrimary, QWidget *parent = nullptr);

    Glyph glyph() const { return m_glyph; }
    QString label() const { return text(); }
    bool isPrimary() const { return m_isPrimary; }
    bool isHovered() const { return m_isHovered; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

    // Background and content colours for the given state.
    QColor backgroundColor() const;
    QColor contentColor() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    QFont labelFont() const;

    Glyph m_glyph;
    bool m_isPrimary;
    bool m_isHovered = false;
};

} // namespace framelark
