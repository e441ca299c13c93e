#pragma once

#include "core/Color.h"
#include "editor/model/AnnotationStyle.h"
#include "editor/model/ArrowAnnotation.h"
#include "editor/model/ArrowVariant.h"
#include "editor/model/CounterAnnotation.h"
#include "editor/model/CounterFormat.h"
#include "editor/model/CounterStyleProperties.h"
#include "editor/model/EffectAnnotation.h"
#include "editor/model/LineAnnotation.h"
#include "editor/model/ObfuscateMode.h"
#include "editor/model/SelectionContext.h"
#include "editor/model/ShapeAnnotation.h"
#include "editor/model/ShapeStyleProperties.h"
#include "editor/model/TextAnnotation.h"
#include "editor/model/TextStyleProperties.h"
#include "editor/model/ToolType.h"

#include <QObject>
#include <QUuid>

#include <map>
#include <type_traits>

namespace framelark {

// The style palette of one editor window: the active tool, the style the
// palette shows and gives the next annotation, the last style chosen for each
// tool, and what kind of selected annotation the palette is editing. Nothing
// is kept between windows. Signals fire only on a real change. Main thread
// only.
class AnnotationStyleManager : public QObject
{
    Q_OBJECT
public:
    using DefaultStyles = std::map<ToolType, AnnotationStyle>;

    explicit AnnotationStyleManager(QObject *parent = nullptr);

    const AnnotationStyle &activeStyle() const { return m_activeStyle; }
    void setActiveStyle(const AnnotationStyle &style);
    ArrowVariant arrowVariant() const { return m_arrowVariant; }
    void setArrowVariant(ArrowVariant variant);
    ToolType activeToolType() const { return m_activeToolType; }
    // Switching tools drops a selection context that does not belong to the
    // new tool; with none left, the new tool's stored style becomes active.
    void setActiveToolType(ToolType tool);
    const SelectionContext &selectionContext() const { return m_selectionContext; }
    void setSelectionContext(const SelectionContext &context);
    CounterFormat counterFormat() const { return m_counterFormat; }
    void setCounterFormat(CounterFormat format);
    const CounterStyleProperties &counterStyle() const { return m_counterStyle; }
    void setCounterStyle(const CounterStyleProperties &style);
    const TextStyleProperties &textStyle() const { return m_textStyle; }
    void setTextStyle(const TextStyleProperties &style);
    // The last style chosen per tool; the shape tools share the rectangle's.
    const DefaultStyles &defaultStyles() const { return m_defaultStyles; }
    const Color &defaultHighlightColor() const { return m_defaultHighlightColor; }
    void setDefaultHighlightColor(const Color &color);
    double defaultHighlightOpacity() const { return m_defaultHighlightOpacity; }
    void setDefaultHighlightOpacity(double opacity);
    double defaultSpotlightDimmingOpacity() const { return m_defaultSpotlightDimmingOpacity; }
    void setDefaultSpotlightDimmingOpacity(double opacity);
    double defaultSpotlightCornerRadius() const { return m_defaultSpotlightCornerRadius; }
    void setDefaultSpotlightCornerRadius(double radius);

    // Makes the active tool's stored style active; select, spotlight and text
    // keep the active style.
    void applyDefaultStyleForActiveTool();

    // A palette control held open (a popover slider, the colour dialog):
    // what it changes until it lets go is one edit, kept or dropped as a
    // whole. Each beginning is followed by one end.
    void beginEdit() { emit editStarted(); }
    void endEdit(bool keep) { emit editFinished(keep); }

    // The palette takes on the selected annotation's tool and style. An
    // effect whose style lacks what the palette shows changes nothing.
    void select(const ArrowAnnotation &arrow);
    void select(const EffectAnnotation &effect);
    void select(const CounterAnnotation &counter);
    void select(const ShapeAnnotation &shape);
    void select(const LineAnnotation &line);
    void select(const TextAnnotation &text);
    // The palette takes on a selected annotation whose style is all the
    // palette shows of it: its tool, and its style as the active style.
    void select(const QUuid &id, ToolType tool, const AnnotationStyle &style);
    // The same for a selected annotation of a kind with no case above, whose
    // style is a row of `styleKinds`: the row's first tool, and its style.
    // A kind whose style has no row does not compile here.
    template<typename Annotation> void select(const Annotation &annotation)
    {
        using Style = std::remove_cvref_t<decltype(annotation.style)>;
        select(annotation.id, *firstToolOf(styleKindOf<Style>().group), AnnotationStyle {annotation.style});
    }

