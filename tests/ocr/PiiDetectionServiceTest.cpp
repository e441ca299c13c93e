#include "ocr/PiiDetectionService.h"

#include "ocr/OCRTestSupport.h"
#include "platform/QtPrinters.h"
#include "support/LogRecorder.h"

#include <gtest/gtest.h>

#include <optional>

using namespace framelark;
using framelark::test::LogRecorder;

namespace {

// Phone numbers as written in the United States, and international ones.
const PiiDetectionService &detection()
{
    static const PiiDetectionService service(QStringList {"US"});
    return service;
}

TextObservation line(const QString &text, Rect box = {0.1, 0.2, 0.5, 0.1})
{
    return {QUuid::createUuid(), text, 0.95f, box};
}

} // namespace

TEST(PiiDetection, classifiesEachLineByTheFirstTestThatHits)
{
    struct Case {
        const char *text;
        std::optional<PiiType> kind;
    };
    const QList<Case> cases = {
        // E-mail addresses come first, whatever else the line holds.
        {"Contact jane.doe@example.com today", PiiType::email},
        {"jane@example.com or +1 201-555-0123", PiiType::email},
        {"jane@example.com AKIAABCDEFGHIJKLMNOP", PiiType::email},
        // Then the key shapes, each by its prefix.
        {"aws_access_key_id = AKIAIOSFODNN7EXAMPLE", PiiType::apiKey},
        {"token: ghp_aBcDeFgHiJkLmNoPqRsTuVwXyZ012345", PiiType::apiKey},
        {"sk_live_4eC39HqLyjWDarjtT1zdp7dc0123", PiiType::apiKey},
        {"SLACK=xoxb-1234567890-abcdef", PiiType::apiKey},
        {"key=AIzaSyDdI0hCZtE6vySjMm-WEfRq3CPzqKqqsHI", PiiType::apiKey},
        {"sk-or-v1-0123456789abcdefghijABCDEF", PiiType::apiKey},
        {"OPENAI_API_KEY=sk-proj-0123456789abcdefghij", PiiType::apiKey},
        {"secret_0123456789abcdefghijABCDEF", PiiType::apiKey},
        {"//registry.npmjs.org/:_authToken=npm_0123456789abcdefghijABCDEFGHIJ0123", PiiType::apiKey},
        {"SG.0123456789abcdefg.0123456789abcdefghijABCDEFGHIJ0123456789", PiiType::apiKey},
        {"Authorization: Bearer eyJhbGciOiJIUzI1NiJ9.eyJzdWIi", PiiType::apiKey},
        // A prefix needs no word boundary before it.
        {"tokenAKIAABCDEFGHIJKLMNOP", PiiType::apiKey},
        // A mail service key whose middle part is one character short still
        // has the key's shape: small print loses a character now and then.
        {"SG.0123456789abcd.0123456789abcdefghijABCDEFGHIJ0123456789", PiiType::apiKey},
        {"sk-short", std::nullopt},
        // Then file paths.
        {"Saved to ~/Documents/report.pdf", PiiType::filePath},
        {"/Users/jane/Library/Keychains", PiiType::filePath},
        {"/home/jane/notes", PiiType::filePath},
        {"C:\\Users\\Jane\\Desktop", PiiType::filePath},
        {"Open D: /data", PiiType::filePath},
        {"src/app/main.cpp", PiiType::filePath},
        {"~/a", std::nullopt},
        // Then links, addresses and phone numbers, whichever comes first.
        {"Docs at https://example.com/guide", PiiType::url},
        {"Visit www.example.org for more", PiiType::url},
        {"see status.example.com/today", PiiType::url},
        {"https://example.com then +1 201-555-0123", PiiType::url},
        {"+1 201-555-0123 or https://example.com", PiiType::phone},
        {"Call (201) 555-0123 after six", PiiType::phone},
        {"Office: +44 20 7946 0958", PiiType::phone},
        {"221B Baker Street", PiiType::address},
        {"1600 Amphitheatre Parkway, Mountain View, CA 94043", PiiType::address},
        {"Send it to P.O. Box 1234", PiiType::address},
        {"London SW1A 1AA", PiiType::address},
        {"Hauptstraße 5, 10115 Berlin", PiiType::address},
        // And nothing in ordinary text, code and numbers.
        {"The quick brown fox jumps over the lazy dog.", std::nullopt},
        {"Run main.py, then setup.sh and read README.md", std::nullopt},
        {"Order 555-0123 shipped on 2024-03-15", std::nullopt},
        {"Server 192.168.1.10 answered in 42 ms", std::nullopt},
        {"Version 3.14 adds 2 new tools", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto &c : cases)
        EXPECT_EQ(detection().classify(QString::fromUtf8(c.text)), c.kind) << c.text;
}

// Addresses as Europe writes them, whole or one line of an address block, as
// the reader gives them back (a comma in small print read as a full stop);
// and plain lines with a year, a date, an order number or a street's kind as
// an English word, which stay plain.
TEST(PiiDetection, postalAddressesInTheFormsEuropeWritesThem)
{
    const char *const addresses[] = {
        "14 Rue de Rivoli, 75004 Paris",
        "14 Rue de Rivoli. 75004 Paris",
        "14 Rue de Rivoli",
        "75004 PARIS",
        "75008 Paris Cedex 08",
        "7, quai d'Orsay",
        "1 Place de la Concorde",
        "Rue de la Loi 16, 1000 Bruxelles",
        "Meir 1, 2000 Antwerpen",
        "Friedrichstraße 123, 10117 Berlin",
        "Königsallee 12a",
        "Hohenzollernring 5",
        "10117 Berlin, Germany",
        "Mariahilfer Straße 1, 1060 Wien",
        "CH-8001 Zürich",
        "Bill to: Keizersgracht 123, 1015 CJ Amsterdam",
        "1016 GV Amsterdam",
        "Calle de Alcalá, 45",
        "C/ Mayor 12, 3º B",
        "Office: Via Roma 15. 00184 Roma",
        "I'm at Piazza del Duomo 1 today",
        "Corso Vittorio Emanuele II 12",
        "Rua Augusta 100, 1100-053 Lisboa",
        "ul. Marszałkowska 10, 00-590 Warszawa",
        "Drottninggatan 5, 111 51 Stockholm",
        "Vesterbrogade 3, 1620 København V",
        "Branch: 10 Downing Street, London SW1A 2AA",
        // As small print came back.
        "Mariahilfer StralSe 1",
        "Mariahilfer Strafie 1",
        "1060 Wien",
        "1015 Cj Amsterdam",
    };
    for (const char *text : addresses)
        EXPECT_EQ(detection().classify(QString::fromUtf8(text)), PiiType::address) << text;

    const char *const plain[] = {
        "Spring 2024 collection",
        "String 3 of 5",
        "2024 Annual Report",
        "2023 Recap",
        "2823 Annual Report",
        "Orchestrate 3 services",
        "Released March 15, 2024 Update",
        "Date: 15 March 2024 Due: 14 April 2024",
        "Order number 2024-03-15-0042. VAT 20 %",
        "Invoice INV-2024-0042",
        "Total 37.50 EUR, 20000 USD",
        "Version 3.14159 Beta",
        "Sent via Slack 3 times",
        "Place Order 2 items",
        "Take Route 66 to the coast",
        "Plaza Hotel 5 stars",
        "Watch in 1080 HD Video",
        "Meeting room 4, floor 2",
    };
    for (const char *text : plain)
        EXPECT_EQ(detection().classify(QString::fromUtf8(text)), std::nullopt) << text;
}

TEST(PiiDetection, oneRegionPerLineOverTheWholeLineInImagePixels)
{
    const QList<TextObservation> lines = {
        line("Reach me at jane@example.com or +1 201-555-0123", {0.1, 0.2, 0.5, 0.1}),
        line("Nothing to see here", {0.1, 0.4, 0.5, 0.1}),
        line("+1 201-555-0123", {0, 0.9, 0.25, 0.1}),
    };
    const QList<RedactionRegion> regions = detection().detectPII(lines, {1000, 500});
    ASSERT_EQ(regions.size(), 2);
    EXPECT_EQ(regions[0].piiType, PiiType::email);
    EXPECT_EQ(regions[0].matchedText, lines[0].text);
    // x 100, width 500; 0.2..0.3 from the bottom of 500 is 350..400 from the top.
    EXPECT_TRUE(test::nearlyEqual(regions[0].rect, Rect({100, 350, 500, 50})));
    EXPECT_EQ(regions[1].piiType, PiiType::phone);
    EXPECT_TRUE(test::nearlyEqual(regions[1].rect, Rect({0, 0, 250, 50})));
    EXPECT_NE(regions[0].id, regions[1].id);
    EXPECT_FALSE(regions[0].id.isNull());
}

// The reader returns a line in pieces where a gap is wide ("14 Rue de
// Rivoli", "," and "75004 Paris" in a monospace font): a line with personal
// data is one region over all its pieces and what lies between them, and
// the pieces of other lines and of a column further along stay out of it.
TEST(PiiDetection, aLineReadInPiecesIsOneRegionOverAllOfThem)
{
    struct Piece {
        const char *text;
        QRect box; // in the picture's pixels
    };
    struct Case {
        const char *label;
        QList<Piece> pieces;
        // The regions' boxes and texts, in the order of the lines.
        QList<std::pair<QRect, const char *>> regions;
    };
    const QList<Case> cases = {
        {"two addresses and the comma between them",
            {{"14 Rue de Rivoli", QRect(41, 201, 190, 15)}, {",", QRect(234, 213, 5, 7)},
                {"75004 Paris", QRect(257, 201, 130, 15)}},
            {{QRect(41, 201, 346, 19), "14 Rue de Rivoli , 75004 Paris"}}},
        {"a plain piece before the address on its line",
            {{"Reply to", QRect(100, 50, 60, 15)}, {"jane.doe@example.com", QRect(180, 50, 150, 15)}},
            {{QRect(100, 50, 230, 15), "Reply to jane.doe@example.com"}}},
        {"a number neither of whose pieces is one",
            {{"Call +1 201", QRect(100, 50, 90, 15)}, {"555-0123", QRect(215, 50, 70, 15)}},
            {{QRect(100, 50, 185, 15), "Call +1 201 555-0123"}}},
        {"the next column, the line below and a heading stay out",
            {{"jane.doe@example.com", QRect(100, 50, 150, 15)}, {"Notes", QRect(300, 50, 40, 15)},
                {"Nothing to hide", QRect(100, 75, 120, 15)}, {"CONTACTS", QRect(260, 20, 200, 50)}},
            {{QRect(100, 50, 150, 15), "jane.doe@example.com"}}},
        {"two lines, each whole",
            {{"+1 201-555-0123", QRect(100, 200, 120, 15)}, {"jane.doe@example.com", QRect(100, 100, 150, 15)},
                {"(mobile)", QRect(240, 200, 60, 15)}},
            {{QRect(100, 200, 200, 15), "+1 201-555-0123 (mobile)"},
                {QRect(100, 100, 150, 15), "jane.doe@example.com"}}},
        {"a reading of two lines at once above an address, and a bar's text beside it",
            {{"Warning: you are using the root account.", QRect(239, 56, 422, 15)}, {"Seba", QRect(2, 74, 252, 33)},
                {"Contact: jane.doe@example.com", QRect(5, 105, 233, 22)},
                {"[10:03] Tom: Meeting moved", QRect(5, 129, 356, 16)}},
            {{QRect(5, 105, 233, 22), "Contact: jane.doe@example.com"}}},
    };
    const QSize picture(1000, 500);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        QList<TextObservation> observations;
        for (const Piece &piece : c.pieces) {
            observations.append(
                line(QString::fromUtf8(piece.text), TextObservation::normalisedBox(piece.box, picture)));
        }
        // Each region as "x,y wxh text", its box in whole pixels.
        const auto described = [](const QRectF &box, const QString &text) {
            const QRect r(qRound(box.x()), qRound(box.y()), qRound(box.width()), qRound(box.height()));
            return QStringLiteral("%1,%2 %3x%4 %5").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height()).arg(text);
        };
        QStringList expected;
        for (const auto &[box, text] : c.regions)
            expected.append(described(box, QString::fromUtf8(text)));
        QStringList found;
        for (const RedactionRegion &region : detection().detectPII(observations, {1000, 500}))
            found.append(described(region.rect.toQRectF(), region.matchedText));
        EXPECT_EQ(found, expected);
    }
}

