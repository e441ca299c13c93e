#pragma once

#include "core/Geometry.h"
#include "editor/interaction/EditorAction.h"
#include "editor/lifecycle/AnnotationStyleManager.h"
#include "editor/lifecycle/EditorStateManager.h"
#include "editor/model/AnnotationKinds.h"
#include "editor/model/AnnotationLists.h"
#include "editor/model/AnnotationStyle.h"
#include "editor/model/EditorViewState.h"
#include "editor/plugins/AnnotationManager.h"
#include "editor/plugins/PluginToolAdapter.h"

#include <QString>
#include <QUuid>
#include <Qt>

#include <algorithm>

namespace framelark {

// What the editor's view model lends the interactions of its annotation
// kinds: the pointer's gesture on the document, the effect tools' selection,
// the view state's actions and the in-place text editor.
class InteractionHost
{
public:
    // Opens the pointer's gesture on the document (one undo step), once.
    virtual void beginPointerGesture() = 0;
    virtual void endPointerGesture() = 0;
    // The effect tools let go of their selection and drag.
    virtual void releaseEffectSelection() = 0;
    // The pointer's change of the view state: reduced over the view the
    // running pointer handler works on, which the interactions are handed
    // (and read again after each action), and shown when the handler ends.
    virtual void send(const EditorAction &action) = 0;
    virtual void setEditingTextContent(const QString &text) = 0;
    // Holds the document's gesture open while the text `id` is edited in
    // place, so that the whole edit is one undo step.
    virtual void openTextEditSession(const QUuid &id) = 0;

protected:
    ~InteractionHost() = default;
};

// What every kind's interaction works with: the view model's hand, the
// document, the style palette, the adapter of the drawing tools and the
// effect tools.
struct InteractionParts {
    InteractionHost &host;
    EditorStateManager &document;
    AnnotationStyleManager &palette;
    PluginToolAdapter &tools;
    AnnotationManager &effects;
};

// The pointer on the annotations of one kind, and the tool that makes them.
// A press takes hold of one, a drag moves or reshapes it from where the press
// found it, the release lets it rest, and hover shows what lies under the
// pointer; the view model asks the kinds in a fixed order, and the first to
// answer true has the event. A press on nothing goes to the kind of the
// active tool, which creates, shapes what it creates while the pointer is
// dragged, and adds it at the release. The view state is read only: each
// change of it is an action sent through the host, and `view` shows it at
// once.
class AnnotationInteraction
{
public:
    explicit AnnotationInteraction(const InteractionParts &parts)
        : m_host(parts.host)
        , m_document(parts.document)
        , m_palette(parts.palette)
        , m_tools(parts.tools)
        , m_effects(parts.effects)
    { }
    virtual ~AnnotationInteraction() = default;
    AnnotationInteraction(const AnnotationInteraction &) = delete;
    AnnotationInteraction &operator=(const AnnotationInteraction &) = delete;

    // Takes hold of the selected annotation's handle or of the topmost
    // annotation under `point`, and selects it; false when none of this kind
    // is hit (the view model then lets go of the selection).
    virtual bool press(Point point, int clickCount, Qt::KeyboardModifiers modifiers, const EditorViewState &view) = 0;
    // Moves or reshapes what the press took hold of; false when this kind
    // holds nothing.
    virtual bool drag(Point point, Qt::KeyboardModifiers modifiers, const EditorViewState &view) = 0;
    // Lets it rest, still selected; false when this kind holds nothing.
    virtual bool release(const EditorViewState &view) = 0;
    // Over an annotation of this kind (or its handles): this kind's part of
    // the hover and the cursor are set in `shown` and the answer is true;
    // otherwise this kind's part is cleared there.
    virtual bool hover(Point point, const EditorViewState &view, EditorActions::SetHover &shown) const = 0;

