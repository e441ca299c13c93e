/*
 * Checks PropertyBag. A bag starts from its descriptors' defaults and validates every setValue
 * against the descriptor for that key, throwing PropertyError on refusal. Change handlers hear
 * every accepted write, while the valuesChanged signal fires only when a value actually differs.
 * Typed reads fall back when a value is missing or of another type. Helpers build a slider, a
 * colour and a dropdown descriptor to test with, and the last test checks the control kind each
 * descriptor reports.
 */
#include "editor/plugins/PropertyBag.h"
#include "editor/plugins/PropertyError.h"
#include "platform/QtPrinters.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <optional>

using namespace framelark;

namespace {

// The arguments are key, label, an empty optional, minimum, maximum, a step of 1 and the default.
SliderPropertyDescriptor width(double min = 1, double max = 20, double defaultValue = 3)
{
    return {QStringLiteral("strokeWidth"), QStringLiteral("Width"), std::nullopt, min, max, 1, defaultValue};
}

ColorPropertyDescriptor strokeColor()
{
    return {QStringLiteral("strokeColor"), QStringLiteral("Color"), std::nullopt, Color::systemRed(), false};
}

DropdownPropertyDescriptor mode()
{
    // The dropdown's ids are strings such as "Blur (Smooth)", and its labels are shorter strings
    // such as "Smooth".
    return DropdownPropertyDescriptor::obfuscateMode(
        QStringLiteral("effectMode"), QStringLiteral("Mode"), ObfuscateMode::blurSmooth);
}

// The description of the error a write raises, or none when it is accepted.
std::optional<QString> refusal(PropertyBag &bag, const QString &key, const QVariant &value)
{
    // Other exception types pass through rather than being reported as a refusal.
    try {
        bag.setValue(key, value);
    } catch (const PropertyError &error) {
        return error.description();
    }
    return std::nullopt;
}

} // namespace

TEST(PropertyBagTest, StartsFromTheDefaultsAndALaterDescriptorOfAKeyWins)
{
    // Four descriptors make three keys: the second strokeWidth replaces the first, with default 7
    // and range 1 to 50.
    const PropertyBag bag({width(1, 20, 3), strokeColor(), width(1, 50, 7), mode()});
    EXPECT_EQ(bag.descriptors().size(), 3);
    EXPECT_EQ(bag.values().value(QStringLiteral("strokeWidth")), QVariant(7.0));
    EXPECT_EQ(bag.values().value(QStringLiteral("strokeColor")), QVariant::fromValue(Color::systemRed()));
    // The default mode is stored as the option's id string.
    EXPECT_EQ(bag.values().value(QStringLiteral("effectMode")), QVariant(QStringLiteral("Blur (Smooth)")));
    // The later descriptor's range applies.
    PropertyBag writable({width(1, 20, 3), width(1, 50, 7)});
    EXPECT_FALSE(refusal(writable, QStringLiteral("strokeWidth"), 40.0));
}

// The range includes both ends. A value must be a double, so the int 3, the string "3" and NaN are
// refused. A colour must be a Color value. An unknown key gets its own message.
TEST(PropertyBagTest, EachDescriptorAcceptsOnlyItsOwnValues)
{
    const struct {
        const char *key;
        QVariant value;
        std::optional<QString> refusal;
    } cases[] = {
        {"strokeWidth", 1.0, std::nullopt},
        {"strokeWidth", 20.0, std::nullopt},
        // Between two steps is fine: the step is a slider's, not a rule.
        {"strokeWidth", 2.5, std::nullopt},
        {"strokeWidth", 0.5, QStringLiteral("Validation failed for 'strokeWidth': 0.5")},
        {"strokeWidth", 20.5, QStringLiteral("Validation failed for 'strokeWidth': 20.5")},
        // Numbers are doubles; a whole number of another type is refused.
        {"strokeWidth", 3, QStringLiteral("Validation failed for 'strokeWidth': 3")},
        {"strokeWidth", QStringLiteral("3"), QStringLiteral("Validation failed for 'strokeWidth': 3")},
        {"strokeWidth", qQNaN(), QStringLiteral("Validation failed for 'strokeWidth': nan")},
        {"effectMode", QStringLiteral("Blur (Smooth)"), std::nullopt},
        {"effectMode", QStringLiteral("Blackout"), std::nullopt},
        // A label, or an id in another case, is no id.
        {"effectMode", QStringLiteral("Smooth"), QStringLiteral("Validation failed for 'effectMode': Smooth")},
        {"effectMode", QStringLiteral("blur (smooth)"),
            QStringLiteral("Validation failed for 'effectMode': blur (smooth)")},
        {"strokeColor", QVariant::fromValue(Color::rgb(0, 0, 1, 0.25)), std::nullopt},
        {"strokeColor", QStringLiteral("red"), QStringLiteral("Validation failed for 'strokeColor': red")},
        {"strokeColor", 1.0, QStringLiteral("Validation failed for 'strokeColor': 1.0")},
        {"fillColor", QVariant::fromValue(Color::white()), QStringLiteral("Unknown property: fillColor")},
    };
    for (const auto &c : cases) {
        // A fresh bag per case, so an accepted write cannot change a later case's value.
        PropertyBag bag({width(), strokeColor(), mode()});
        const QString key = QString::fromLatin1(c.key);
        EXPECT_EQ(refusal(bag, key, c.value), c.refusal) << c.key << " " << c.value.toString().toStdString();
        if (!c.refusal) {
            // An accepted value reads back exactly as written, including the colour's alpha of
            // 0.25.
            EXPECT_EQ(bag.value(key), c.value);
        }
    }
    // A bag without descriptors knows no key at all.
    PropertyBag empty({});
    EXPECT_EQ(refusal(empty, QStringLiteral("strokeWidth"), 3.0), QStringLiteral("Unknown property: strokeWidth"));
}

