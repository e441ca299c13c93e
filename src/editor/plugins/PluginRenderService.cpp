#include "editor/plugins/PluginRenderService.h"

#include "editor/model/ToolType.h"
#include "editor/plugins/HighlightGeometry.h"
#include "editor/plugins/ObfuscateGeometry.h"
#include "editor/plugins/SpotlightGeometry.h"

namespace framelark {

std::optional<EffectAnnotation> PluginRenderService::effectAnnotation(const PluginAnnotationModel &model) const
{
    // The id is set before the tool is known; style fields a branch does not touch keep
    // EffectAnnotation's defaults.
    EffectAnnotation effect;
    effect.id = model.id();
    if (model.toolID() == rawValue(ToolType::obfuscate)) {
        const auto *geometry = model.geometryAs<ObfuscateGeometry>();
        // A matching tool id whose geometry has another type yields none rather than a half-filled
        // effect.
        if (!geometry)
            return std::nullopt;
        effect.rect = geometry->rect;
        effect.effectType = EffectType::obfuscate;
        effect.style.mode = geometry->mode;
        effect.style.intensity = geometry->intensity;
        effect.style.seed = geometry->seed;
        return effect;
    }
    if (model.toolID() == rawValue(ToolType::highlight)) {
        const auto *geometry = model.geometryAs<HighlightGeometry>();
        if (!geometry)
            return std::nullopt;
        effect.rect = geometry->rect;
        effect.effectType = EffectType::highlight;
        effect.style.highlightColor = geometry->color;
        effect.style.highlightOpacity = geometry->opacity;
        return effect;
    }
    if (model.toolID() == rawValue(ToolType::spotlight)) {
        const auto *geometry = model.geometryAs<SpotlightGeometry>();
        if (!geometry)
            return std::nullopt;
        effect.rect = geometry->rect;
        effect.effectType = EffectType::spotlight;
        effect.style.dimmingOpacity = geometry->dimmingOpacity;
        effect.style.cornerRadius = geometry->cornerRadius;
        return effect;
    }
    return std::nullopt;
}

QList<EffectAnnotation> PluginRenderService::effectAnnotations(const QList<PluginAnnotationModelPtr> &models) const
{
    QList<EffectAnnotation> effects;
    for (const auto &model : models) {
        // Each list entry is dereferenced, so entries must not be null.
        if (auto effect = effectAnnotation(*model))
            effects.append(*effect);
    }
    return effects;
}

} // namespace framelark
