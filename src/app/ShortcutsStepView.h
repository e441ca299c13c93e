#pragma once

#include <QWidget>

#include <functional>

class QPushButton;

namespace framelark {

class CaptureShortcuts;

// The second step of the first-run window: the four capture keys, each key
// on a cap of its own, with "Skip" and "Continue".
class ShortcutsStepView : public QWidget
{
    Q_OBJECT
public:
    struct Shortcut {
        QString action;
        // The keys, one cap each.
        QStringList keys;
        // False while another program holds the combination.
        bool available = true;
    };

    // As the last step, its main button says "Get Started" and no step is
    // left to skip to. The keys show which of `held` the program holds.
    ShortcutsStepView(std::function<void()> onNext, std::function<void()> onSkip, const CaptureShortcuts &held,
        bool last = false, QWidget *parent = nullptr);

    static QList<Shortcut> shortcuts(const CaptureShortcuts &held);

    QPushButton *defaultButton() const { return m_continue; }
    QPushButton *skipButton() const { return m_skip; }

private:
    QPushButton *m_skip;
    QPushButton *m_continue;
};

} // namespace framelark
