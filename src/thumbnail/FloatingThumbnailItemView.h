#pragma once

#include <QWidget>

#include <memory>

namespace framelark {

class FloatingThumbnailCoordinator;
class FloatingThumbnailView;
class FloatingThumbnailViewModel;

// The content of a thumbnail's panel: the card bound to its view model, with
// every control turned into a call on the view model or the coordinator.
class FloatingThumbnailItemView : public QWidget
{
    Q_OBJECT

public:
    FloatingThumbnailItemView(std::shared_ptr<FloatingThumbnailViewModel> viewModel,
        FloatingThumbnailCoordinator *coordinator, QWidget *parent = nullptr);
    ~FloatingThumbnailItemView() override;

    FloatingThumbnailView *card() const { return card_; }
    // The first-capture tip below the card, when it is shown.
    QWidget *tip() const { return tip_; }

Q_SIGNALS:
    // The view's height changed (the tip went away).
    void sizeChanged();

protected:
    void showEvent(QShowEvent *event) override;

public:
    FloatingThumbnailViewModel *viewModel() const { return viewModel_.get(); }

private:
    void refresh();
    void showShareMenu(QWidget *anchor);

    std::shared_ptr<FloatingThumbnailViewModel> viewModel_;
    FloatingThumbnailView *card_ = nullptr;
    QWidget *tip_ = nullptr;
    bool appeared = false;
};

} // namespace framelark
