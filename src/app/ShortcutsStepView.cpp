/*
 * Builds the shortcuts step: a heading, a rounded panel with one row per capture shortcut, a tip
 * line and the Skip / Continue buttons. shortcuts() turns CaptureShortcuts::all() into rows of a
 * title, its keys and whether `held` has the combination free. The constructor lays those rows
 * out, with a caption and dimmed caps where a combination is taken and a divider between rows. The
 * buttons call the callbacks given at construction, and do nothing where a callback is empty.
 */
#include "app/ShortcutsStepView.h"

#include "app/OnboardingStyle.h"
#include "core/Color.h"
#include "settings/CaptureShortcuts.h"
#include "settings/SymbolView.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>

namespace framelark {

namespace {

// One key of a combination on a small raised cap.
class KeyCapView : public QWidget
{
public:
    explicit KeyCapView(const QString &key, QWidget *parent = nullptr)
        : QWidget(parent)
        , m_key(key)
    {
        QFont f = font();
        f.setWeight(QFont::Medium);
        setFont(f);
        setAccessibleName(key);
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        setObjectName(QStringLiteral("keyCap"));
    }

    QString key() const { return m_key; }

    QSize sizeHint() const override
    {
        // Width is the key's text advance plus 6 px on each side, height the font height plus 3 px
        // on each side, and neither goes below 22: a single digit with an advance of 8 gives 20,
        // so it gets a square 22 by 22 cap.
        return {std::max(22, fontMetrics().horizontalAdvance(m_key) + 12), std::max(22, fontMetrics().height() + 6)};
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The half-pixel inset puts the 0.5 px outline on pixel centres; the extra pixel at the
        // bottom leaves room for the shadow drawn 0.75 px lower.
        const QRectF cap = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -1.5);
        p.setPen(Qt::NoPen);
        // The shadow is a translucent copy of the cap shifted down, painted first so the fill
        // hides all of it but its lower edge.
        p.setBrush(QColor(0, 0, 0, 31));
        p.drawRoundedRect(cap.translated(0, 0.75), 4, 4);
        p.setBrush(PageStyle::controlBackground(palette()));
        p.drawRoundedRect(cap, 4, 4);
        p.setPen(QPen(QColor(128, 128, 128, 64), 0.5));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(cap, 4, 4);
        // A cap is disabled when its combination is taken, and then its key is drawn in the
        // tertiary tone.
        p.setPen(PageStyle::textColor(palette(), isEnabled() ? PageStyle::Tone::primary : PageStyle::Tone::tertiary));
        p.drawText(cap, Qt::AlignCenter, m_key);
    }

private:
    QString m_key;
};

// A text on one line where the window has room for it, wrapped where it has
// not (a large font): a wrapping label alone asks for a narrower shape of
// two or three lines whatever the room.
class OneLineWhereItFits : public QLabel
{
public:
    explicit OneLineWhereItFits(const QString &text)
        : QLabel(text)
    {
        setTextFormat(Qt::PlainText);
        setWordWrap(true);
    }

    QSize sizeHint() const override
    {
        const QMargins margins = contentsMargins();
        // The preferred width fits the whole text on one line: its advance rounded up, 2 px of
        // slack, the contents margins and the label's own margin on both sides. The height is what
        // heightForWidth gives for that width, so one line where the window has the room.
        const int width = int(std::ceil(QFontMetricsF(font()).horizontalAdvance(text()))) + 2 + margins.left()
            + margins.right() + 2 * margin();
        return {width, heightForWidth(width)};
    }
};

// A panel in the control background colour with rounded corners.
class RoundedPanel : public QWidget
{
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(PageStyle::controlBackground(palette()));
        p.drawRoundedRect(QRectF(rect()), 10, 10);
    }
};

} // namespace

QList<ShortcutsStepView::Shortcut> ShortcutsStepView::shortcuts(const CaptureShortcuts &held)
{
    // Every combination is shown as Ctrl, Super and the shortcut's id as its last key; id 4, for
    // example, gives the caps "Ctrl", "Super" and "4".
    const QStringList modifiers {QStringLiteral("Ctrl"), QStringLiteral("Super")};
    QList<Shortcut> list;
    for (const auto &shortcut : CaptureShortcuts::all())
        list.append(
            {shortcut.title, modifiers + QStringList {QString::number(shortcut.id)}, held.isAvailable(shortcut.id)});
    return list;
}