    // Whether `tool` is this kind's: a press on nothing with it creates an
    // annotation of this kind.
    virtual bool creates(ToolType tool) const = 0;
    // The tool of this kind on a press on nothing, on the drags after it and
    // on its release. A kind without a tool does nothing.
    virtual void create(Point, Qt::KeyboardModifiers, const EditorViewState &) { }
    virtual void shape(Point, Qt::KeyboardModifiers, const EditorViewState &) { }
    virtual void commit(const EditorViewState &) { }
    // The tool of this kind became the active one.
    virtual void toolChosen(ToolType) { }

    // The palette's `style` reaches the selected annotation when it is of
    // this kind and the style fits it.
    virtual void restyle(const AnnotationStyle &, const AnnotationSelectionState &) { }
    // Whether the selection is an annotation of this kind.
    virtual bool holds(const AnnotationSelectionState &selection) const = 0;
    // Removes the selected annotation when it is of this kind; true when the
    // selection was of this kind and is gone.
    virtual bool remove(const AnnotationSelectionState &selection) = 0;

protected:
    // What select, move and resize do alike for every kind.

    // The document's annotations of one kind.
    template<typename Annotation> const QList<Annotation> &all() const
    {
        return annotationKindOf<Annotation>().in(m_document.state());
    }
    // The topmost annotation of its kind (the last drawn) that `hits`.
    template<typename Annotation, typename Hits> const Annotation *topmost(Hits hits) const
    {
        const QList<Annotation> &list = all<Annotation>();
        const auto found = std::find_if(list.crbegin(), list.crend(), hits);
        return found == list.crend() ? nullptr : &*found;
    }
    // Puts `changed` in the place of the annotation with its id.
    template<typename Annotation> void replace(const Annotation &changed)
    {
        m_document.updateList(mapById(all<Annotation>(), changed.id, [&](Annotation &a) { a = changed; }));
    }
    // `original` moved as far as the pointer went from `from` to `to`.
    template<typename Annotation> void move(const Annotation &original, Point from, Point to)
    {
        replace(original.translated(to.x - from.x, to.y - from.y));
    }
    // Makes the plug-in of `tool` the active one, with a fresh style bag.
    void activateTool(ToolType tool);
    InteractionHost &m_host;
    EditorStateManager &m_document;
    AnnotationStyleManager &m_palette;
    PluginToolAdapter &m_tools;
    AnnotationManager &m_effects;
};

// The interaction of the kind whose annotations are `Annotation`s, with what
// needs nothing but the kind: which selection is its own, the release of a
// drag on it and its removal.
template<typename Annotation> class KindInteraction : public AnnotationInteraction
{
public:
    using KindAnnotation = Annotation;
    using Selected = typename AnnotationKindOf<Annotation>::Selected;

    using AnnotationInteraction::AnnotationInteraction;

    bool holds(const AnnotationSelectionState &selection) const override { return selection.is<Selected>(); }
    // A drag on a selected annotation of this kind ends: it rests where it
    // is, still selected, and the tools forget the press.
    bool release(const EditorViewState &view) override
    {
        const auto *selected = view.selectionState.as<Selected>();
        if (!selected || !dragging(*selected))
            return false;
        m_host.endPointerGesture();
        m_host.send(EditorActions::FinishInteraction {});
        return true;
    }
    bool remove(const AnnotationSelectionState &selection) override
    {
        const auto *selected = selection.as<Selected>();
        if (!selected)
            return false;
        m_document.updateList(removeById(all<Annotation>(), selected->id));
        return true;
    }

protected:
    // The selected annotation when it is of this kind.
    const Annotation *selectedIn(const EditorViewState &view) const
    {
        const auto *selected = view.selectionState.as<Selected>();
        return selected ? findById(all<Annotation>(), selected->id) : nullptr;
    }

private:
    static bool dragging(const Selected &selected)
    {
        if constexpr (requires { selected.mode; })
            return !selected.mode.template is<typename decltype(selected.mode)::Idle>();
        else
            return false;
    }
};

// The interaction of a kind whose annotations the editor's pointer takes
// hold of itself (every kind but the effect regions, whose tools keep their
// own drag). A press takes hold of the selected annotation by one of its
// handles, or else of the topmost annotation it hits, which it selects and
// gives to the palette; hover shows the same. The kind says only what hits
// one and which drag each hold starts.
template<typename Annotation> class GripInteraction : public KindInteraction<Annotation>
{
public:
    using typename KindInteraction<Annotation>::Selected;
    using Tool = typename AnnotationKindOf<Annotation>::Tool;

    using KindInteraction<Annotation>::KindInteraction;

    bool press(Point point, int clickCount, Qt::KeyboardModifiers, const EditorViewState &view) override
    {
        if (const Annotation *selected = this->selectedIn(view)) {
            if (const auto handle = gripHandle(*selected, point)) {
                takeHold(*selected, *handle, point, view);
                return true;
            }
        }
        if (const Annotation *hit = under(point)) {
            takeHold(*hit, grip(*hit, point, clickCount), point, view);
            this->m_host.releaseEffectSelection();
            this->m_palette.select(*hit);
            return true;
        }
        return false;
    }

    // Effect regions lie under every other kind: an annotation that takes
    // the pointer hides a region's handle there.
    bool hover(Point point, const EditorViewState &view, EditorActions::SetHover &shown) const override
    {
        AnnotationHover::Part<Annotation> &part = shown.hover.template of<Annotation>();
        std::optional<Shown> found;
        if (const Annotation *selected = this->selectedIn(view))
            found = handleShown(*selected, point);
        if (const Annotation *hit = found ? nullptr : under(point))
            found = bodyShown(*hit);
        if (!found) {
            part.reset();
            return false;
        }
        part = found->part;
        shown.hover.template of<EffectAnnotation>().reset();
        shown.currentCursor = found->cursor;
        return true;
    }

protected:
    // What a press takes hold of: the selection with the drag it starts.
    struct Grip {
        Selected selection;
        // The drag is one step of the document's from the press on (a
        // text's begins once it moves).
        bool opensStep = true;
        // The tool keeps where the press was and the annotation as it was
        // there, where its state has room for them.
        bool keepsPress = true;
    };
    // What the pointer over an annotation of this kind shows.
    struct Shown {
        AnnotationHover::Part<Annotation> part;
        Cursor cursor = Cursor::openHand;
    };

    // Whether `point` lies on `annotation`.
    virtual bool hits(const Annotation &annotation, Point point) const = 0;
    // The hold a press at `point` takes on `annotation`, the topmost it hits.
    virtual Grip grip(const Annotation &annotation, Point point, int clickCount) const = 0;
    // The hold a press takes on a handle of the selected `annotation`; none
    // where no handle of it lies.
    virtual std::optional<Grip> gripHandle(const Annotation &, Point) const { return std::nullopt; }
    // What the pointer over a handle of the selected annotation shows; none
    // where no handle of it lies.
    virtual std::optional<Shown> handleShown(const Annotation &, Point) const { return std::nullopt; }
    // What the pointer over `annotation` shows; none for a kind that shows
    // nothing.
    virtual std::optional<Shown> bodyShown(const Annotation &) const { return Shown {}; }
    // The press has taken hold of `annotation` as `selection`.
    virtual void tookHold(const Annotation &, const Selected &) { }

private:
    // The topmost annotation of this kind that `point` hits.
    const Annotation *under(Point point) const
    {
        return this->template topmost<Annotation>([&](const Annotation &a) { return hits(a, point); });
    }
    void takeHold(const Annotation &annotation, const Grip &grip, Point point, const EditorViewState &view)
    {
        if constexpr (requires(Tool tool) { tool.originalState = annotation; }) {
            if (grip.keepsPress) {
                const auto *held = view.toolState.as<Tool>();
                Tool tool = held ? *held : Tool {};
                tool.originalState = annotation;
                tool.dragStartPoint = point;
                this->m_host.send(EditorActions::UpdateTool {tool});
            }
        }
        if (grip.opensStep)
            this->m_host.beginPointerGesture();
        this->m_host.send(EditorActions::SelectAnnotation {grip.selection});
        tookHold(annotation, grip.selection);
    }
};

} // namespace framelark
