/*
 * Builds, for each tool style, the row of palette dropdowns bound to AnnotationStyleManager: menus
 * for fixed choices, sliders for ranges, and colour dropdowns for colours. Every binding captures
 * the manager by reference, so the manager must outlive the buttons. Enum settings travel through
 * the menus as doubles: their int value goes out and caseAt() brings it back in. Only slider and
 * colour bindings go through editing(), so that a run of writes counts as one edit; menu bindings
 * set no beginEdit or endEdit of their own.
 */
#include "editor/panel/StyleDropdowns.h"

#include "editor/lifecycle/AnnotationStyleManager.h"
#include "editor/model/HighlightColorPresets.h"
#include "editor/panel/ColorDropdownButton.h"
#include "editor/panel/MenuDropdownButton.h"
#include "editor/panel/SliderDropdownButton.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include <algorithm>

namespace framelark::StyleDropdowns {

namespace {

using Chip = StyleDropdownButton::Chip;

// The picture of a menu row: a bar or a circle in the menu's text colour.
QIcon rowPicture(const std::function<void(QPainter &)> &paint)
{
    QIcon icon;
    // Paints at device pixel ratios 1 and 2 into one icon, so rows stay sharp on high-density
    // screens. Drawing coordinates stay in the 24-unit logical space either way.
    for (int scale : {1, 2}) {
        QPixmap pixmap(24 * scale, 24 * scale);
        pixmap.setDevicePixelRatio(scale);
        pixmap.fill(Qt::transparent);
        QPainter p(&pixmap);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(QPalette().color(QPalette::WindowText));
        paint(p);
        p.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}

QIcon bar(double height)
{
    // A bar 20 units wide, of the given height, centred on the row's middle line at y = 12.
    return rowPicture([height](QPainter &p) { p.drawRoundedRect(QRectF(2, 12 - height / 2, 20, height), 1, 1); });
}

QIcon disc(double diameter)
{
    return rowPicture(
        [diameter](QPainter &p) { p.drawEllipse(QRectF(12 - diameter / 2, 12 - diameter / 2, diameter, diameter)); });
}

QIcon glyphPicture(PaletteGlyph glyph)
{
    return PaletteGlyphs::icon(glyph, QPalette().color(QPalette::WindowText), 16);
}

MenuDropdownButton::Look fixedLook(PaletteGlyph glyph, const QString &helpTag)
{
    // Whatever the value, the chip shows only the glyph and a chevron, and the second function
    // returns the same help tag.
    return {[glyph](double) { return Chip {glyph, {}, true, std::nullopt, true}; },
        [helpTag](double) { return helpTag; }};
}

// A binding whose runs of writes (a popover slider, a colour dialog) are
// one edit of the palette.
template<typename T>
StyleBinding<T> editing(AnnotationStyleManager &styles, std::function<T()> read, std::function<void(const T &)> write)
{
    // beginEdit and endEdit forward to the manager, which groups the writes made between them. The
    // lambdas hold a reference to the manager, not a copy.
    return {std::move(read), std::move(write), [&styles] { styles.beginEdit(); },
        [&styles](bool keep) { styles.endEdit(keep); }};
}

StyleDropdownButton *colorDropdown(AnnotationStyleManager &styles, const QString &helpTag,
    const std::vector<Color> &presets, std::function<Color()> read, std::function<void(const Color &)> write)
{
    // The colour dropdown receives the read and write wrapped by editing(), so a run of colour
    // writes counts as one palette edit.
    return new ColorDropdownButton(helpTag, presets, editing<Color>(styles, std::move(read), std::move(write)));
}

PaletteGlyph arrowGlyph(ArrowVariant variant)
{
    switch (variant) {
    case ArrowVariant::standard:
        return PaletteGlyph::arrowRight;
    case ArrowVariant::fancy:
        return PaletteGlyph::arrowRightCircleFill;
    case ArrowVariant::curved:
        return PaletteGlyph::arrowTurnDownRight;
    case ArrowVariant::doubleHeaded:
        return PaletteGlyph::arrowLeftRight;
    }
    // Reached only for a value outside the listed enumerators, which falls back to the standard
    // arrow.
    return PaletteGlyph::arrowRight;
}

QString arrowText(ArrowVariant variant)
{
    switch (variant) {
    case ArrowVariant::standard:
        return QObject::tr("Standard");
    case ArrowVariant::fancy:
        return QObject::tr("Fancy");
    case ArrowVariant::curved:
        return QObject::tr("Curved");
    case ArrowVariant::doubleHeaded:
        return QObject::tr("Double");
    }
    return {};
}

PaletteGlyph modeGlyph(ObfuscateMode mode)
{
    switch (mode) {
    case ObfuscateMode::blurSmooth:
        return PaletteGlyph::dropHalfFull;
    case ObfuscateMode::blurSecure:
        return PaletteGlyph::lockShield;
    case ObfuscateMode::pixelate:
        return PaletteGlyph::squareGrid;
    case ObfuscateMode::blackout:
        return PaletteGlyph::rectangleFill;
    }
    return PaletteGlyph::dropHalfFull;
}

QString modeText(ObfuscateMode mode)
{
    switch (mode) {
    case ObfuscateMode::blurSmooth:
        return QObject::tr("Smooth");
    case ObfuscateMode::blurSecure:
        return QObject::tr("Secure");
    case ObfuscateMode::pixelate:
        return QObject::tr("Pixelate");
    case ObfuscateMode::blackout:
        return QObject::tr("Blackout");
    }
    return {};
}

QString formatText(CounterFormat format)
{
    switch (format) {
    case CounterFormat::arabic:
        // Sample sequences that show the numbering itself, built with QStringLiteral and so not
        // passed through tr().
        return QStringLiteral("1, 2, 3");
    case CounterFormat::upperLetter:
        return QStringLiteral("A, B, C");
    case CounterFormat::roman:
        return QStringLiteral("I, II, III");
    case CounterFormat::lowerLetter:
        return QStringLiteral("a, b, c");
    }
    return {};
}

template<typename Enum> Enum caseAt(double value)
{
    // int() cuts toward zero and the clamp pins the result to a valid index. So 2.0 gives the
    // third case, 7 with four cases gives the last, and −1 gives the first. Rows store
    // double(int(case)), and this reads it back as a position in allCases. The two agree only
    // while allCases lists each case at the position of its int value.
    const auto &cases = allCases<Enum>();
    const int index = std::clamp(int(value), 0, int(cases.size()) - 1);
    return cases[size_t(index)];
}

QString integerText(double value)
{
    // Used for the chip and popover text of integer sliders and for the font-size row labels.
    return QString::number(wholeNumber(value));
}

} // namespace

const std::vector<Color> &shapeColorPresets()
{
    // Built once, on the first call, and returned by reference, so all callers share one list that
    // lives until exit.
    static const std::vector<Color> colors {Color::systemRed(), Color::systemOrange(), Color::systemYellow(),
        Color::systemGreen(), Color::systemBlue(), Color::systemPurple(), Color::black(), Color::white()};
    return colors;
}

const std::vector<Color> &textColorPresets()
{
    // The same colours as the shape presets, but in another order, with black and white first.
    static const std::vector<Color> colors {Color::black(), Color::white(), Color::systemRed(), Color::systemBlue(),
        Color::systemGreen(), Color::systemYellow(), Color::systemOrange(), Color::systemPurple()};
    return colors;
}

const std::vector<double> &textFontSizes()
{
    // Point sizes offered as menu rows. A size that is not in the list still shows on the chip,
    // which prints whatever the binding reads.
    static const std::vector<double> sizes {12, 14, 16, 18, 20, 24, 28, 32, 36, 48, 64, 72};
    return sizes;
}

namespace {

StyleDropdownButton *arrowColor(AnnotationStyleManager &styles)
{
    // Arrow, shape and counter colours share one preset list.
    return colorDropdown(styles, QObject::tr("Color"), shapeColorPresets(), [&styles] { return styles.arrowColor(); },
        [&styles](const Color &c) { styles.setArrowColor(c); });
}

StyleDropdownButton *arrowThickness(AnnotationStyleManager &styles)
{
    QList<MenuDropdownButton::Row> rows;
    const std::pair<QString, double> widths[] = {{QObject::tr("Thin"), 5}, {QObject::tr("Medium"), 10},
        {QObject::tr("Thick"), 15}, {QObject::tr("Fat"), 20}};
    int index = 0;
    // Row values are the line widths 5 to 20. The pictures grow with position instead: ++index
    // gives bar heights 2, 4, 6 and 8.
    for (const auto &[text, value] : widths)
        rows.append({text, value, bar(2.0 * (++index))});
    return new MenuDropdownButton(rows,
        {[&styles] { return styles.arrowLineWidth(); }, [&styles](const double &w) { styles.setArrowLineWidth(w); }},
        fixedLook(PaletteGlyph::lineWeight, QObject::tr("Thickness")));
}

StyleDropdownButton *arrowType(AnnotationStyleManager &styles)
{
    QList<MenuDropdownButton::Row> rows;
    for (ArrowVariant variant : allCases<ArrowVariant>())
        rows.append({arrowText(variant), double(int(variant)), glyphPicture(arrowGlyph(variant))});
    return new MenuDropdownButton(rows,
        {[&styles] { return double(int(styles.arrowVariant())); },
            [&styles](const double &v) { styles.setArrowVariant(caseAt<ArrowVariant>(v)); }},
        {[](double v) { return Chip {arrowGlyph(caseAt<ArrowVariant>(v)), {}, true, std::nullopt, true}; },
            [](double) { return QObject::tr("Arrow Style"); }});
}

StyleDropdownButton *obfuscateMode(AnnotationStyleManager &styles)
{
    QList<MenuDropdownButton::Row> rows;
    for (ObfuscateMode mode : allCases<ObfuscateMode>())
        rows.append({modeText(mode), double(int(mode)), glyphPicture(modeGlyph(mode))});
    // Both the chip glyph and the help text follow the current mode.
    return new MenuDropdownButton(rows,
        {[&styles] { return double(int(styles.obfuscateMode())); },
            [&styles](const double &v) { styles.setObfuscateMode(caseAt<ObfuscateMode>(v)); }},
        {[](double v) { return Chip {modeGlyph(caseAt<ObfuscateMode>(v)), {}, true, std::nullopt, true}; },
            [](double v) { return modeText(caseAt<ObfuscateMode>(v)); }});
}

} // namespace

StyleDropdownButton *intensity(AnnotationStyleManager &styles)
{
    // The slider's bounds come from the mode current at construction and stay fixed for this
    // button. A later change of mode does not alter them.
    const IntensityRange range = intensityRange(styles.obfuscateMode());
    return new SliderDropdownButton({range.lower, range.upper, 1},
        editing<double>(styles, [&styles] { return styles.obfuscateIntensity(); },
            [&styles](const double &v) { styles.setObfuscateIntensity(v); }),
        {PaletteGlyph::sliders, QObject::tr("Intensity"), integerText, integerText});
}

namespace {

StyleDropdownButton *highlightColor(AnnotationStyleManager &styles)
{
    return colorDropdown(styles, QObject::tr("Color"), highlightColorPresets(), [&styles] { return styles.highlightColor(); },
        [&styles](const Color &c) { styles.setHighlightColor(c); });
}

StyleDropdownButton *highlightOpacity(AnnotationStyleManager &styles)
{
    // A range of 0.1 to 1.0 in steps of 0.05 gives slider positions 0 to 18. The text prints as a
    // percentage.
    return new SliderDropdownButton({0.1, 1.0, 0.05},
        editing<double>(styles, [&styles] { return styles.highlightOpacity(); },
            [&styles](const double &v) { styles.setHighlightOpacity(v); }),
        {PaletteGlyph::circleLeftHalfFilled, QObject::tr("Opacity"), percentText, percentText});
}

StyleDropdownButton *shapeColor(AnnotationStyleManager &styles)
{
    return colorDropdown(styles, QObject::tr("Color"), shapeColorPresets(), [&styles] { return styles.shapeStyle().color; },
        [&styles](const Color &c) {
            // setShapeStyle takes all three properties, so the current width and opacity are read
            // and passed back unchanged.
            const ShapeStyleProperties now = styles.shapeStyle();
            styles.setShapeStyle(c, now.lineWidth, now.opacity);
        });
}

StyleDropdownButton *shapeStrokeWidth(AnnotationStyleManager &styles)
{
    QList<MenuDropdownButton::Row> rows;
    const std::pair<QString, double> widths[] = {{QObject::tr("Thin"), 2}, {QObject::tr("Medium"), 3},
        {QObject::tr("Thick"), 5}, {QObject::tr("Fat"), 8}};
    int index = 0;
    for (const auto &[text, value] : widths)
        rows.append({text, value, bar(1.5 * (++index) + 1)});
    return new MenuDropdownButton(rows,
        {[&styles] { return styles.shapeStyle().lineWidth; },
            [&styles](const double &w) {
                const ShapeStyleProperties now = styles.shapeStyle();
                // Same pattern as the colour write: only the width changes, and colour and opacity
                // carry over.
                styles.setShapeStyle(now.color, w, now.opacity);
            }},
        fixedLook(PaletteGlyph::lineWeight, QObject::tr("Stroke Width")));
}

StyleDropdownButton *counterColor(AnnotationStyleManager &styles)
{
    return colorDropdown(styles, QObject::tr("Color"), shapeColorPresets(), [&styles] { return styles.counterColor(); },
        [&styles](const Color &c) { styles.setCounterColor(c); });
}

StyleDropdownButton *counterFormat(AnnotationStyleManager &styles)
{
    QList<MenuDropdownButton::Row> rows;
    for (CounterFormat format : allCases<CounterFormat>())
        rows.append({formatText(format), double(int(format)), {}});
    return new MenuDropdownButton(rows,
        {[&styles] { return double(int(styles.counterFormat())); },
            [&styles](const double &v) { styles.setCounterFormat(caseAt<CounterFormat>(v)); }},
        {[](double v) { return Chip {std::nullopt, formatText(caseAt<CounterFormat>(v)), false, std::nullopt, true}; },
            [](double) { return QObject::tr("Format"); }});
}

StyleDropdownButton *counterSize(AnnotationStyleManager &styles)
{
    QList<MenuDropdownButton::Row> rows;
    const std::pair<QString, double> sizes[] = {{QObject::tr("Small"), 30}, {QObject::tr("Medium"), 40},
        {QObject::tr("Large"), 50}, {QObject::tr("Extra Large"), 60}};
    int index = 0;
    // Discs of 12, 16, 20 and 24 px diameter stand for sizes 30 to 60.
    for (const auto &[text, value] : sizes)
        rows.append({text, value, disc(4.0 * (++index) + 8)});
    return new MenuDropdownButton(rows,
        {[&styles] { return styles.counterSize(); }, [&styles](const double &s) { styles.setCounterSize(s); }},
        fixedLook(PaletteGlyph::circle, QObject::tr("Size")));
}

StyleDropdownButton *spotlightDimming(AnnotationStyleManager &styles)
{
    return new SliderDropdownButton({0.5, 0.9, 0.05},
        editing<double>(styles, [&styles] { return styles.defaultSpotlightDimmingOpacity(); },
            [&styles](const double &v) { styles.setDefaultSpotlightDimmingOpacity(std::clamp(v, 0.5, 0.9)); }),
        {PaletteGlyph::circleBottomHalfFilled, QObject::tr("Dimming"), percentText, percentText});
}

StyleDropdownButton *spotlightCornerRadius(AnnotationStyleManager &styles)
{
    // The chip prints the bare radius, and the popover adds "px".
    return new SliderDropdownButton({0, 30, 1},
        editing<double>(styles, [&styles] { return styles.defaultSpotlightCornerRadius(); },
            [&styles](const double &v) { styles.setDefaultSpotlightCornerRadius(std::clamp(v, 0.0, 30.0)); }),
        {PaletteGlyph::cornerHandles, QObject::tr("Corner Radius"), integerText,
            [](double v) { return integerText(v) + QStringLiteral("px"); }});
}

StyleDropdownButton *textColor(AnnotationStyleManager &styles)
{
    return colorDropdown(styles, QObject::tr("Text Color"), textColorPresets(),
        [&styles] { return styles.textStyle().textColor; },
        [&styles](const Color &c) {
            // The whole text style is read, one field is changed, and the style is written back,
            // so the other fields keep their values.
            TextStyleProperties style = styles.textStyle();
            style.textColor = c;
            styles.setTextStyle(style);
        });
}

StyleDropdownButton *textFontSize(AnnotationStyleManager &styles)
{
    QList<MenuDropdownButton::Row> rows;
    for (double size : textFontSizes())
        rows.append({integerText(size) + QStringLiteral("pt"), size, {}});
    return new MenuDropdownButton(rows,
        {[&styles] { return styles.textStyle().fontSize; },
            [&styles](const double &size) {
                TextStyleProperties style = styles.textStyle();
                style.fontSize = size;
                styles.setTextStyle(style);
            }},
        {[](double v) { return Chip {PaletteGlyph::textFormatSize, integerText(v), true, std::nullopt, true}; },
            [](double) { return QObject::tr("Font Size"); }});
}

} // namespace

QList<StyleDropdownButton *> group(ToolStyle style, AnnotationStyleManager &styles)
{
    // Each call creates new buttons with no parent, so the caller takes ownership of them.
    // ToolStyle::none and any unlisted value give an empty list.
    switch (style) {
    case ToolStyle::none:
        return {};
    case ToolStyle::arrow:
        return {arrowColor(styles), arrowThickness(styles), arrowType(styles)};
    case ToolStyle::obfuscate:
        return {obfuscateMode(styles), intensity(styles)};
    case ToolStyle::highlight:
        return {highlightColor(styles), highlightOpacity(styles)};
    case ToolStyle::shape:
        return {shapeColor(styles), shapeStrokeWidth(styles)};
    case ToolStyle::counter:
        return {counterColor(styles), counterFormat(styles), counterSize(styles)};
    case ToolStyle::text:
        return {textColor(styles), textFontSize(styles)};
    case ToolStyle::spotlight:
        return {spotlightDimming(styles), spotlightCornerRadius(styles)};
    }
    return {};
}

} // namespace framelark::StyleDropdowns
