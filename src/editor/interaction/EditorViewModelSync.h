#pragma once

#include "core/Color.h"
#include "editor/lifecycle/EditorStateManager.h"
#include "editor/model/AnnotationStyle.h"
#include "editor/model/ArrowVariant.h"
#include "editor/model/CounterFormat.h"
#include "editor/model/ObfuscateMode.h"
#include "editor/model/TextStyleProperties.h"
#include "editor/model/ToolType.h"

#include <QList>
#include <QObject>
#include <QUuid>

#include <optional>

namespace framelark {

class EditorViewModel;

// Keeps the editor's three holders of tool and style in step: the style
// palette, the effect tools and the tool adapter. The palette pushes its
// changes nowhere itself; this watches it and the effect tools' selected
// region, and when a watched value really changes carries the change into the
// view model (by dispatching), into the other holders and into the selected
// annotation (one undo step per restyle, or per palette edit: a popover
// slider or the colour dialog restyles it as one step, and a cancelled
// dialog leaves none). Changes made while the view model handles an event are
// carried once that event is over, compared with the values seen before it,
// so a press that selects an annotation has selected it before its style
// flows back. Main thread only.
class EditorViewModelSync : public QObject
{
    Q_OBJECT
public:
    // Starts watching `viewModel`'s palette and effect tools with the values
    // they hold now, which are never carried.
    explicit EditorViewModelSync(EditorViewModel &viewModel);

    // Carries every watched value that differs from the one seen last, in a
    // fixed order, until nothing more changes. Called by the view model when
    // it finishes an event, and on every change outside one.
    void settle();

private:
    // The watched values.
    struct Watched {
        ToolType tool = ToolType::select;
        AnnotationStyle style;
        ArrowVariant arrowVariant = ArrowVariant::standard;
        std::optional<QUuid> selectedEffectId;
        Color counterColor;
        double counterSize = 0;
        CounterFormat counterFormat = CounterFormat::arabic;
        ObfuscateMode obfuscateMode = ObfuscateMode::blurSmooth;
        double obfuscateIntensity = 0;
        Color highlightColor;
        double highlightOpacity = 0;
        double spotlightDimmingOpacity = 0;
        double spotlightCornerRadius = 0;
        TextStyleProperties textStyle;
        bool operator==(const Watched &) const = default;
    };
    Watched current() const;
    // One pass over the watched values; true when one was carried.
    bool carryChanges();
    void changed();

    void toolChanged(ToolType from, ToolType to);
    void arrowVariantChanged(ArrowVariant variant);
    void selectedEffectChanged(const std::optional<QUuid> &id);
    void textStyleChanged(const TextStyleProperties &style);
    // Writes `change` of the selected region's style when it changes the
    // document.
    template<typename Apply> void restyleSelectedEffect(Apply apply);

    void paletteEditStarted();
    void paletteEditFinished(bool keep);

    EditorViewModel &m_viewModel;
    Watched m_seen;
    // The document's gestures of the palette edits running, latest last.
    QList<EditorStateManager::Gesture> m_paletteEdits;
    bool m_settling = false;
    bool m_again = false;
};

} // namespace framelark
