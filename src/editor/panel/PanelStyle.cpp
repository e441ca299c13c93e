/*
 * Builds the side panel's fonts from a base font, and makes caption labels whose size, weight and
 * colour tone come from PageStyle.
 */
#include "editor/panel/PanelStyle.h"

#include "settings/PageStyle.h"

#include <QLabel>

namespace framelark::PanelStyle {

QFont font(const QFont &base, int pixelSize, QFont::Weight weight)
{
    QFont f = base;
    f.setPixelSize(pixelSize);
    f.setWeight(weight);
    return f;
}

QLabel *caption(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    // Plain text, so a title with markup characters shows as typed and is not read as rich text.
    label->setTextFormat(Qt::PlainText);
    label->setFont(font(label->font(), 11, QFont::Medium));
    PageStyle::setTone(label, PageStyle::Tone::secondary);
    return label;
}

} // namespace framelark::PanelStyle
