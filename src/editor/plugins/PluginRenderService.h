#pragma once

#include "editor/model/EffectAnnotation.h"
#include "editor/plugins/PluginAnnotationModel.h"

#include <QList>

#include <optional>

namespace framelark {

// Turns the effect tools' plug-in annotations into the document's effect
// annotations, which the preview and the final render draw. The geometry
// carries the whole style; values are copied as they are, nothing clamped
// or filled in. An effect keeps the model's id, so one drawn effect has one
// identity from the plug-in collection into the document.
class PluginRenderService
{
public:
    // None for a model of another tool, or whose geometry is not the one its
    // tool draws.
    std::optional<EffectAnnotation> effectAnnotation(const PluginAnnotationModel &model) const;
    // The effects of the models that convert, in the models' order.
    QList<EffectAnnotation> effectAnnotations(const QList<PluginAnnotationModelPtr> &models) const;
};

} // namespace framelark