    // The mode with its default strength, as active style and stored style.
    void setObfuscateMode(ObfuscateMode mode);
    // One stroke style for rectangles, ellipses and lines.
    void setShapeStyle(const Color &color, double lineWidth, double opacity);
    // The selected shape's style while a shape is selected, else the stored
    // shape style, else the shapes' default.
    ShapeStyleProperties shapeStyle() const;
    // The arrow style the palette shows.
    ArrowStyleProperties arrowStyle() const { return styleOf<ArrowStyleProperties>(); }

    // The style of a case of the style table as the palette shows it: the
    // active style while it is of that case, else the one stored for its
    // tools, else the table's first style of the case.
    template<typename Style> Style styleOf() const
    {
        if (const auto *active = m_activeStyle.as<Style>())
            return *active;
        return storedStyle<Style>();
    }
    // That style changed by `edit`, made active and stored for each tool that
    // draws with it.
    template<typename Style, typename Edit> void changeStyle(Edit &&edit)
    {
        Style style = styleOf<Style>();
        edit(style);
        setActiveStyle(AnnotationStyle {style});
        storeForTools(styleKindOf<Style>().group);
    }

    // The palette's controls. Each write changes the active style and stores
    // it as its tool's style; arrow and obfuscation writes apply only while
    // the active style is of their kind.
    Color arrowColor() const;
    void setArrowColor(const Color &color);
    double arrowLineWidth() const;
    // The widths 5, 10, 15 and 20 come with head sizes 20, 40, 60 and 80.
    void setArrowLineWidth(double width);
    ObfuscateMode obfuscateMode() const;
    double obfuscateIntensity() const;
    // Kept within the mode's range.
    void setObfuscateIntensity(double intensity);
    Color highlightColor() const;
    void setHighlightColor(const Color &color);
    double highlightOpacity() const;
    void setHighlightOpacity(double opacity);
    Color counterColor() const { return m_counterStyle.color; }
    void setCounterColor(const Color &color);
    double counterSize() const { return m_counterStyle.size; }
    void setCounterSize(double size);

signals:
    void activeStyleChanged(const framelark::AnnotationStyle &style);
    void arrowVariantChanged(framelark::ArrowVariant variant);
    void activeToolTypeChanged(framelark::ToolType tool);
    void selectionContextChanged(const framelark::SelectionContext &context);
    void counterFormatChanged(framelark::CounterFormat format);
    void counterStyleChanged(const framelark::CounterStyleProperties &style);
    void textStyleChanged(const framelark::TextStyleProperties &style);
    void defaultStylesChanged();
    void defaultHighlightColorChanged(const framelark::Color &color);
    void defaultHighlightOpacityChanged(double opacity);
    void defaultSpotlightDimmingOpacityChanged(double opacity);
    void defaultSpotlightCornerRadiusChanged(double radius);
    void editStarted();
    void editFinished(bool keep);

private:
    template<typename T, typename Signal> void assign(T &field, const T &value, Signal changed);
    void storeDefault(ToolType tool, const AnnotationStyle &style);
    // The active style stored for each tool of `group`.
    void storeForTools(ToolStyle group);
    // The style stored for the first tool that draws with `Style`, else the
    // table's first style of that case.
    template<typename Style> Style storedStyle() const
    {
        const auto &kind = styleKindOf<Style>();
        if (const auto found = m_defaultStyles.find(*firstToolOf(kind.group)); found != m_defaultStyles.end()) {
            if (const auto *stored = found->second.template as<Style>())
                return *stored;
        }
        return kind.initial();
    }
    // The counter style made active and stored as the counter tool's style.
    void applyCounterStyle();

    AnnotationStyle m_activeStyle;
    ArrowVariant m_arrowVariant = ArrowVariant::standard;
    ToolType m_activeToolType = ToolType::select;
    SelectionContext m_selectionContext;
    CounterFormat m_counterFormat = CounterFormat::arabic;
    CounterStyleProperties m_counterStyle;
    TextStyleProperties m_textStyle;
    DefaultStyles m_defaultStyles;
    Color m_defaultHighlightColor = Color::systemYellow();
    double m_defaultHighlightOpacity = 0.35;
    double m_defaultSpotlightDimmingOpacity = 0.7;
    double m_defaultSpotlightCornerRadius = 8.0;
};

} // namespace framelark
