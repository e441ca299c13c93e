/*
 * Keeps the editor palette's state and sends every plain setter through one comparison, so each
 * signal reports a real change. Selecting an annotation writes the selection context, then the
 * tool, then the style, so the tool switch sees a context that belongs to it. A tool switch with
 * no context instead loads that tool's entry from the per-tool style map. Palette controls edit
 * the active style and write it back into that map through storeDefault or storeForTools, which is
 * where later tool switches read it.
 */
#include "editor/lifecycle/AnnotationStyleManager.h"

#include "core/Overloaded.h"

namespace framelark {

namespace {

// The colour of a style that has one.
std::optional<Color> colorOf(const AnnotationStyle &style)
{
    return std::visit(Overloaded {
                          [](const ObfuscateStyleProperties &) { return std::optional<Color>(); },
                          [](const auto &s) { return std::optional<Color>(s.color); },
                      },
        style.value);
}

} // namespace

AnnotationStyleManager::AnnotationStyleManager(QObject *parent)
    : QObject(parent)
    , m_activeStyle(AnnotationStyle::arrow(ArrowStyleProperties::defaultStyle()))
    , m_counterStyle(CounterStyleProperties::defaultStyle())
    , m_textStyle(TextStyleProperties::defaultStyle())
    , m_defaultStyles {
          {ToolType::arrow, AnnotationStyle::arrow(ArrowStyleProperties::defaultStyle())},
          {ToolType::obfuscate, AnnotationStyle::obfuscate(firstObfuscateStyle())},
          {ToolType::highlight, AnnotationStyle::highlight(HighlightStyleProperties::defaultStyle())},
          {ToolType::counter, AnnotationStyle::counter(CounterStyleProperties::defaultStyle())},
      }
{ }

// An equal value returns before writing, so no signal fires. The signal arrives as a pointer to
// member and is emitted with the field, which now holds the new value.
template<typename T, typename Signal> void AnnotationStyleManager::assign(T &field, const T &value, Signal changed)
{
    if (field == value)
        return;
    field = value;
    emit(this->*changed)(field);
}

void AnnotationStyleManager::setActiveStyle(const AnnotationStyle &style)
{
    assign(m_activeStyle, style, &AnnotationStyleManager::activeStyleChanged);
}

void AnnotationStyleManager::setArrowVariant(ArrowVariant variant)
{
    assign(m_arrowVariant, variant, &AnnotationStyleManager::arrowVariantChanged);
}

void AnnotationStyleManager::setActiveToolType(ToolType tool)
{
    // Read before assign overwrites it. The early return below compares with it, so choosing the
    // current tool again neither drops the context nor reloads the stored style.
    const ToolType previous = m_activeToolType;
    // activeToolTypeChanged fires before the context and style settle, so its listeners still see
    // the previous selection context and style.
    assign(m_activeToolType, tool, &AnnotationStyleManager::activeToolTypeChanged);
    if (tool == previous)
        return;
    if (!m_selectionContext.fits(tool))
        setSelectionContext(SelectionContext::none());
    // This also runs when no context existed before the switch, not only when one was just
    // dropped.
    if (m_selectionContext.is<SelectionContext::None>())
        applyDefaultStyleForActiveTool();
}

void AnnotationStyleManager::setSelectionContext(const SelectionContext &context)
{
    assign(m_selectionContext, context, &AnnotationStyleManager::selectionContextChanged);
}

void AnnotationStyleManager::setCounterFormat(CounterFormat format)
{
    assign(m_counterFormat, format, &AnnotationStyleManager::counterFormatChanged);
}

void AnnotationStyleManager::setCounterStyle(const CounterStyleProperties &style)
{
    assign(m_counterStyle, style, &AnnotationStyleManager::counterStyleChanged);
}

void AnnotationStyleManager::setTextStyle(const TextStyleProperties &style)
{
    assign(m_textStyle, style, &AnnotationStyleManager::textStyleChanged);
}

void AnnotationStyleManager::setDefaultHighlightColor(const Color &color)
{
    assign(m_defaultHighlightColor, color, &AnnotationStyleManager::defaultHighlightColorChanged);
}

void AnnotationStyleManager::setDefaultHighlightOpacity(double opacity)
{
    assign(m_defaultHighlightOpacity, opacity, &AnnotationStyleManager::defaultHighlightOpacityChanged);
}

void AnnotationStyleManager::setDefaultSpotlightDimmingOpacity(double opacity)
{
    assign(m_defaultSpotlightDimmingOpacity, opacity, &AnnotationStyleManager::defaultSpotlightDimmingOpacityChanged);
}

void AnnotationStyleManager::setDefaultSpotlightCornerRadius(double radius)
{
    assign(m_defaultSpotlightCornerRadius, radius, &AnnotationStyleManager::defaultSpotlightCornerRadiusChanged);
}

void AnnotationStyleManager::storeDefault(ToolType tool, const AnnotationStyle &style)
{
    const auto found = m_defaultStyles.find(tool);
    // Only a real change reaches the signal. It carries no payload, so listeners reread
    // defaultStyles().
    if (found != m_defaultStyles.end() && found->second == style)
        return;
    m_defaultStyles.insert_or_assign(tool, style);
    emit defaultStylesChanged();
}

void AnnotationStyleManager::storeForTools(ToolStyle group)
{
    // Each matching tool gets its own entry, and each entry that differs emits
    // defaultStylesChanged, so one shape edit can signal once per shape tool.
    for (ToolType tool : allCases<ToolType>())
        if (toolStyle(tool) == group)
            storeDefault(tool, m_activeStyle);
}

void AnnotationStyleManager::applyDefaultStyleForActiveTool()
{
    // The tool's group picks the kind, and its Style type is the map alternative storedStyle looks
    // for.
    visitStyleKind(toolStyle(m_activeToolType), [this](const auto &kind) {
        using Style = typename std::remove_cvref_t<decltype(kind)>::Style;
        setActiveStyle(AnnotationStyle {storedStyle<Style>()});
    });
}

// Each select sets the context before the tool, so that the tool switch
// keeps the context and applies no stored style over the annotation's own.

void AnnotationStyleManager::select(const QUuid &id, ToolType tool, const AnnotationStyle &style)
{
    setSelectionContext(SelectionContext::of(id, tool));
    setActiveToolType(tool);
    setActiveStyle(style);
}

void AnnotationStyleManager::select(const ArrowAnnotation &arrow)
{
    ArrowStyleProperties style = arrow.style;
    // Only the palette's copy gets full opacity; the arrow's own style is not changed.
    style.opacity = 1.0;
    select(arrow.id, ToolType::arrow, AnnotationStyle::arrow(style));
    setArrowVariant(arrow.variant);
}

void AnnotationStyleManager::select(const EffectAnnotation &effect)
{
    const EffectStyleProperties &style = effect.style;
    // Each case needs the optional fields it shows. With one missing, the case returns before the
    // context is touched, so the previous selection stays in the palette.
    switch (effect.effectType) {
    case EffectType::obfuscate:
        if (!style.mode || !style.intensity)
            return;
        setSelectionContext(SelectionContext::obfuscate(effect.id, *style.mode));
        setActiveToolType(ToolType::obfuscate);
        setActiveStyle(AnnotationStyle::obfuscate({*style.mode, *style.intensity}));
        return;
    case EffectType::highlight:
        if (!style.highlightColor || !style.highlightOpacity)
            return;
        setSelectionContext(SelectionContext::highlight(effect.id, *style.highlightColor, *style.highlightOpacity));
        setActiveToolType(ToolType::highlight);
        setActiveStyle(AnnotationStyle::highlight({*style.highlightColor, *style.highlightOpacity}));
        return;
    case EffectType::spotlight:
        if (!style.dimmingOpacity || !style.cornerRadius)
            return;
        setSelectionContext(SelectionContext::spotlight(effect.id, *style.dimmingOpacity, *style.cornerRadius));
        // Spotlight sets no active style. Its values live only in the context, and the active
        // style stays as it was.
        setActiveToolType(ToolType::spotlight);
        return;
    }
}

void AnnotationStyleManager::select(const CounterAnnotation &counter)
{
    select(counter.id, ToolType::counter, AnnotationStyle::counter(counter.style));
    // The counter fields also take the selected counter's values, so counterColor and counterSize
    // report them.
    setCounterStyle(counter.style);
    setCounterFormat(counter.format);
}

void AnnotationStyleManager::select(const ShapeAnnotation &shape)
{
    setSelectionContext(SelectionContext::shape(shape.id, shape.shapeType));
    // Any shape type other than rectangle selects the ellipse tool.
    setActiveToolType(shape.shapeType == ShapeType::rectangle ? ToolType::rectangle : ToolType::ellipse);
    setActiveStyle(AnnotationStyle::shape(shape.style));
    // The active style is now a shape style, so changeStyle edits that style and stores it for
    // every shape tool. Selecting a shape thus makes its stroke the stored style for rectangles,
    // ellipses and lines.
    setShapeStyle(shape.style.color, shape.style.lineWidth, shape.style.opacity);
}

void AnnotationStyleManager::select(const LineAnnotation &line)
{
    select(line.id, ToolType::line, AnnotationStyle::shape(line.style));
    setShapeStyle(line.style.color, line.style.lineWidth, line.style.opacity);
}

void AnnotationStyleManager::select(const TextAnnotation &text)
{
    // No selection context is set here, and the text style goes to its own field rather than the
    // active style.
    setActiveToolType(ToolType::text);
    setTextStyle(text.style);
}

void AnnotationStyleManager::setObfuscateMode(ObfuscateMode mode)
{
    // A previous intensity is not carried over; switching mode resets it to the new mode's
    // default.
    setActiveStyle(AnnotationStyle::obfuscate({mode, defaultIntensity(mode)}));
    storeDefault(ToolType::obfuscate, m_activeStyle);
}

void AnnotationStyleManager::setShapeStyle(const Color &color, double lineWidth, double opacity)
{
    changeStyle<ShapeStyleProperties>([&](ShapeStyleProperties &style) { style = {color, lineWidth, opacity}; });
}

ShapeStyleProperties AnnotationStyleManager::shapeStyle() const
{
    // A shape-typed active style counts only while a shape is selected. Otherwise the rectangle
    // entry serves as the shared stored shape style.
    if (const auto *active = m_activeStyle.as<ShapeStyleProperties>();
        active && m_selectionContext.is<SelectionContext::Shape>())
        return *active;
    if (const auto found = m_defaultStyles.find(ToolType::rectangle); found != m_defaultStyles.end()) {
        if (const auto *stored = found->second.as<ShapeStyleProperties>())
            return *stored;
    }
    return ShapeStyleProperties::defaultStyle();
}

Color AnnotationStyleManager::arrowColor() const
{
    return colorOf(m_activeStyle).value_or(Color::systemRed());
}

void AnnotationStyleManager::setArrowColor(const Color &color)
{
    const auto *arrow = m_activeStyle.as<ArrowStyleProperties>();
    // With any other style active the call is ignored and nothing is stored.
    if (!arrow)
        return;
    ArrowStyleProperties style = *arrow;
    style.color = color;
    setActiveStyle(AnnotationStyle::arrow(style));
    storeDefault(ToolType::arrow, m_activeStyle);
}

double AnnotationStyleManager::arrowLineWidth() const
{
    const auto *arrow = m_activeStyle.as<ArrowStyleProperties>();
    return arrow ? arrow->lineWidth : ArrowStyleProperties::defaultStyle().lineWidth;
}

void AnnotationStyleManager::setArrowLineWidth(double width)
{
    const auto *arrow = m_activeStyle.as<ArrowStyleProperties>();
    if (!arrow)
        return;
    ArrowStyleProperties style = *arrow;
    style.lineWidth = width;
    // The palette's four widths each come with a head that suits them.
    if (width == 5 || width == 10 || width == 15 || width == 20)
        style.headSize = width * 4;
    // The comparison is exact: a width of 12 or 10.5 keeps the head size the current arrow style
    // already had.
    setActiveStyle(AnnotationStyle::arrow(style));
    storeDefault(ToolType::arrow, m_activeStyle);
}

ObfuscateMode AnnotationStyleManager::obfuscateMode() const
{
    const auto *obfuscate = m_activeStyle.as<ObfuscateStyleProperties>();
    return obfuscate ? obfuscate->mode : ObfuscateMode::blurSmooth;
}

double AnnotationStyleManager::obfuscateIntensity() const
{
    const auto *obfuscate = m_activeStyle.as<ObfuscateStyleProperties>();
    return obfuscate ? obfuscate->intensity : defaultIntensity(ObfuscateMode::blurSmooth);
}

void AnnotationStyleManager::setObfuscateIntensity(double intensity)
{
    const auto *obfuscate = m_activeStyle.as<ObfuscateStyleProperties>();
    if (!obfuscate)
        return;
    const ObfuscateMode mode = obfuscate->mode;
    // The mode is kept, and the new intensity is clamped to that mode's range before it is
    // applied.
    setActiveStyle(AnnotationStyle::obfuscate({mode, clampedIntensity(mode, intensity)}));
    storeDefault(ToolType::obfuscate, m_activeStyle);
}

Color AnnotationStyleManager::highlightColor() const
{
    const auto *highlight = m_activeStyle.as<HighlightStyleProperties>();
    // The fallback is the separate default colour, not the map's highlight entry.
    return highlight ? highlight->color : m_defaultHighlightColor;
}

void AnnotationStyleManager::setHighlightColor(const Color &color)
{
    // The default colour is updated first. Unlike the arrow setters, the write then makes a
    // highlight style active whatever kind was active, taking opacity from the active highlight or
    // the default.
    setDefaultHighlightColor(color);
    const auto *highlight = m_activeStyle.as<HighlightStyleProperties>();
    const double opacity = highlight ? highlight->opacity : m_defaultHighlightOpacity;
    setActiveStyle(AnnotationStyle::highlight({color, opacity}));
    storeDefault(ToolType::highlight, m_activeStyle);
}

double AnnotationStyleManager::highlightOpacity() const
{
    const auto *highlight = m_activeStyle.as<HighlightStyleProperties>();
    return highlight ? highlight->opacity : m_defaultHighlightOpacity;
}

void AnnotationStyleManager::setHighlightOpacity(double opacity)
{
    // This mirrors setHighlightColor, keeping the active highlight's colour or the default colour.
    setDefaultHighlightOpacity(opacity);
    const auto *highlight = m_activeStyle.as<HighlightStyleProperties>();
    const Color color = highlight ? highlight->color : m_defaultHighlightColor;
    setActiveStyle(AnnotationStyle::highlight({color, opacity}));
    storeDefault(ToolType::highlight, m_activeStyle);
}

void AnnotationStyleManager::setCounterColor(const Color &color)
{
    CounterStyleProperties style = m_counterStyle;
    style.color = color;
    // The field changes first. applyCounterStyle then makes the counter style active and stored,
    // even while another tool's style was active.
    setCounterStyle(style);
    applyCounterStyle();
}

void AnnotationStyleManager::setCounterSize(double size)
{
    CounterStyleProperties style = m_counterStyle;
    style.size = size;
    setCounterStyle(style);
    applyCounterStyle();
}

void AnnotationStyleManager::applyCounterStyle()
{
    // This reads m_counterStyle, so callers must update that field before calling.
    setActiveStyle(AnnotationStyle::counter(m_counterStyle));
    storeDefault(ToolType::counter, m_activeStyle);
}

} // namespace framelark
