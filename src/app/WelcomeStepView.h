#pragma once

#include "settings/Symbols.h"

#include <QWidget>

#include <functional>
#include <optional>

class QPushButton;
class QParallelAnimationGroup;

namespace framelark {

class CaptureShortcuts;

// The first step of the first-run window: a greeting, four things the
// program does (three with their keys), and "Get Started". The rows rise
// and fade in one after another when the step is shown.
class WelcomeStepView : public QWidget
{
    Q_OBJECT
public:
    struct Feature {
        Symbol icon;
        QString text;
        std::optional<QString> shortcut;
        // False while another program holds the shortcut: the badge shows
        // it struck through.
        bool shortcutAvailable = true;
    };

    // The badges show which of `held` the program holds.
    WelcomeStepView(std::function<void()> onNext, const CaptureShortcuts &held, QWidget *parent = nullptr);

    static QList<Feature> features(const CaptureShortcuts &held);

    QPushButton *defaultButton() const { return m_getStarted; }
    // The rows' entrance has run (or is running).
    bool animateFeatures() const { return m_animateFeatures; }
    // Whether the entrance has ended.
    bool featuresShown() const;

protected:
    void showEvent(QShowEvent *event) override;

private:
    QPushButton *m_getStarted;
    QList<QWidget *> m_rows;
    bool m_animateFeatures = false;
    QParallelAnimationGroup *m_entrance = nullptr;
};

} // namespace framelark