// Counts, kinds and boxes only: what the lines say never reaches the log.
TEST(PiiDetection, logsNoPersonalData)
{
    const QList<TextObservation> lines = {
        line("jane@example.com", {0.1, 0.2, 0.5, 0.1}),
        line("Nothing to see here"),
    };
    LogRecorder log;
    detection().detectPII(lines, {1000, 500});
    EXPECT_EQ(log.messages(),
        QStringList({"PII detect: 2 observations, imageSize=1000x500",
            "  PII[email] bbox=(0.100,0.200,0.500,0.100) \u2192 rect=(100,350,500,50)", "PII detect: found 1 regions"}));
    for (const QString &message : log.messages())
        EXPECT_FALSE(message.contains("jane") || message.contains("Nothing")) << message.toStdString();
}

TEST(PiiDetection, noLinesNoRegions)
{
    LogRecorder log;
    EXPECT_TRUE(detection().detectPII({}, {800, 600}).isEmpty());
    EXPECT_EQ(log.messages(),
        QStringList({"PII detect: 0 observations, imageSize=800x600", "PII detect: found 0 regions"}));
}

// What small print comes back as: a blank after a dot or around an "@", an
// underscore read as a blank, "I" read as "l" or "T", a slash read as "l",
// an "@" read as "®", a digit read as a sign. Each line still counts as
// what it holds, and look-alike plain lines stay plain.
TEST(PiiDetection, lightlyDamagedReadingsStillCount)
{
    struct Case {
        const char *text;
        std::optional<PiiType> kind;
    };
    const QList<Case> cases = {
        {"httpsiiiww.example.orgihelp", PiiType::url},
        {"https:iivww.example.orgihelp", PiiType::url},
        {"https: //www.example.org/help", PiiType::url},
        {"www. bbc. co.uk/news", PiiType::url},
        {"See status.example.lo for updates", PiiType::url},
        {"aLice.snith@exanpte. com", PiiType::email},
        // Covered as the link it holds, the host.
        {"From: jordan.lee @ mailbox.org", PiiType::url},
        {"Signed in as jordan.lee @ mailbox", PiiType::email},
        {"Reply to priya.k+invoices@companyin", PiiType::email},
        {"Reply to priya.k+invoices®company.in", PiiType::email},
        {"token: ghp aBcDeFgHiJkLmNoPqRsTuVwXyZ012345", PiiType::apiKey},
        {"AlzaSyDdl0hCZtE6vySjMm-WEfRq3CPzqKqqsHl", PiiType::apiKey},
        {"AKTAIOSFODNN7EXAMPLE", PiiType::apiKey},
        {"sk live 51HqlyiWDarjtT1zdp7dc0123", PiiType::apiKey},
        {"OPENAI_API_KEY=sk-pro] -Ab12Cd34Ef56Gh781j 90KL", PiiType::apiKey},
        {"SLACK_TOKEN=xaxb-1234567890-abcdefghij", PiiType::apiKey},
        {"Saved to /tmplscreenshots/shot_O1.png", PiiType::filePath},
        {"Ihomelalice/shid_ed25519", PiiType::filePath},
        {"C:Users\\Bob\\Desktop\\passwords.xisx", PiiType::filePath},
        {"Opened +/Downloads/statement-march.csv", PiiType::filePath},
        {"Office: 828 7946 6958", PiiType::phone},
        {"+] 212 555 0147", PiiType::phone},
        {"Portable : 06 12 34 5ó 78", PiiType::phone},
        {"HauptstraBe 5, 10115 Berlin", PiiType::address},
        {"P.0. Box 1234, Springfield", PiiType::address},
        // Small print in Liberation Sans, as the reader took it.
        {"hátps:/wawww.examiple.orq/helpn", PiiType::url},
        {"WIKI = \"https:/docs.internal-wiki.orq/onboarding\"", PiiType::url},
        {"docs.internal-wiki.orq/onboarding", PiiType::url},
        // Under a spelling checker's wave in an office program's cell.
        {"www,.example.org/contact", PiiType::url},
        {"www.exampleorg/contact", PiiType::url},
        {"ww, example,.org", PiiType::url},
        {"hfftps:/megt.examnle.orc//5510-7732", PiiType::url},
        {"hfftps:/meet", PiiType::url},
        {"megt.examnle.orc//5510-7732", PiiType::url},
        {"htps:⁄meet,exarnple,org/j/5510-7732", PiiType::url},
        {"httes://docs example.neonk", PiiType::url},
        // In dark cells, where the reader makes more of the wave.
        {"bttps!'meet.exampls,org/j/Bf|Quarterly review", PiiType::url},
        {"bttps:hooks,example,ct|Follow up Monday", PiiType::url},
        {"& w2W.€XaInple,0rq/team", PiiType::url},
        {"lini@ :", PiiType::email},
        // A contacts sheet's cells under the wave, as the reader took them:
        // a bare host's dot read as a comma or with a blank after it, its
        // ".org" read as ".orq", the dot before it lost, "www" read as
        // "wyw".
        {"orchid,com/clinics", PiiType::url},
        {"orchid. com/clinics", PiiType::url},
        {"|volgametals.orq", PiiType::url},
        {"wyw,sahara-tiles.org", PiiType::url},
        {"+ wyyw,bluefin.i9", PiiType::url},
        {"|www,sahara-tiles org", PiiType::url},
        {"www.bluefin,o", PiiType::url},
        {"wwwbluefIn,lo", PiiType::url},
        {"ipetrov @volgametals org", PiiType::email},
        {"orders @pinepaper Net", PiiType::email},
        {"felix.biaun(3oakiron.je", PiiType::email},
        {"Raul.dubojs Moire-wines.ora", PiiType::url},
        // Slashes, colons, dots and "@" in other forms.
        {"Join at https：／／meet．example．org", PiiType::url},
        {"see docs.example.org∕onboarding", PiiType::url},
        {"mail alice＠example．org", PiiType::email},
        {"/warilog/auth.loq", PiiType::filePath},
        {"Ivazllng/auth.lnq", PiiType::filePath},
        {"Mome/alice/.ssh/id_ed25519", PiiType::filePath},
        {"Ihameialice!.sshiid_ed25518", PiiType::filePath},
        {"+686 138 0015 8000", PiiType::phone},
        {"O01 23 45 67 89", PiiType::phone},
        {"Use npm_Xy7Kq2Lm9Pz4Rt8Vw3Nb6Hc1)d5Fg0Sa2Qe here", PiiType::apiKey},
        {"MAPS_KEY=npm_Xy7Kq2Lm9Pz4Rt8Vw3Nb6Hc1)d5Fg0Sa2Qe", PiiType::apiKey},
        {"key: npDm_aB3dE5gH7jK9MN1pQ3sT5vW7yZ9bC1leF3h", PiiType::apiKey},
        // A key's prefix split off.
        {"AIza SyDdI0hCZtE6vySjMm-WEfRq3CPzqKqqsHI", PiiType::apiKey},
        {"Al za SyDdl0hCZtE6vySjMm-WEfRq3CPzqKqqsHl", PiiType::apiKey},
        {"npm_ 0123456789abcdefghijABCDEFGHIJ0123", PiiType::apiKey},
        {"np m _0123456789abcdefghij ABCDEFGHIJO123", PiiType::apiKey},
        // Plain lines that look a little like them.
        {"3 new messages from @alice", std::nullopt},
        {"14:32 - 2024-03-15", std::nullopt},
        {"15.03.2024 14:00 Uhr", std::nullopt},
        {"HTTP/1.1 200 OK", std::nullopt},
        {"the www, mail and ftp servers", std::nullopt},
        {"Wow, com/net splits, then org charts", std::nullopt},
        {"Ask about the new depot @ noon org", std::nullopt},
        {"Prices go up in April, or so", std::nullopt},
        {"Hora, ora et labora (3 times)", std::nullopt},
        {"about ~1 hour left", std::nullopt},
        {"Issue #42. Fixed in 3.1", std::nullopt},
        {"Copyright © 2024 Acme Corporation", std::nullopt},
        {"secret sauce Recipe 2024 Edition", std::nullopt},
        {"Ask me anything about the 2024 Plans", std::nullopt},
        {"Extract archive.tar.gz, then run setup.sh", std::nullopt},
        {"ISBN 978-0-306-40615-7", std::nullopt},
        {"Call stack: 12 frames", std::nullopt},
        {"Lines 120-180 of 2048, 10 20 30 40", std::nullopt},
        {"Press Ctrl+Shift+P, then +1 to 2048", std::nullopt},
        {"Run npm install (then npm test) in the project folder", std::nullopt},
        {"Set npm_config_cache (default is on) before the build", std::nullopt},
        {"Tasks (Mon) Desk-setup {Tue} Standup (Wed) Review", std::nullopt},
        {"Price: €5.00/month, 1⁄2 off", std::nullopt},
        {"Bite: 3.5 cm, see page 4", std::nullopt},
        {"Back at 5 @ home", std::nullopt},
        // An office program's toolbar, its icons and their menus' arrows
        // read as letters, dashes and an "@".
        {"S-@-E-0ee xX Eà a4 A’ BB B24 áL 9 Ba th 8 O-® U13 BA-S @", std::nullopt},
        {"Bs A’ BB ANY bh O-@0U0 BA-S @", std::nullopt},
        {"Ratio 3∕4, fine: yes", std::nullopt},
        {"if (done) return;// finished", std::nullopt},
    };
    for (const auto &c : cases)
        EXPECT_EQ(detection().classify(QString::fromUtf8(c.text)), c.kind) << c.text;
}

