#pragma once

#include "core/Color.h"
#include "editor/model/EffectAnnotation.h"
#include "editor/model/HandleHitTester.h"
#include "editor/model/HitTestResult.h"
#include "editor/model/InteractionMode.h"
#include "editor/model/ObfuscateMode.h"
#include "editor/model/ToolType.h"
#include "editor/plugins/PluginEditorCoordinator.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QUuid>

#include <optional>

namespace framelark {

// The effect tools' side of one editor window: the current tool, the selected
// effect region, the drag running on it (move, resize or scale) with the
// rectangles it began from, the region being drawn out, and the six style
// values of the obfuscate, highlight and spotlight tools. It never edits the
// document: every operation that changes regions takes the document's current
// effect list and returns the complete new list for the caller to store. New
// regions are drawn through its own plug-in coordinator. Signals fire only on
// a real change. Main thread only.
class AnnotationManager : public QObject
{
    Q_OBJECT
public:
    // How near a handle the pointer must be, in image points.
    static constexpr double handleTolerance = 12;
    // The smallest side a moved, resized or scaled region keeps.
    static constexpr double minimumSide = 20;

    explicit AnnotationManager(PluginRegistry &registry, QObject *parent = nullptr);

    PluginEditorCoordinator &coordinator() const { return *m_coordinator; }
    const HandleHitTester &hitTester() const { return m_hitTester; }

    // Written by the editor whenever its tool changes.
    ToolType selectedToolType() const { return m_selectedToolType; }
    void setSelectedToolType(ToolType tool);
    const std::optional<QUuid> &selectedEffectId() const { return m_selectedEffectId; }
    void setSelectedEffectId(const std::optional<QUuid> &id);
    // Anything but idle means a move, resize or scale is running.
    const InteractionMode &interactionMode() const { return m_interactionMode; }
    void setInteractionMode(const InteractionMode &mode);
    // The region being drawn out, for the live preview.
    const std::optional<EffectAnnotation> &previewEffect() const { return m_previewEffect; }
    // Where the last press was; none outside a pointer gesture.
    const std::optional<Point> &dragStartPoint() const { return m_dragStartPoint; }
    // Each dragged region's rectangle when the running drag began.
    const QHash<QUuid, Rect> &originalGeometries() const { return m_originalGeometries; }

    // The style values. Each setter clamps as noted and passes the value on
    // to the active tool's style bag; a new mode brings its own default
    // intensity first. The highlight colour is stored only: a caller that
    // wants the tool to follow syncs it itself.
    ObfuscateMode obfuscateMode() const { return m_obfuscateMode; }
    void setObfuscateMode(ObfuscateMode mode);
    double obfuscateIntensity() const { return m_obfuscateIntensity; }
    void setObfuscateIntensity(double intensity); // within the mode's range
    const Color &highlightColor() const { return m_highlightColor; }
    void setHighlightColor(const Color &color);
    double highlightOpacity() const { return m_highlightOpacity; }
    void setHighlightOpacity(double opacity); // 0.1...1
    double spotlightDimmingOpacity() const { return m_spotlightDimmingOpacity; }
    void setSpotlightDimmingOpacity(double opacity); // 0.5...0.9
    double spotlightCornerRadius() const { return m_spotlightCornerRadius; }
    void setSpotlightCornerRadius(double radius); // 0...30

    // Writes one value into the active tool's style bag, when there is one;
    // a refusal (a key the tool does not declare, a value out of its range)
    // is logged and changes nothing else.
    void syncProperty(const QString &key, const QVariant &value);
    // The current tool's values into the bag.
    void syncAllProperties();

    // The handles of the selected region within `tolerance`, then the topmost
    // region whose rectangle holds the point; other regions' handles are not
    // tested.
    HitTestResult hitTest(Point point, const QList<EffectAnnotation> &effects, double tolerance) const;
    // Selects the region under the point; a miss keeps the selection.
    void selectEffect(Point point, const QList<EffectAnnotation> &effects);

