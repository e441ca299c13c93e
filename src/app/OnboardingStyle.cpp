/*
 * Builds the shared widgets of the first-run steps: an accent-coloured main button, a text-only
 * secondary button and a centred heading layout. Each function creates its widget or layout
 * without a parent and returns it, so it belongs to whatever layout or widget the caller adds it
 * to. Colours are read from the application palette when the widget is made, so a palette changed
 * later does not restyle buttons that already exist.
 */
#include "app/OnboardingStyle.h"

#include "settings/SymbolView.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace framelark::OnboardingStyle {

QPushButton *prominentButton(const QString &text)
{
    auto *button = new QPushButton(text);
    const QPalette palette = QApplication::palette();
    const QColor accent = PageStyle::accent(palette);
    // The disabled background is the accent at 45% opacity. It is written with QColor::HexArgb
    // because the default name() would drop the alpha.
    QColor faded = accent;
    faded.setAlphaF(0.45);
    // %3 is the accent made darker by 120, which divides its value by 1.2, for the pressed state.
    // %2 is the palette's highlighted-text colour, so the label reads on the accent.
    button->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: %2; border: none; border-radius: 7px;"
                                         " padding: 7px 26px; font-weight: 600; }"
                                         "QPushButton:pressed { background: %3; }"
                                         "QPushButton:disabled { background: %4; }"
                                         "QPushButton:focus { outline: none; }")
                              .arg(accent.name(), palette.color(QPalette::HighlightedText).name(),
                                  accent.darker(120).name(), faded.name(QColor::HexArgb)));
    QFont f = button->font();
    // The font grows by 5%, so a 10 pt font becomes 10.5 pt.
    f.setPointSizeF(f.pointSizeF() * 1.05);
    button->setFont(f);
    button->setMinimumHeight(32);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

QPushButton *plainButton(const QString &text)
{
    auto *button = new QPushButton(text);
    const QColor secondary = PageStyle::textColor(QApplication::palette(), PageStyle::Tone::secondary);
    button->setFlat(true);
    // HexArgb keeps any translucency the secondary tone has in the style sheet.
    button->setStyleSheet(QStringLiteral("QPushButton { border: none; padding: 4px 8px; color: %1; }"
                                         "QPushButton:hover { text-decoration: underline; }")
                              .arg(secondary.name(QColor::HexArgb)));
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

QLayout *heading(Symbol symbol, const QColor &symbolColor, int symbolSize, const QString &title,
    PageStyle::TextStyle titleStyle, const QString &subtitle)
{
    auto *layout = new QVBoxLayout;
    layout->setSpacing(6);
    // AlignHCenter lets the symbol keep its own size instead of stretching across the layout.
    layout->addWidget(new SymbolView(symbol, symbolColor, symbolSize), 0, Qt::AlignHCenter);
    QLabel *titleLabel = PageStyle::label(title, titleStyle);
    titleLabel->setAlignment(Qt::AlignCenter);
    layout->addWidget(titleLabel);
    QLabel *subtitleLabel = PageStyle::label(subtitle, PageStyle::TextStyle::subheadline, PageStyle::Tone::secondary);
    subtitleLabel->setAlignment(Qt::AlignCenter);
    layout->addWidget(subtitleLabel);
    return layout;
}

} // namespace framelark::OnboardingStyle