TEST(PropertyBagTest, ARefusedWriteChangesNothingAndEveryAcceptedOneIsReported)
{
    PropertyBag bag({width(), strokeColor()});
    QList<PropertyChange> changes;
    bag.setChangeHandlers({[&](const PropertyChange &change) { changes.append(change); }});
    QSignalSpy valuesChanged(&bag, &PropertyBag::valuesChanged);

    // Refused both for being outside 1 to 20 and for a key no descriptor names; neither refusal
    // reaches a handler or the signal.
    EXPECT_TRUE(refusal(bag, QStringLiteral("strokeWidth"), 99.0));
    EXPECT_TRUE(refusal(bag, QStringLiteral("opacity"), 0.5));
    EXPECT_EQ(bag.value(QStringLiteral("strokeWidth")), QVariant(3.0));
    EXPECT_TRUE(changes.isEmpty());
    EXPECT_EQ(valuesChanged.count(), 0);

    bag.setValue(QStringLiteral("strokeWidth"), 8.0);
    // Writing the value the key has is written and reported again.
    bag.setValue(QStringLiteral("strokeWidth"), 8.0);
    const QList<PropertyChange> expected {
        {QStringLiteral("strokeWidth"), QVariant(3.0), QVariant(8.0)},
        {QStringLiteral("strokeWidth"), QVariant(8.0), QVariant(8.0)},
    };
    EXPECT_EQ(changes, expected);
    // Observers hear only the real change.
    EXPECT_EQ(valuesChanged.count(), 1);
}

// A read of the wrong type gives the fallback or nullopt rather than converting. number accepts
// only doubles, so the qint64 4 gives nullopt.
TEST(PropertyBagTest, TypedReadsFallBackWhenTheValueIsMissingOrOfAnotherType)
{
    PropertyBag bag({width(), strokeColor()});
    // insertValue skips validation, so it can store a key that no descriptor names.
    bag.insertValue(QStringLiteral("counterNumber"), qint64(4));
    EXPECT_EQ(bag.color(QStringLiteral("strokeColor"), Color::black()), Color::systemRed());
    EXPECT_EQ(bag.color(QStringLiteral("strokeWidth"), Color::systemYellow()), Color::systemYellow());
    EXPECT_EQ(bag.color(QStringLiteral("missing"), Color::systemYellow()), Color::systemYellow());
    EXPECT_EQ(bag.number(QStringLiteral("strokeWidth")), 3.0);
    EXPECT_EQ(bag.number(QStringLiteral("counterNumber")), std::nullopt);
    EXPECT_EQ(bag.number(QStringLiteral("strokeColor")), std::nullopt);
    EXPECT_EQ(bag.text(QStringLiteral("strokeWidth")), std::nullopt);
    // A direct write bypasses the descriptors but is still a value.
    EXPECT_EQ(bag.value(QStringLiteral("counterNumber")), QVariant(qint64(4)));
}

TEST(PropertyBagTest, DescriptorsDescribeTheirControl)
{
    const PropertyDescriptor slider = width();
    // The slider's control carries its minimum, maximum and step.
    EXPECT_EQ(slider.controlKind(), (PropertyControlKind {PropertyControlKind::Slider {1, 20, 1}}));
    const PropertyDescriptor dropdown = mode();
    const PropertyControlKind kind = dropdown.controlKind();
    const auto *options = kind.as<PropertyControlKind::Dropdown>();
    ASSERT_TRUE(options);
    QStringList ids;
    QStringList labels;
    for (const DropdownOption &option : options->options) {
        ids << option.id;
        labels << option.label;
        // Each option's value is its id as a string.
        EXPECT_EQ(option.value, QVariant(option.id));
    }
    EXPECT_EQ(ids, (QStringList {"Blur (Smooth)", "Blur (Secure)", "Pixelate", "Blackout"}));
    EXPECT_EQ(labels, (QStringList {"Smooth", "Secure", "Pixelate", "Blackout"}));
    EXPECT_TRUE(PropertyDescriptor(strokeColor()).controlKind().is<PropertyControlKind::Color>());
}