// Under any locale (the tests run under C): national numbers of the common
// countries, and of the countries of the languages lines are read in.
TEST(PiiDetection, phoneNumbersOfManyCountriesWhateverTheLocale)
{
    const PiiDetectionService service(PiiDetectionService::phoneRegions());
    const char *const numbers[] = {
        "(201) 555-0123", // United States
        "020 7946 0958", // United Kingdom
        "030 12345678", // Germany
        "01 23 45 67 89", // France
        "022 2345 6789", // India
        "03-1234-5678", // Japan
        "(02) 9876 5432", // Australia
        "0912 345 678", // Vietnam
        "+34 912 345 678", // anywhere, written internationally
    };
    for (const char *number : numbers)
        EXPECT_EQ(service.classify(QString::fromUtf8(number)), PiiType::phone) << number;
    EXPECT_EQ(PhoneNumberFinder::regionOfLanguage("vi-VN"), "VN");
    EXPECT_EQ(PhoneNumberFinder::regionOfLanguage("en"), "");
    EXPECT_TRUE(PhoneNumberFinder::regionsFor({"pt-BR"}).contains("BR"));
}

TEST(PhoneNumberFinder, nationalNumbersNeedTheirCountry)
{
    const auto found = [](const QStringList &regions, const char *text) {
        return !PhoneNumberFinder(regions).find(QString::fromUtf8(text)).empty();
    };
    EXPECT_TRUE(found({"DE"}, "030 123456"));
    EXPECT_FALSE(found({"US"}, "030 123456"));
    EXPECT_TRUE(found({"US", "DE"}, "030 123456"));
    EXPECT_FALSE(found({}, "(201) 555-0123"));
    EXPECT_TRUE(found({}, "+1 201-555-0123"));
    // Digits that a date or a time holds are no number of any country.
    EXPECT_FALSE(found(PhoneNumberFinder::regionsFor({}), "14:32 - 2024-03-15"));
    const std::vector<PhoneNumberFinder::Match> matches
        = PhoneNumberFinder({"US"}).find(QString::fromUtf8("Tél (201) 555-0123 ou +33 1 42 68 53 00"));
    ASSERT_EQ(matches.size(), 2u);
    EXPECT_EQ(matches[0], (PhoneNumberFinder::Match {4, 14}));
    EXPECT_EQ(matches[1], (PhoneNumberFinder::Match {22, 17}));
}
