#include "editor/interaction/EditorViewModel.h"

namespace framelark {

EditorViewModel::EditorViewModel(EditorStateManager &stateManager, PluginRegistry &registry, QObject *parent)
    : QObject(parent)
    , m_stateManager(stateManager)
    , m_annotationManager(std::make_unique<AnnotationManager>(registry))
    , m_styleManager(std::make_unique<AnnotationStyleManager>())
    , m_toolAdapter(std::make_unique<PluginToolAdapter>(registry))
{
    setUiState(EditorUiState::editing(EditorViewState {}));
}

EditorViewModel::~EditorViewModel() = default;

void EditorViewModel::setUiState(const EditorUiState &state)
{
    const bool changed = !(state == m_uiState);
    m_uiState = state;
    if (changed)
        emit uiStateChanged(m_uiState);
}

void EditorViewModel::setAutoRedacting(bool running)
{
    if (running == m_isAutoRedacting)
        return;
    m_isAutoRedacting = running;
    emit autoRedactingChanged(running);
}

void EditorViewModel::setEditingTextContent(const QString &text)
{
    if (text == m_editingTextContent)
        return;
    m_editingTextContent = text;
    emit editingTextContentChanged(text);
}

void EditorViewModel::effectPointerPressed(Point point, Qt::KeyboardModifiers modifiers)
{
    // A gesture whose release never came ends here.
    closeEffectDrag();
    const auto effects = m_annotationManager->handleMouseDown(point, m_stateManager.state().effects, modifiers);
    if (!m_annotationManager->interactionMode().is<InteractionMode::Idle>()) {
        m_stateManager.beginInteractiveDrag();
        m_effectDragOpen = true;
    }
    writeEffects(effects);
}

void EditorViewModel::effectPointerDragged(Point point, Qt::KeyboardModifiers modifiers)
{
    writeEffects(m_annotationManager->handleMouseDrag(point, m_stateManager.state().effects, modifiers));
}

void EditorViewModel::effectPointerReleased()
{
    writeEffects(m_annotationManager->handleMouseUp(m_stateManager.state().effects));
    closeEffectDrag();
}

bool EditorViewModel::cancelEffectInteraction()
{
    if (m_annotationManager->interactionMode().is<InteractionMode::Idle>())
        return false;
    writeEffects(m_annotationManager->cancelInteraction(m_stateManager.state().effects));
    closeEffectDrag();
    return true;
}

void EditorViewModel::writeEffects(const QList<EffectAnnotation> &effects)
{
    if (effects != m_stateManager.state().effects)
        m_stateManager.updateEffects(effects);
}

void EditorViewModel::closeEffectDrag()
{
    if (!m_effectDragOpen)
        return;
    m_effectDragOpen = false;
    m_stateManager.endInteractiveDrag();
}

} // namespace framelark
