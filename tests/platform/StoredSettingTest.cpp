#include "platform/StoredSetting.h"

#include "LogCapture.h"
#include "core/CaseList.h"

#include <QLoggingCategory>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <limits>

namespace framelark {

namespace {

Q_LOGGING_CATEGORY(lcStoredTest, "framelark.storedtest")

enum class Speed { slow, quick };
QString rawValue(Speed speed)
{
    return speed == Speed::slow ? QStringLiteral("slow") : QStringLiteral("quick");
}
} // namespace

template<> struct CaseList<Speed> {
    static constexpr std::array cases {Speed::slow, Speed::quick};
};

namespace {

class StoredSettingTest : public ::testing::Test
{
protected:
    // A settings file of its own, in the configuration file's own format.
    QSettings &store()
    {
        if (!m_store)
            m_store = std::make_unique<QSettings>(m_folder.filePath("stored.conf"), QSettings::IniFormat);
        return *m_store;
    }
    // What the file holds once written out and read again, as a fresh
    // process reads it: every value as text.
    QSettings &reopened()
    {
        store().sync();
        m_store.reset();
        return store();
    }
    int warnings(const test::LogCapture &log) const
    {
        return int(log.linesIn(QStringLiteral("framelark.storedtest")).size());
    }

    QTemporaryDir m_folder;
    std::unique_ptr<QSettings> m_store;
};

// What a hand edit or an older version leaves in the file reads the same for
// every setting of a kind; what cannot be read is reported and reads as the
// initial value.
TEST_F(StoredSettingTest, StoredTextReadsByTheSettingsKind)
{
    const StoredSetting flag {"flag", false};
    const StoredSetting days {"days", qint64(30)};
    const StoredSetting ratio {"ratio", 0.5, Within {0, 1}};
    const StoredSetting name {"name", QStringLiteral("initial")};
    const StoredSetting speed {"speed", Speed::slow};

    struct Case {
        const char *key;
        QString stored;
        QVariant reads;
        bool reported;
    };
    const Case cases[] = {
        {"flag", "yes", true, false},
        {"flag", "FALSE", false, false},
        {"flag", "2", true, false},
        {"flag", "maybe", false, true},
        {"days", "12", qint64(12), false},
        {"days", "12.9", qint64(12), false},
        {"days", "many", qint64(30), true},
        {"ratio", "0.25", 0.25, false},
        {"ratio", "7", 1.0, false},
        {"ratio", "-inf", 0.0, false},
        {"ratio", "nan", 0.5, true},
        {"name", "", "initial", false},
        {"name", "chosen", "chosen", false},
        {"speed", "quick", "quick", false},
        {"speed", "Quick", "slow", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.key) + " = " + c.stored.toStdString());
        store().clear();
        store().setValue(QLatin1String(c.key), c.stored);
        const QSettings &file = reopened();
        test::LogCapture log;
        QVariant read;
        if (c.key == std::string_view("flag"))
            read = flag.valueIn(file, lcStoredTest());
        else if (c.key == std::string_view("days"))
            read = days.valueIn(file, lcStoredTest());
        else if (c.key == std::string_view("ratio"))
            read = ratio.valueIn(file, lcStoredTest());
        else if (c.key == std::string_view("name"))
            read = name.valueIn(file, lcStoredTest());
        else
            read = rawValue(speed.valueIn(file, lcStoredTest()));
        EXPECT_EQ(read, c.reads);
        EXPECT_EQ(warnings(log) > 0, c.reported);
    }
}

// What is written reads back as the value written, taken by the rule, in a
// fresh read of the file.
TEST_F(StoredSettingTest, WrittenValuesReadBackTakenByTheirRule)
{
    const StoredSetting ratio {"ratio", 0.5, Within {0, 1}};
    const StoredSetting tags {"tags", QStringList {QStringLiteral("en-US")}};
    const StoredSetting folder {"folder", QUrl::fromLocalFile(QStringLiteral("/initial"))};
    const StoredSetting speed {"speed", Speed::slow};

    ratio.writeTo(store(), std::numeric_limits<double>::infinity());
    tags.writeTo(store(), {QStringLiteral("de-DE"), QStringLiteral("fr-FR")});
    folder.writeTo(store(), QUrl::fromLocalFile(QStringLiteral("/home/someone/Pictures")));
    speed.writeTo(store(), Speed::quick);

    const QSettings &file = reopened();
    EXPECT_EQ(ratio.valueIn(file, lcStoredTest()), 1.0);
    EXPECT_EQ(tags.valueIn(file, lcStoredTest()), (QStringList {"de-DE", "fr-FR"}));
    EXPECT_EQ(folder.valueIn(file, lcStoredTest()), QUrl::fromLocalFile("/home/someone/Pictures"));
    EXPECT_EQ(file.value("folder").toString(), "/home/someone/Pictures");
    EXPECT_EQ(speed.valueIn(file, lcStoredTest()), Speed::quick);
    EXPECT_EQ(file.value("speed").toString(), "quick");
}

// A folder must be absolute (a relative one would follow the working
// directory), a list must be a non-empty JSON array of texts, and a chosen
// file that is taken away leaves no key behind.
TEST_F(StoredSettingTest, UnusableFoldersListsAndRemovedFilesReadAsNone)
{
    const StoredSetting folder {"folder", QUrl::fromLocalFile(QStringLiteral("/initial"))};
    const StoredSetting tags {"tags", QStringList {QStringLiteral("en-US")}};
    const StoredSetting picture {"picture", std::optional<QUrl>()};

    store().setValue("folder", "Pictures");
    store().setValue("tags", "[\"de-DE\", 3]");
    picture.writeTo(store(), QUrl::fromLocalFile(QStringLiteral("/tmp/picture.png")));
    EXPECT_TRUE(store().contains("picture"));
    picture.writeTo(store(), std::nullopt);

    const QSettings &file = reopened();
    test::LogCapture log;
    EXPECT_EQ(folder.storedIn(file, lcStoredTest()), std::nullopt);
    EXPECT_EQ(folder.valueIn(file, lcStoredTest()), QUrl::fromLocalFile("/initial"));
    EXPECT_EQ(tags.valueIn(file, lcStoredTest()), QStringList {"en-US"});
    EXPECT_FALSE(file.contains("picture"));
    EXPECT_EQ(picture.valueIn(file, lcStoredTest()), std::nullopt);
    EXPECT_GT(warnings(log), 0);
}

} // namespace

} // namespace framelark
