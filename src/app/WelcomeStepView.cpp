/*
 * Builds the welcome step: a heading, a column of FeatureRow widgets made from features(), and the
 * Get Started button, which calls onNext where it is set. Each row paints itself from a progress
 * between 0 and 1: at 0 it is transparent and riseDistance lower, at 1 opaque and in place. The
 * first showEvent starts one entrance for all rows, each row's progress driven by a delayed, eased
 * animation through setProgress. featuresShown() reports whether every row has reached 1.
 */
#include "app/WelcomeStepView.h"

#include "app/OnboardingStyle.h"
#include "core/Color.h"
#include "settings/AboutSettingsView.h"
#include "settings/CaptureShortcuts.h"

#include <QPainter>
#include <QParallelAnimationGroup>
#include <QPauseAnimation>
#include <QPushButton>
#include <QSequentialAnimationGroup>
#include <QVBoxLayout>
#include <QVariantAnimation>

namespace framelark {

namespace {

// How far, in pixels, a row is drawn below its place at progress 0.
constexpr double riseDistance = 15;

// One feature: its symbol, its text, and its keys on a small badge, on a
// rounded row. Drawn lower and transparent until its entrance runs.
class FeatureRow : public QWidget
{
public:
    explicit FeatureRow(const WelcomeStepView::Feature &feature, QWidget *parent = nullptr)
        : QWidget(parent)
        , m_feature(feature)
    {
        // The accessible name joins the text and its keys, as "Region capture, " followed by the
        // keys; a row without keys gets its text alone, and a taken shortcut adds the unavailable
        // text in parentheses.
        QString name = feature.shortcut ? feature.text + QStringLiteral(", ") + *feature.shortcut : feature.text;
        if (!feature.shortcutAvailable) {
            name += QStringLiteral(" (%1)").arg(CaptureShortcuts::unavailableText());
            setToolTip(tr("%1 is %2").arg(*feature.shortcut, CaptureShortcuts::unavailableText()));
        }
        setAccessibleName(name);
        setFont(PageStyle::font(font(), PageStyle::TextStyle::subheadline));
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }

    const WelcomeStepView::Feature &feature() const { return m_feature; }
    void setProgress(double progress)
    {
        m_progress = progress;
        update();
    }
    double progress() const { return m_progress; }

