#include "editor/interaction/EditorAction.h"

#include "core/Overloaded.h"

#include <QStringList>

#include <array>

namespace framelark {

namespace {

// The cases' names, in the order of the variant.
constexpr std::array<const char *, std::variant_size_v<EditorAction>> caseNames {"selectTool",
    "setArrowVariant", "setShapeType", "updateStyle", "selectArrow", "selectShape", "selectCounter",
    "selectEffect", "mouseDown", "mouseDrag", "mouseUp", "mouseMoved", "rightClick", "startArrowMove",
    "startArrowHandleDrag", "updateArrowPreview", "startShapeMove", "startShapeResize", "updateShapePreview",
    "startCounterMove", "selectText", "startTextMove", "textUpdateContent", "textUpdateStyle", "textCommitEdit",
    "textCancelEdit", "textEnterEdit", "updateAvailableSize", "setHoverHandle", "setHoverArrowHandle",
    "toolShortcut", "setZoomLevel", "autoRedactCompleted", "autoRedactFailed", "clearSelection",
    "finishInteraction", "toggleSidePanel", "deleteSelected", "setCursor", "cancelOperation", "zoomIn", "zoomOut",
    "zoomToFit", "zoomToActualSize", "autoRedactPii"};

QString text(double v)
{
    return QString::number(v, 'g', 17);
}
QString text(int v)
{
    return QString::number(v);
}
QString text(const QString &v)
{
    return QLatin1Char('"') + v + QLatin1Char('"');
}
QString text(const QUuid &v)
{
    return v.toString(QUuid::WithoutBraces);
}
QString text(Point p)
{
    return QStringLiteral("(%1, %2)").arg(text(p.x), text(p.y));
}
QString text(Size s)
{
    return QStringLiteral("%1 x %2").arg(text(s.width), text(s.height));
}
QString text(const Rect &r)
{
    return QStringLiteral("(%1, %2, %3, %4)").arg(text(r.x), text(r.y), text(r.width), text(r.height));
}
QString text(ToolType v)
{
    return rawValue(v);
}
QString text(ArrowVariant v)
{
    return rawValue(v);
}
QString text(ShapeType v)
{
    return rawValue(v);
}
QString text(HandlePosition v)
{
    return QString::number(rawValue(v));
}
QString text(ArrowHandlePosition v)
{
    return QString::number(int(v));
}
QString text(Qt::KeyboardModifiers v)
{
    return QString::number(v.toInt());
}
// Annotations and styles by their kind, and their id where they have one.
QString text(const ArrowAnnotation &a)
{
    return QStringLiteral("arrow ") + text(a.id);
}
QString text(const ShapeAnnotation &s)
{
    return QStringLiteral("shape ") + text(s.id);
}
QString text(const CounterAnnotation &c)
{
    return QStringLiteral("counter ") + text(c.id);
}
QString text(const TextAnnotation &t)
{
    return QStringLiteral("text ") + text(t.id);
}
QString text(const TextStyleProperties &)
{
    return QStringLiteral("text style");
}
QString text(const AnnotationStyle &style)
{
    return std::visit(Overloaded {
                          [](const ArrowStyleProperties &) { return QStringLiteral("arrow style"); },
                          [](const ObfuscateStyleProperties &) { return QStringLiteral("obfuscate style"); },
                          [](const HighlightStyleProperties &) { return QStringLiteral("highlight style"); },
                          [](const ShapeStyleProperties &) { return QStringLiteral("shape style"); },
                          [](const CounterStyleProperties &) { return QStringLiteral("counter style"); },
                      },
        style.value);
}
QString text(const QList<EffectAnnotation> &effects)
{
    QStringList ids;
    for (const EffectAnnotation &effect : effects)
        ids << text(effect.id);
    return QLatin1Char('[') + ids.join(QStringLiteral(", ")) + QLatin1Char(']');
}
template<typename T> QString text(const std::optional<T> &v)
{
    return v ? text(*v) : QStringLiteral("nil");
}

template<typename... Ts> QString payload(const Ts &...values)
{
    return QLatin1Char('(') + QStringList {text(values)...}.join(QStringLiteral(", ")) + QLatin1Char(')');
}

} // namespace

QString describe(const EditorAction &action)
{
    using namespace EditorActions;
    const QString details = std::visit(
        Overloaded {
            [](const SelectTool &a) { return payload(a.tool); },
            [](const SetArrowVariant &a) { return payload(a.variant); },
            [](const SetShapeType &a) { return payload(a.shapeType); },
            [](const UpdateStyle &a) { return payload(a.style); },
            [](const SelectArrow &a) { return payload(a.id); },
            [](const SelectShape &a) { return payload(a.id); },
            [](const SelectCounter &a) { return payload(a.id); },
            [](const SelectEffect &a) { return payload(a.id); },
            [](const MouseDown &a) { return payload(a.point, a.modifiers, a.clickCount); },
            [](const MouseDrag &a) { return payload(a.to, a.from); },
            [](const MouseUp &a) { return payload(a.point); },
            [](const MouseMoved &a) { return payload(a.point); },
            [](const RightClick &a) { return payload(a.point); },
            [](const StartArrowMove &a) { return payload(a.arrowId, a.startPoint, a.originalState); },
            [](const StartArrowHandleDrag &a) {
                return payload(a.arrowId, a.handle, a.startPoint, a.originalState);
            },
            [](const UpdateArrowPreview &a) { return payload(a.arrow); },
            [](const StartShapeMove &a) { return payload(a.shapeId, a.startPoint, a.originalState); },
            [](const StartShapeResize &a) {
                return payload(a.shapeId, a.handle, a.startPoint, a.originalRect, a.originalState);
            },
            [](const UpdateShapePreview &a) { return payload(a.shape); },
            [](const StartCounterMove &a) { return payload(a.counterId, a.startPoint, a.originalState); },
            [](const SelectText &a) { return payload(a.id); },
            [](const StartTextMove &a) { return payload(a.textId, a.startPoint, a.originalState); },
            [](const TextUpdateContent &a) { return payload(a.id, a.text); },
            [](const TextUpdateStyle &a) { return payload(a.id, a.style); },
            [](const TextCommitEdit &a) { return payload(a.id); },
            [](const TextCancelEdit &a) { return payload(a.id); },
            [](const TextEnterEdit &a) { return payload(a.id); },
            [](const UpdateAvailableSize &a) { return payload(a.size); },
            [](const SetHoverHandle &a) { return payload(a.handle); },
            [](const SetHoverArrowHandle &a) { return payload(a.handle); },
            [](const ToolShortcut &a) { return payload(a.characters); },
            [](const SetZoomLevel &a) { return payload(a.zoomLevel); },
            [](const AutoRedactCompleted &a) { return payload(a.effects); },
            [](const AutoRedactFailed &a) { return payload(a.message); },
            [](const auto &) { return QString(); },
        },
        action);
    return QLatin1String(caseNames[action.index()]) + details;
}

} // namespace framelark
