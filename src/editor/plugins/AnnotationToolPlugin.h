#pragma once

#include "editor/plugins/PropertyDescriptor.h"
#include "editor/plugins/ToolCategory.h"

#include <QList>
#include <QString>

namespace framelark {

// An annotation tool of the editor, kept by the plug-in registry under its
// tool id. Building annotations is not part of this interface: the editor
// coordinator knows the built-in tools' own creation operations.
class AnnotationToolPlugin
{
public:
    virtual ~AnnotationToolPlugin() = default;

    virtual QString toolID() const = 0;
    virtual QString toolName() const = 0;
    virtual ToolCategory category() const = 0;
    // The tool's editable properties in display order; a fresh list on
    // every call.
    virtual QList<PropertyDescriptor> propertyDescriptors() const = 0;

    // Lifecycle hooks, called by the registry; they cannot fail.
    virtual void initialize() = 0;
    virtual void activate() = 0;
    virtual void deactivate() = 0;
};

} // namespace framelark