    // A press: on a handle of the selected region starts resizing it; on a
    // region starts moving it (scaling it with the alternate modifier) and
    // selects it; elsewhere clears the selection and, with an effect tool,
    // starts drawing a new region. Returns `effects` as given.
    QList<EffectAnnotation> handleMouseDown(
        Point point, const QList<EffectAnnotation> &effects, Qt::KeyboardModifiers modifiers);
    // Moves, resizes (keep-aspect and from-centre modifiers) or scales the
    // region from the rectangle the drag began with, never below 20 x 20; or
    // follows the drawing with the preview.
    QList<EffectAnnotation> handleMouseDrag(
        Point point, const QList<EffectAnnotation> &effects, Qt::KeyboardModifiers modifiers);
    // Ends the drag, or adds the drawn region when it is big enough (it is
    // not selected).
    QList<EffectAnnotation> handleMouseUp(const QList<EffectAnnotation> &effects);
    // Puts the regions of a running drag back where it began (the selection
    // stays), or drops a region being drawn. `effects` as given when nothing
    // runs.
    QList<EffectAnnotation> cancelInteraction(const QList<EffectAnnotation> &effects);
    // Removes the selected region and clears the selection.
    QList<EffectAnnotation> deleteSelectedEffect(const QList<EffectAnnotation> &effects);

    // Takes the style values the selected region has, as they are: no
    // clamping, no intensity reset, nothing passed to the tool.
    void loadStyle(const QList<EffectAnnotation> &effects);

    // The selected region restyled, when it is of the value's type; the
    // value as given (the region's own builder decides any clamp).
    QList<EffectAnnotation> applyObfuscateMode(ObfuscateMode mode, const QList<EffectAnnotation> &effects) const;
    QList<EffectAnnotation> applyIntensity(double intensity, const QList<EffectAnnotation> &effects) const;
    QList<EffectAnnotation> applyHighlightColor(const Color &color, const QList<EffectAnnotation> &effects) const;
    QList<EffectAnnotation> applyHighlightOpacity(double opacity, const QList<EffectAnnotation> &effects) const;
    QList<EffectAnnotation> applyDimmingOpacity(double opacity, const QList<EffectAnnotation> &effects) const;
    QList<EffectAnnotation> applyCornerRadius(double radius, const QList<EffectAnnotation> &effects) const;

signals:
    void selectedToolTypeChanged(framelark::ToolType tool);
    void selectedEffectIdChanged(const std::optional<QUuid> &id);
    void interactionModeChanged(const framelark::InteractionMode &mode);
    void previewEffectChanged(const std::optional<framelark::EffectAnnotation> &effect);
    void obfuscateModeChanged(framelark::ObfuscateMode mode);
    void obfuscateIntensityChanged(double intensity);
    void highlightColorChanged(const framelark::Color &color);
    void highlightOpacityChanged(double opacity);
    void spotlightDimmingOpacityChanged(double opacity);
    void spotlightCornerRadiusChanged(double radius);

private:
    template<typename T, typename Signal> void assign(T &field, const T &value, Signal changed);
    void setPreviewEffect(const std::optional<EffectAnnotation> &effect);
    void beginDrawing(Point point);
    // The selected region replaced by `restyle` of it when it has `type`.
    template<typename Restyle>
    QList<EffectAnnotation> restyleSelected(
        EffectType type, const QList<EffectAnnotation> &effects, Restyle restyle) const;
    Rect resized(const InteractionMode::Resizing &resizing, Point point, Qt::KeyboardModifiers modifiers) const;
    static Rect scaled(const InteractionMode::Scaling &scaling, Point point);

    PluginEditorCoordinator *m_coordinator;
    HandleHitTester m_hitTester;
    ToolType m_selectedToolType = ToolType::select;
    std::optional<QUuid> m_selectedEffectId;
    InteractionMode m_interactionMode;
    std::optional<EffectAnnotation> m_previewEffect;
    std::optional<Point> m_dragStartPoint;
    QHash<QUuid, Rect> m_originalGeometries;
    ObfuscateMode m_obfuscateMode = ObfuscateMode::blurSmooth;
    double m_obfuscateIntensity = 10;
    Color m_highlightColor = Color::systemYellow();
    double m_highlightOpacity = 0.35;
    double m_spotlightDimmingOpacity = 0.7;
    double m_spotlightCornerRadius = 8;
};

} // namespace framelark
