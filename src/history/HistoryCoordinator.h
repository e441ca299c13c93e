#pragma once

#include "history/HistoryPanelView.h"
#include "history/HistoryPreviewWindow.h"
#include "history/HistoryViewModel.h"

#include <QPointer>
#include <QObject>
#include <QRect>

#include <memory>
#include <optional>

class QKeyEvent;
class QWidget;

namespace framelark {

class HistoryStorageService;
class SettingsWriter;

// Owns the one history panel: builds it with a fresh view model on each
// opening, places it where it was last closed (or centred), fades it in and
// out, handles its keys, and shows the focused item's preview on Space.
class HistoryCoordinator : public QObject
{
    Q_OBJECT
public:
    static constexpr QSize defaultSize {520, 600};
    static constexpr QSize minimumSize {360, 450};
    static const QString frameKey;

    // The panel's frame is kept in `settings`, the program's.
    HistoryCoordinator(HistoryStorageService &store, HistoryViewModel::Actions actions, SettingsWriter &settings,
        QObject *parent = nullptr);
    ~HistoryCoordinator() override;

    void openPanel();
    // Saves the frame, fades the panel out and drops it.
    void closePanel();
    // The tray menu's "Screenshot History".
    void togglePanel();
    // Opens the panel, or brings the open one to the front (out of the
    // taskbar when minimised); never closes it.
    void showPanel();
    bool isPanelVisible() const;

    // The panel while open or fading out; null otherwise.
    QWidget *panel() const { return m_panel; }
    HistoryPanelView *panelView() const { return m_view; }
    HistoryViewModel *viewModel() const { return m_model; }
    HistoryPreviewWindow *preview() const { return m_preview; }

    // True when the key was used (and goes no further).
    bool handleKeyDown(QKeyEvent *event);
    void togglePreview();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    std::optional<QRect> savedFrame() const;

    HistoryStorageService &m_store;
    HistoryViewModel::Actions m_actions;
    SettingsWriter &m_settings;
    QPointer<QWidget> m_panel;
    QPointer<HistoryPanelView> m_view;
    QPointer<HistoryViewModel> m_model;
    QPointer<HistoryPreviewWindow> m_preview;
    // The panel is fading out: it still shows, but is on its way.
    bool m_panelClosing = false;
};

} // namespace framelark
