#pragma once

#include <QWidget>

#include <memory>

namespace framelark {

class FloatingThumbnailCoordinator;
class FloatingThumbnailView;
class FloatingThumbnailViewModel;
class SettingsWriter;

// The content of a thumbnail's panel: the card bound to its view model, with
// every control turned into a call on the view model or the coordinator.
class FloatingThumbnailItemView : public QWidget
{
    Q_OBJECT

public:
    // `withTip`: the first-capture tip hangs under the card until it is
    // dismissed, goes by itself, or the card goes (the tip then counts as
    // seen as well).
    FloatingThumbnailItemView(std::shared_ptr<FloatingThumbnailViewModel> viewModel,
        FloatingThumbnailCoordinator *coordinator, bool withTip, QWidget *parent = nullptr);
    ~FloatingThumbnailItemView() override;

    FloatingThumbnailView *card() const { return m_card; }
    // The first-capture tip below the card, when it is shown.
    QWidget *tip() const { return m_tip; }
    FloatingThumbnailViewModel *viewModel() const { return m_viewModel.get(); }

signals:
    // The view's height changed (the tip went away).
    void sizeChanged();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void refresh();
    void showShareMenu(QWidget *anchor);

    std::shared_ptr<FloatingThumbnailViewModel> m_viewModel;
    FloatingThumbnailView *m_card = nullptr;
    QWidget *m_tip = nullptr;
    // The program's flags' writer, which outlives every card.
    SettingsWriter *m_flags = nullptr;
    bool m_appeared = false;
};

} // namespace framelark
