/*
 * Names the parts of the pipeline the render trace can filter on, lists them for code that walks
 * every case, and maps each to the uppercase tag that opens its trace lines.
 */
#pragma once

#include "core/CaseList.h"

#include <QString>

namespace framelark {

// The parts of the editor's pipeline the render trace can follow. The raw
// value is the tag that opens each trace line.
enum class TraceCategory {
    stateChange,
    dispatch,
    reducer,
    previewRender,
    canvasDraw,
    layerUpdate,
    hitTest,
    annotation
};

// Lists all eight categories in declaration order, so code that walks CaseList reaches each one.
template<> struct CaseList<TraceCategory> {
    static constexpr std::array cases {TraceCategory::stateChange, TraceCategory::dispatch, TraceCategory::reducer,
        TraceCategory::previewRender, TraceCategory::canvasDraw, TraceCategory::layerUpdate, TraceCategory::hitTest,
        TraceCategory::annotation};
};

inline QString rawValue(TraceCategory category)
{
    // Every enumerator has its case, so the switch returns a tag for each valid value.
    switch (category) {
    case TraceCategory::stateChange:
        return QStringLiteral("STATE");
    case TraceCategory::dispatch:
        return QStringLiteral("DISPATCH");
    case TraceCategory::reducer:
        return QStringLiteral("REDUCER");
    case TraceCategory::previewRender:
        return QStringLiteral("PREVIEW");
    case TraceCategory::canvasDraw:
        return QStringLiteral("CANVAS");
    case TraceCategory::layerUpdate:
        return QStringLiteral("LAYER");
    case TraceCategory::hitTest:
        return QStringLiteral("HITTEST");
    case TraceCategory::annotation:
        return QStringLiteral("ANNOTATION");
    }
    // Reached only for a value outside the enumerators, such as a cast integer; it yields an empty
    // tag.
    return {};
}

} // namespace framelark
