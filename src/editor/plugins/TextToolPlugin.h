#pragma once

#include "editor/plugins/BuiltInToolPlugin.h"

namespace framelark {

// The text tool's properties. It builds no plug-in annotation: texts are
// made by the editor's own text tool.
class TextToolPlugin : public BuiltInToolPlugin
{
public:
    TextToolPlugin();

    QList<PropertyDescriptor> propertyDescriptors() const override;
};

} // namespace framelark
