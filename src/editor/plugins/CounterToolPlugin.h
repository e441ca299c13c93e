#pragma once

#include "editor/model/CounterFormat.h"
#include "editor/plugins/BuiltInToolPlugin.h"
#include "editor/plugins/CounterGeometry.h"

#include <QList>

namespace framelark {

// A numbered badge placed by a click.
class CounterToolPlugin : public BuiltInToolPlugin
{
public:
    CounterToolPlugin();

    CounterFormat currentFormat() const { return m_currentFormat; }
    // The badge's diameter when the style gives none.
    double currentSize() const { return m_currentSize; }

    QList<PropertyDescriptor> propertyDescriptors() const override;

    // A badge numbered `number` centred on `at`. The number goes into the
    // model's bag under "counterNumber", past validation: no descriptor
    // declares it.
    PluginAnnotationModelPtr createAnnotation(
        qint64 number, Point at, const std::shared_ptr<PropertyBag> &style) const;

    // One above the largest number among the counter models, 1 when there
    // are none; models of other tools and counters without a number are
    // skipped.
    static qint64 nextCounterNumber(const QList<PluginAnnotationModelPtr> &models);

private:
    CounterFormat m_currentFormat = CounterFormat::arabic;
    double m_currentSize = 45;
};

} // namespace framelark
