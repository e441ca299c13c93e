/*
 * Derives fonts and colours for the settings pages from a base font and a palette, and builds
 * labels and scrolling columns with them. label combines font with setTone. setTone takes its
 * palette from the label's parent or from the application, not from the label itself. The colour
 * helpers read fixed palette roles, so they follow whichever palette is passed in. The last two
 * helpers widen message boxes and turn doubles into printable whole numbers.
 */
#include "settings/PageStyle.h"

#include <QApplication>
#include <QGridLayout>
#include <QLabel>
#include <QMessageBox>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace framelark::PageStyle {

QFont font(const QFont &base, TextStyle style)
{
    QFont f = base;
    // A font sized in pixels reports no point size, so a base of 10 points is assumed; a caption
    // on that base becomes 8.5 points.
    const double size = base.pointSizeF() > 0 ? base.pointSizeF() : 10.0;
    switch (style) {
    case TextStyle::body:
        break;
    // A headline keeps the base size and only gains weight.
    case TextStyle::headline:
        f.setWeight(QFont::DemiBold);
        break;
    case TextStyle::subheadline:
        f.setPointSizeF(size * 0.95);
        break;
    case TextStyle::caption:
        f.setPointSizeF(size * 0.85);
        break;
    case TextStyle::title:
        f.setPointSizeF(size * 1.8);
        f.setWeight(QFont::Bold);
        break;
    case TextStyle::title2:
        f.setPointSizeF(size * 1.5);
        f.setWeight(QFont::Bold);
        break;
    }
    return f;
}

QColor textColor(const QPalette &palette, Tone tone)
{
    QColor c = palette.color(QPalette::WindowText);
    switch (tone) {
    case Tone::primary:
        break;
    case Tone::secondary:
        // Secondary and tertiary keep the text colour and lower its alpha to 0.6 and 0.4.
        c.setAlphaF(0.6);
        break;
    case Tone::tertiary:
        c.setAlphaF(0.4);
        break;
    }
    return c;
}

QColor accent(const QPalette &palette)
{
    return palette.color(QPalette::Highlight);
}

QColor secondaryFill(const QPalette &palette, double opacity)
{
    QColor c = palette.color(QPalette::WindowText);
    c.setAlphaF(opacity);
    return c;
}

QColor controlBackground(const QPalette &palette)
{
    return palette.color(QPalette::Base);
}

QColor fieldBackground(const QPalette &palette)
{
    const QColor row = controlBackground(palette);
    const QColor text = palette.color(QPalette::WindowText);
    // Text no lighter than the window, as in a light theme, keeps the plain row colour.
    if (text.lightnessF() <= palette.color(QPalette::Window).lightnessF())
        return row;
    constexpr double toward = 0.12;
    // Moves each channel 12% of the way from row to text, so a black row under white text becomes
    // 0.12 grey.
    return QColor::fromRgbF(float(row.redF() + (text.redF() - row.redF()) * toward),
        float(row.greenF() + (text.greenF() - row.greenF()) * toward),
        float(row.blueF() + (text.blueF() - row.blueF()) * toward));
}

QLabel *label(const QString &text, TextStyle style, Tone tone, QWidget *parent)
{
    auto *l = new QLabel(text, parent);
    l->setTextFormat(Qt::PlainText);
    // Wrapping is on by default; callers that need a single line turn it off.
    l->setWordWrap(true);
    l->setFont(font(l->font(), style));
    setTone(l, tone);
    return l;
}

void setTone(QLabel *label, Tone tone)
{
    // From the surroundings, so that setting a tone twice does not fade twice.
    QPalette p = label->parentWidget() ? label->parentWidget()->palette() : QApplication::palette(label);
    p.setColor(QPalette::WindowText, textColor(p, tone));
    label->setPalette(p);
}

QVBoxLayout *scrollingColumn(QWidget *page, int spacing)
{
    auto *scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    // Resizable, so the content takes the viewport's width; with horizontal scrolling off, only
    // the height scrolls.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *outer = new QVBoxLayout(page);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(scroll);

    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(20, 16, 20, 16);
    column->setSpacing(spacing);
    scroll->setWidget(content);
    return column;
}

void makeRoomForTitle(QMessageBox *box)
{
    // The window's icon and its buttons beside the title.
    constexpr int titleBarButtonsWidth = 160;
    auto *grid = qobject_cast<QGridLayout *>(box->layout());
    if (!grid)
        return;
    QFont bold = box->font();
    bold.setBold(true);
    const int wanted = QFontMetrics(bold).horizontalAdvance(box->windowTitle()) + titleBarButtonsWidth;
    // A fixed-width spacer in a new last row spanning every column sets the grid's minimum width.
    // A box whose layout is not a grid is left as it is.
    grid->addItem(new QSpacerItem(wanted, 0, QSizePolicy::Fixed, QSizePolicy::Fixed), grid->rowCount(), 0, 1,
        grid->columnCount());
}

qint64 wholeNumber(double value)
{
    if (std::isnan(value))
        return 0;
    // Just below 2^63, so the clamped value always fits qint64 before the cast: 12.7 gives 12,
    // -12.7 gives -12, and 1e19 gives 9200000000000000000.
    constexpr double limit = 9.2e18;
    return qint64(std::trunc(std::clamp(value, -limit, limit)));
}

} // namespace framelark::PageStyle
