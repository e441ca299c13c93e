/*
 * Builds the counter tool's descriptors and its click models, and picks each new badge's number.
 * createAnnotation treats the style's size as the diameter and halves it into the geometry's
 * radius. It then writes the number into the model's bag. nextCounterNumber scans the existing
 * models for the largest number already stored.
 */
#include "editor/plugins/CounterToolPlugin.h"

#include "editor/plugins/BuiltInToolPluginDefinition.h"
#include "editor/plugins/PropertyKeys.h"

#include <algorithm>

namespace framelark {

CounterToolPlugin::CounterToolPlugin()
    : BuiltInToolPlugin(ToolType::counter, ToolCategory::counter)
{
}

QList<PropertyDescriptor> CounterToolPlugin::propertyDescriptors() const
{
    // Indexed by the format's integer value: one label per CounterFormat case, in declared order.
    const QString labels[] = {QStringLiteral("1, 2, 3"), QStringLiteral("A, B, C"), QStringLiteral("I, II, III"),
        QStringLiteral("a, b, c")};
    DropdownPropertyDescriptor formats {
        PropertyKeys::counterFormat, QStringLiteral("Format"), std::nullopt, {}, rawValue(CounterFormat::arabic)};
    for (CounterFormat format : allCases<CounterFormat>())
        formats.options.append({rawValue(format), labels[int(format)], rawValue(format)});
    return {
        formats,
        color(PropertyKeys::counterColor, QStringLiteral("Color"), Color::systemRed()),
        color(PropertyKeys::counterTextColor, QStringLiteral("Text Color"), Color::white()),
        slider(PropertyKeys::counterSize, QStringLiteral("Size"), 30, 60, 5, 45),
    };
}

PluginAnnotationModelPtr CounterToolPlugin::createAnnotation(
    qint64 number, Point at, const std::shared_ptr<PropertyBag> &style) const
{
    double size = m_currentSize;
    if (style) {
        // A missing, zero or negative size keeps m_currentSize; a size of 45 becomes radius 22.5.
        if (const auto styled = style->number(PropertyKeys::counterSize); styled && *styled > 0)
            size = *styled;
    }
    auto model = makeModel(CounterGeometry {.center = at, .radius = size / 2}, style);
    // When a style was given, this bag is that style itself, so the number is written into the
    // shared bag.
    model->properties()->insertValue(PropertyKeys::counterNumber, number);
    return model;
}

qint64 CounterToolPlugin::nextCounterNumber(const QList<PluginAnnotationModelPtr> &models)
{
    const QString counterID = rawValue(ToolType::counter);
    std::optional<qint64> largest;
    for (const auto &model : models) {
        if (model->toolID() != counterID)
            continue;
        const auto number = model->properties()->value(PropertyKeys::counterNumber);
        // Only numbers stored as qint64 count; a number of any other type is passed over.
        if (!number || number->typeId() != QMetaType::LongLong)
            continue;
        // On the first number, value_or yields that number itself; numbers 3, 7 and 5 leave 7, so
        // the result is 8.
        largest = std::max(largest.value_or(number->toLongLong()), number->toLongLong());
    }
    return largest ? *largest + 1 : 1;
}

static std::shared_ptr<BuiltInToolPlugin> makeToolPlugin(ToolCase<ToolType::counter>)
{
    return std::make_shared<CounterToolPlugin>();
}

template std::shared_ptr<BuiltInToolPlugin> builtInToolPlugin<ToolType::counter>();

} // namespace framelark