ShortcutsStepView::ShortcutsStepView(std::function<void()> onNext, std::function<void()> onSkip,
    const CaptureShortcuts &held, bool last, QWidget *parent)
    : QWidget(parent)
    , m_skip(OnboardingStyle::plainButton(tr("Skip")))
    , m_continue(OnboardingStyle::prominentButton(last ? tr("Get Started") : tr("Continue")))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 20, 0, 20);
    layout->setSpacing(12);
    // The stretch here and the one after the buttons centre the whole step vertically.
    layout->addStretch();
    layout->addLayout(OnboardingStyle::heading(Symbol::keyboard, Color::systemBlue().toQColor(), 44,
        tr("Keyboard Shortcuts"), PageStyle::TextStyle::title2, tr("Quick access from anywhere")));

    auto *panel = new RoundedPanel;
    auto *rows = new QVBoxLayout(panel);
    rows->setContentsMargins(0, 6, 0, 6);
    rows->setSpacing(0);
    const QList<Shortcut> list = shortcuts(held);
    // An index loop, so that dividers go only between rows: with n rows, n - 1 dividers.
    for (qsizetype i = 0; i < list.size(); ++i) {
        auto *row = new QHBoxLayout;
        row->setContentsMargins(16, 6, 16, 6);
        row->addWidget(PageStyle::label(list[i].action, PageStyle::TextStyle::subheadline));
        row->addStretch();
        if (!list[i].available) {
            QLabel *taken = PageStyle::label(
                CaptureShortcuts::unavailableText(), PageStyle::TextStyle::caption, PageStyle::Tone::secondary);
            // Without wrapping, the note stays on one line beside the caps instead of breaking
            // under a narrow row.
            taken->setWordWrap(false);
            row->addWidget(taken);
        }
        auto *caps = new QHBoxLayout;
        caps->setSpacing(2);
        for (const QString &key : list[i].keys) {
            auto *cap = new KeyCapView(key);
            cap->setEnabled(list[i].available);
            caps->addWidget(cap);
        }
        row->addLayout(caps);
        rows->addLayout(row);
        if (i + 1 < list.size()) {
            auto *divider = new QFrame;
            divider->setObjectName(QStringLiteral("shortcutDivider"));
            divider->setFixedHeight(1);
            // The colour is written as #AARRGGBB so the 0.12 strength of the secondary fill keeps
            // its alpha in the style sheet; it is taken from the palette once, here.
            divider->setStyleSheet(QStringLiteral("background: %1;")
                                       .arg(PageStyle::secondaryFill(palette(), 0.12).name(QColor::HexArgb)));
            rows->addWidget(divider);
        }
    }
    auto *inset = new QHBoxLayout;
    // The panel and the tip below share the same 32 px inset on each side.
    inset->setContentsMargins(32, 0, 32, 0);
    inset->addWidget(panel);
    layout->addLayout(inset);

    auto *tip = new QHBoxLayout;
    tip->setContentsMargins(32, 0, 32, 0);
    tip->setSpacing(6);
    tip->addStretch();
    tip->addWidget(new SymbolView(Symbol::lightbulbFill, Color::systemYellow().toQColor(), 12));
    // The tip stays on one line where the window has room and wraps only where it has not.
    auto *tipText = new OneLineWhereItFits(tr("Use these shortcuts anytime, even when Framelark isn't focused"));
    tipText->setFont(PageStyle::font(tipText->font(), PageStyle::TextStyle::caption));
    PageStyle::setTone(tipText, PageStyle::Tone::secondary);
    tipText->setAlignment(Qt::AlignCenter);
    tip->addWidget(tipText);
    tip->addStretch();
    layout->addLayout(tip);

    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(16);
    buttons->addStretch();
    buttons->addWidget(m_skip);
    // As the last step there is nothing to skip to, so Skip is hidden.
    m_skip->setVisible(!last);
    buttons->addWidget(m_continue);
    buttons->addStretch();
    layout->addLayout(buttons);
    layout->addStretch();

    // Each callback is moved into its button's lambda.
    connect(m_continue, &QPushButton::clicked, this, [onNext = std::move(onNext)] {
        if (onNext)
            onNext();
    });
    connect(m_skip, &QPushButton::clicked, this, [onSkip = std::move(onSkip)] {
        if (onSkip)
            onSkip();
    });
}

} // namespace framelark