    // A preferred width of 380 and a fixed height of the font height plus 18, while the row widens
    // with the layout.
    QSize sizeHint() const override { return {380, fontMetrics().height() + 18}; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setOpacity(m_progress);
        // At progress 0.5 the row is half opaque and drawn 7.5 px, half of riseDistance, below its
        // place.
        p.translate(0, (1 - m_progress) * riseDistance);
        const QRectF box(rect());
        p.setPen(Qt::NoPen);
        p.setBrush(PageStyle::controlBackground(palette()));
        p.drawRoundedRect(box, 8, 8);

        // A 22 by 15 symbol box 14 px from the left, centred vertically.
        const QRectF icon(14, (height() - 15) / 2.0, 22, 15);
        Symbols::draw(p, m_feature.icon, icon, Color::systemBlue().toQColor());
        // `right` is where the text must end: 14 px from the edge without a badge, 8 px left of
        // the badge with one.
        double right = width() - 14;
        if (m_feature.shortcut) {
            QFont badgeFont = PageStyle::font(font(), PageStyle::TextStyle::caption);
            badgeFont.setStyleHint(QFont::Monospace);
            badgeFont.setFamilies({QStringLiteral("DejaVu Sans Mono"), QStringLiteral("monospace")});
            // A taken shortcut is drawn struck through and in the tertiary tone.
            badgeFont.setStrikeOut(!m_feature.shortcutAvailable);
            const QFontMetricsF metrics(badgeFont);
            // The badge is the keys' advance plus 6 px on each side, and the font height plus 2 px
            // above and below.
            const double badgeWidth = metrics.horizontalAdvance(*m_feature.shortcut) + 12;
            const double badgeHeight = metrics.height() + 4;
            const QRectF badge(right - badgeWidth, (height() - badgeHeight) / 2, badgeWidth, badgeHeight);
            p.setBrush(PageStyle::secondaryFill(palette(), 0.15));
            p.drawRoundedRect(badge, 4, 4);
            p.setFont(badgeFont);
            p.setPen(PageStyle::textColor(palette(),
                m_feature.shortcutAvailable ? PageStyle::Tone::primary : PageStyle::Tone::tertiary));
            p.drawText(badge, Qt::AlignCenter, *m_feature.shortcut);
            right = badge.left() - 8;
        }
        p.setFont(font());
        p.setPen(PageStyle::textColor(palette(), PageStyle::Tone::primary));
        // The text runs from 12 px right of the symbol to `right`, left-aligned and centred
        // vertically.
        p.drawText(QRectF(icon.right() + 12, 0, right - icon.right() - 12, height()),
            Qt::AlignVCenter | Qt::AlignLeft, m_feature.text);
    }

private:
    WelcomeStepView::Feature m_feature;
    double m_progress = 0;
};

} // namespace

QList<WelcomeStepView::Feature> WelcomeStepView::features(const CaptureShortcuts &held)
{
    // The three captures use ids 4, 5 and 6; the fourth feature has no keys, so its availability
    // stays at the default true.
    auto keys = [](quint32 id) { return std::optional<QString>(CaptureShortcuts::keysText(id)); };
    return {
        {Symbol::regionDashed, tr("Region capture"), keys(4), held.isAvailable(4)},
        {Symbol::window, tr("Window capture"), keys(5), held.isAvailable(5)},
        {Symbol::screens, tr("Fullscreen capture"), keys(6), held.isAvailable(6)},
        {Symbol::wandAndStars, tr("Beautify & annotate"), std::nullopt},
    };
}

WelcomeStepView::WelcomeStepView(std::function<void()> onNext, const CaptureShortcuts &held, QWidget *parent)
    : QWidget(parent)
    , m_getStarted(OnboardingStyle::prominentButton(tr("Get Started")))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(32, 20, 32, 20);
    layout->setSpacing(16);
    layout->addStretch();
    layout->addLayout(OnboardingStyle::heading(Symbol::viewfinder, Color::systemBlue().toQColor(), 44,
        tr("Welcome to Framelark"), PageStyle::TextStyle::title, AboutSettingsView::tagline()));

    auto *list = new QVBoxLayout;
    list->setContentsMargins(0, 12, 0, 12);
    list->setSpacing(6);
    for (const Feature &feature : features(held)) {
        auto *row = new FeatureRow(feature);
        m_rows << row;
        list->addWidget(row);
    }
    layout->addLayout(list);
    layout->addWidget(m_getStarted, 0, Qt::AlignHCenter);
    layout->addStretch();
    connect(m_getStarted, &QPushButton::clicked, this, [onNext = std::move(onNext)] {
        if (onNext)
            onNext();
    });
}

bool WelcomeStepView::featuresShown() const
{
    // This only holds once every rise has delivered its end value of 1.0; with no rows it is true.
    return std::all_of(m_rows.begin(), m_rows.end(),
        [](const QWidget *row) { return static_cast<const FeatureRow *>(row)->progress() == 1.0; });
}

void WelcomeStepView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The flag makes the entrance run on the first show only: a later show leaves the rows as they
    // are.
    if (m_animateFeatures)
        return;
    m_animateFeatures = true;
    // Each row rises and fades in over 0.4 s, 0.08 s after the one above.
    m_entrance = new QParallelAnimationGroup(this);
    for (qsizetype i = 0; i < m_rows.size(); ++i) {
        auto *row = static_cast<FeatureRow *>(m_rows[i]);
        auto *sequence = new QSequentialAnimationGroup(m_entrance);
        // Row i waits 80 ms times i: the fourth row starts at 240 ms and ends at 640 ms, the
        // group's whole length.
        sequence->addPause(int(80 * i));
        auto *rise = new QVariantAnimation(sequence);
        rise->setDuration(400);
        rise->setEasingCurve(QEasingCurve::OutCubic);
        rise->setStartValue(0.0);
        rise->setEndValue(1.0);
        // With the row as context, the connection ends when the row is gone.
        connect(rise, &QVariantAnimation::valueChanged, row,
            [row](const QVariant &value) { row->setProgress(value.toDouble()); });
        sequence->addAnimation(rise);
    }
    m_entrance->start();
}

} // namespace framelark
