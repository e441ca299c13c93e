/*
 * Turns an editor action into one line of text for the render trace. The case name comes from a
 * table indexed by the variant's position. The payload is built by text() overloads for each field
 * type. describe visits the action, picks the fields worth showing for each case, joins them with
 * commas inside parentheses, and puts the case name in front.
 */
#include "editor/interaction/EditorAction.h"

#include "core/Overloaded.h"

#include <QStringList>

#include <array>

namespace framelark {

namespace {

// The cases' names, in the order of the variant.
constexpr std::array<const char *, std::variant_size_v<EditorAction>> caseNames {"selectTool",
    "setArrowVariant", "updateStyle", "selectAnnotation", "updateTool", "textCommitEdit", "textCancelEdit",
    "updateAvailableSize", "setHover", "setCursor", "setSnapGuides", "setZoomLevel",
    "autoRedactCompleted", "autoRedactFailed", "clearSelection", "finishInteraction", "toggleSidePanel",
    "deleteSelected", "cancelOperation", "zoomIn", "zoomOut", "zoomToFit", "zoomToActualSize", "autoRedactPii"};

QString text(double v)
{
    // Seventeen significant digits keep distinct doubles distinct in the trace; 0.1 prints as
    // 0.10000000000000001.
    return QString::number(v, 'g', 17);
}
QString text(int v)
{
    return QString::number(v);
}
QString text(const QString &v)
{
    // The quotes keep empty and blank messages visible in the trace.
    return QLatin1Char('"') + v + QLatin1Char('"');
}
QString text(const QUuid &v)
{
    return v.toString(QUuid::WithoutBraces);
}
QString text(Size s)
{
    // Size (3, 4.5) prints as "3 x 4.5".
    return QStringLiteral("%1 x %2").arg(text(s.width), text(s.height));
}
QString text(ToolType v)
{
    return rawValue(v);
}
QString text(ArrowVariant v)
{
    return rawValue(v);
}
// A selection by its kind and id.
QString text(const AnnotationSelectionState &selection)
{
    // Stays "nil" unless the visitor is called for a selected kind.
    QString named = QStringLiteral("nil");
    visitSelectedKind(selection, [&](const auto &kind, const auto &selected) {
        named = QLatin1String(kind.name) + QLatin1Char(' ') + text(selected.id);
    });
    return named;
}
// Styles by their kind.
QString text(const AnnotationStyle &style)
{
    return QString::fromLatin1(style.kindName());
}
QString text(const QList<EffectAnnotation> &effects)
{
    QStringList ids;
    for (const EffectAnnotation &effect : effects)
        ids << text(effect.id);
    // Two effects give "[id1, id2]"; an empty list gives "[]".
    return QLatin1Char('[') + ids.join(QStringLiteral(", ")) + QLatin1Char(']');
}
template<typename T> QString text(const std::optional<T> &v)
{
    return v ? text(*v) : QStringLiteral("nil");
}

template<typename... Ts> QString payload(const Ts &...values)
{
    // Each value goes through the text() overload for its type. SetZoomLevel with 2 gives "(2)".
    return QLatin1Char('(') + QStringList {text(values)...}.join(QStringLiteral(", ")) + QLatin1Char(')');
}

} // namespace

QString describe(const EditorAction &action)
{
    using namespace EditorActions;
    // Some cases show only part of their data: the tool's type, a cursor as its integer, or how
    // many guides there are. The catch-all gives every case without a payload an empty string, so
    // it prints as its bare name.
    const QString details = std::visit(
        Overloaded {
            [](const SelectTool &a) { return payload(a.tool); },
            [](const SetArrowVariant &a) { return payload(a.variant); },
            [](const UpdateStyle &a) { return payload(a.style); },
            [](const SelectAnnotation &a) { return payload(a.selection); },
            [](const UpdateTool &a) { return payload(a.tool.toolType()); },
            [](const TextCommitEdit &a) { return payload(a.id); },
            [](const TextCancelEdit &a) { return payload(a.id); },
            [](const UpdateAvailableSize &a) { return payload(a.size); },
            [](const SetHover &a) { return payload(int(a.currentCursor)); },
            [](const SetCursor &a) { return payload(int(a.cursor)); },
            [](const SetSnapGuides &a) { return payload(int(a.guides.size())); },
            [](const SetZoomLevel &a) { return payload(a.zoomLevel); },
            [](const AutoRedactCompleted &a) { return payload(a.effects); },
            [](const AutoRedactFailed &a) { return payload(a.message); },
            [](const auto &) { return QString(); },
        },
        action);
    // caseNames must list the variant's alternatives in the same order, since index() picks the
    // name. SetZoomLevel at index 11 gives "setZoomLevel".
    return QLatin1String(caseNames[action.index()]) + details;
}

} // namespace framelark
