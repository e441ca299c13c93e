#pragma once

#include "core/Color.h"
#include "editor/model/InsetColorContext.h"
#include "editor/model/InsetColorMode.h"

#include <optional>

namespace framelark {

// The band between the screenshot and the background.
struct InsetState {
    double width = 0;
    InsetColorMode colorMode = InsetColorMode::automatic();
    std::optional<Color> primaryColor; // the colour in use, set from the analysis
    std::optional<InsetColorContext> colorContext; // the last analysis
    double cornerRadius = 0;

    bool operator==(const InsetState &) const = default;
};

} // namespace framelark
