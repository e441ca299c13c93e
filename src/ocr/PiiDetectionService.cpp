#include "ocr/PiiDetectionService.h"

#include "ocr/OCRLogging.h"

#include <algorithm>
#include <numeric>

namespace framelark {

namespace {

const char *const emailPattern = R"([A-Za-z0-9._%+-]+@[A-Za-z0-9.-]+\.[A-Za-z]{2,})";

// Credentials of widely used services, by the prefix each service gives its
// tokens: cloud access key ids, source-hosting tokens, payment keys, chat
// bot tokens, map and cloud API keys, AI service keys (two forms), workspace
// integration secrets, package registry tokens, mail service keys, and any
// HTTP bearer token.
struct KeyForm {
    // Literal prefixes, any of which starts a token.
    QStringList prefixes;
    // What follows the prefix, as an expression.
    const char *body;
    // How many characters the body has at least.
    int minimum;
};

const QList<KeyForm> &keyForms()
{
    static const QList<KeyForm> forms {
        {{"AKIA"}, "[A-Z0-9]{12,}", 12},
        {{"ghp_", "gho_", "ghu_", "ghs_", "ghr_"}, "[A-Za-z0-9]{20,}", 20},
        {{"sk_test_", "sk_live_", "pk_test_", "pk_live_"}, "[A-Za-z0-9]{20,}", 20},
        {{"xoxb-", "xoxa-", "xoxp-", "xoxs-"}, "[A-Za-z0-9_-]{10,}", 10},
        {{"AIza"}, "[A-Za-z0-9_-]{30,}", 30},
        {{"sk-or-v1-"}, "[A-Za-z0-9_-]{20,}", 20},
        {{"sk-"}, "[A-Za-z0-9_-]{20,}", 20},
        {{"secret_"}, "[A-Za-z0-9]{20,}", 20},
        {{"npm_"}, "[A-Za-z0-9]{30,}", 30},
        {{"SG."}, R"([A-Za-z0-9_-]{15,}\.[A-Za-z0-9_-]{30,})", 46},
        {{"Bearer"}, R"(\s+[A-Za-z0-9_.-]{20,})", 20},
    };
    return forms;
}

QString exactKeyPattern()
{
    QStringList alternatives;
    for (const KeyForm &form : keyForms()) {
        QStringList prefixes;
        for (const QString &prefix : form.prefixes)
            prefixes.append(QRegularExpression::escape(prefix));
        alternatives.append(QStringLiteral("(?:%1)%2").arg(prefixes.join(u'|'), QString::fromLatin1(form.body)));
    }
    return QStringLiteral("(?:%1)").arg(alternatives.join(u'|'));
}

// A path under the home folder or a system root, a drive path, or two or
// more folders and a file name with an extension.
const char *const filePathPattern
    = R"((?:~|/(?:Users|home|var|tmp|opt|etc|Library|Applications|Volumes))/\S{2,})"
      R"(|[A-Z]:[ ]?[/\\]\S{2,})"
      R"(|(?:[A-Za-z][\w.-]*/){2,}[\w.-]+\.[a-zA-Z]{1,10})";

// Characters a line reader takes for one another in small print.
const char *const lookAlikeGroups[] = {"Il1|i!T", "O0oQ", "S5s$", "Z2z", "B8", "G6", "g9q", "aoec", "hb", "A4",
    "Kk", "Pp", "Uu", "Vv", "Ww", "Xx", "Yy"};

// An "@" between word runs: right after a word, or after a blank where a
// dotted host follows or a dotted name goes before (a mention, "@alice", has
// neither), or a host and, after a blank, a common top-level domain
// ("ipetrov @volgametals org"); or a sign the reader takes an "@" for,
// between a word and a dotted host (also "(3", where "@" is small); or
// right after a word, with nothing readable after it (the host lost to a
// spelling checker's wave: "lini@ :").
// A name that runs right into the "@" ends in a word's character, a dot or
// a plus, never a dash: a toolbar's icons and their menus' arrows read as
// "S-@-E" or "O-@0" are no address.
const char *const damagedEmailPattern = R"([\w.+]\(?@\s?[\w-])"
                                        R"(|[\w.+-]\s@\s?[\w-]+\s?[.,]\s?[A-Za-z]{2,})"
                                        R"(|[\w.+-]\s@[\w-]+\s(?i:com|org|net)\b)"
                                        R"(|\w\.[\w.+-]+\s@\s?\w)"
                                        R"(|[\w.+-][®©Œœ¢]+@?[\w-]+\.[A-Za-z]{2,})"
                                        R"(|[a-z.]\(3[a-z][\w-]*\.[a-z]{2,})"
                                        R"(|\w{2,}@(?:\s?[^\w\s]|\s*$))";

// A scheme with a damaged separator, "://" after any word, "www." and a host
// (its dot read as a comma or as two signs where a spelling checker's wave
// runs under it, or the dot after the host lost before a path), a word
// that starts with http and holds a dot (but not "HTTP/1.1"), a host under
// ".io" read as ".lo", a scheme whose letters went wrong before its colon
// ("hátps:/", "hfftps:/" where "tt" ran together), a dotted host with a
// path after it, whatever became of its last part (".org" read as ".orq")
// and of the path's first slash (a "/j/" read as "//"); any word of a
// scheme's shape before "://" ("httes://"); "http" with its "h" read as "b"
// or its "p" as "e", its colon as "!" and its slashes as quotes or lost
// ("bttps!'meet", "bttps:hooks,example"); a host with a path whose dots
// the reader took partly for commas ("w2W.eXaInple,0rq/team"); a "www"
// read as "wyw" or "wyyw", or whose host ends in a blank and a common
// top-level domain ("www,example org"), or in what the reader lost
// ("www.bluefin,o"), or whose dot after "www" it lost ("wwwbluefIn,lo"); a
// host whose dot before a common top-level domain and a path became a comma
// or a dot and a blank ("orchid,com/clinics"); and a host under ".org" read
// as ".orq" or ".ora".
const char *const damagedLinkPattern = R"(\b(?:https?|ftp|file)\s?[:;.,]\S)"
                                       R"(|\bhttps?\S{0,3}//)"
                                       R"(|[\w:]//[\w-]+\.[\w-])"
                                       R"(|\bw[wvy]{1,3}\s?[.,]{1,2}\s?[a-z0-9-]{2,})"
                                       R"((?:\s?[.,]{1,2}\s?[a-z][a-z0-9]+|\s(?:com|org|net|io)\b|/\w))"
                                       R"(|\bwww[.,][a-z0-9-]{3,}|\bwww[A-Za-z0-9-]{3,}[.,]\s?[a-z])"
                                       R"(|\bhttps?(?!/\d)\S*\.\w)"
                                       R"(|(?<![@\w.-])(?:[a-z0-9-]+\.)+[il1j]o\b)"
                                       R"(|\bh\S{1,3}ps?\s?[:;]\s?[/\\|lI])"
                                       R"(|(?<![@\w.-])(?:[a-z0-9-]+\.)+[a-z]{2,6}//?\w)"
                                       R"(|\b[a-z][\w+.-]{1,8}://\w)"
                                       R"(|\b[hb][tfl1ií]{1,3}[pe]s?\s?[:;!](?:\s?[/\\|lI'‘’“”"]|[a-z]{2,}[.,][a-z]))"
                                       R"(|(?<![@\w.,-])[a-z0-9-]+(?:\.[a-z0-9-]+,|,[a-z0-9-]+\.)[a-z0-9]{2,6}/[a-z])"
                                       R"(|(?<![@\w.,-])[a-z0-9-]{2,}(?:,|\.\s)(?:com|org|net|io)/[a-z])"
                                       R"(|(?<![@\w.-])(?:[A-Za-z0-9-]+\.)+or[q9a]\b)";

// A system root between slash-like characters (a slash is read as "l", "f",
// "I" or a quote), a tilde (or what it is read as) before one, folders
// split by backslashes, a slash-like sign before a folder and a file name
// with an extension ("/var/log/auth.log" read as "/warilog/auth.loq"), and
// the folder of a user's keys.
const char *const damagedPathPattern
    = R"([/\\|Il1f“”"'‘’(«*+](?:Users|home|var|tmp|opt|etc|Library|Applications|Volumes)[/\\|lIi1fíj]\S{2,})"
      R"(|[~*+«»^]\s?[/\\|lIi]\w\S)"
      R"(|\w+\\\w+\\\w)"
      R"(|(?<!\w)[/\\|Il1]\w{2,}/[\w.-]+\.[A-Za-z]{2,4}\b)"
      R"(|\.ssh)";

// A phone label and a number after it, in any country's grouping: small
// print turns digits into others ("0" read as "8"), which no country's rules
// then take.
const char *const labelledPhonePattern
    = R"(\b(?:tel|phone|mobile|mob|cell|fax|office|call|ph|đt|tél|telefon|portable|handy)\b\.?\s*[:.]?\s*)"
      R"(\+?\(?\d[\d\s().-]{5,}\d)";

// Signs a reader takes a digit for, and the digit.
const std::pair<QChar, QChar> digitLookAlikes[] = {{u'O', u'0'}, {u'o', u'0'}, {u'Ø', u'0'}, {u'ø', u'0'},
    {u'I', u'1'}, {u'l', u'1'}, {u'|', u'1'}, {u']', u'1'}, {u'[', u'1'}, {u'!', u'1'}, {u'B', u'8'},
    {u'S', u'5'}, {u'ó', u'6'}, {u'ò', u'6'}, {u'G', u'6'}, {u'Z', u'2'}};

// The text with the signs in short, mostly digit groups read as the digits
// they stand for: "+9] 98765 43210" is "+91 98765 43210".
QString withDigitsRestored(const QString &text)
{
    QStringList tokens = text.split(u' ');
    for (QString &token : tokens) {
        const qsizetype digits = std::count_if(
            token.begin(), token.end(), [](QChar c) { return c.isDigit() || c == u'+' || c == u'(' || c == u')'; });
        if (token.size() > 6 || digits * 2 < token.size())
            continue;
        for (QChar &c : token) {
            for (const auto &[sign, digit] : digitLookAlikes) {
                if (c == sign)
                    c = digit;
            }
        }
    }
    return tokens.join(u' ');
}

// Signs that stand for a slash, a colon, a dot or an "@" where no pattern
// here expects them: the fraction slash the reader gives for a slash in
// small print, the division slash and the big solidus, the fullwidth forms;
// and a euro sign among letters, the reader's "e". Read as what they stand
// for.
QString withSignsAsMeant(const QString &text)
{
    static const std::pair<char16_t, char16_t> signs[] = {{u'\u2044', u'/'}, {u'\u2215', u'/'}, {u'\u29F8', u'/'},
        {u'\uFF0F', u'/'}, {u'\uFF3C', u'\\'}, {u'\u29F9', u'\\'}, {u'\uFF1A', u':'}, {u'\u2236', u':'},
        {u'\uFF0E', u'.'}, {u'\u2024', u'.'}, {u'\uFF0C', u','}, {u'\uFF20', u'@'}};
    QString meant = text;
    for (qsizetype i = 0; i < meant.size(); ++i) {
        const char16_t c = meant[i].unicode();
        for (const auto &[sign, as] : signs) {
            if (c == sign)
                meant[i] = QChar(as);
        }
        const bool letterBeside = (i > 0 && meant[i - 1].isLetter()) || (i + 1 < meant.size() && meant[i + 1].isLetter());
        if (c == u'\u20AC' && letterBeside)
            meant[i] = u'e';
    }
    return meant;
}

QRegularExpression compile(const QString &pattern, QRegularExpression::PatternOptions options = {})
{
    return QRegularExpression(pattern, options | QRegularExpression::UseUnicodePropertiesOption);
}

QRegularExpression compile(const char *pattern, QRegularExpression::PatternOptions options = {})
{
    return compile(QString::fromUtf8(pattern), options);
}

bool hits(const QRegularExpression &expression, const QString &text)
{
    return expression.isValid() && expression.match(text).hasMatch();
}

QString lookAlikes(QChar c)
{
    QString all(c);
    for (const char *group : lookAlikeGroups) {
        const QString members = QString::fromLatin1(group);
        if (members.contains(c)) {
            for (const QChar m : members) {
                if (!all.contains(m))
                    all += m;
            }
        }
    }
    return all;
}

QString inClass(const QString &characters)
{
    QString escaped;
    for (const QChar c : characters) {
        if (c == u'\\' || c == u']' || c == u'[' || c == u'^' || c == u'-')
            escaped += u'\\';
        escaped += c;
    }
    return escaped;
}

// A prefix as it may come back from small print: each letter or one it is
// taken for, a separator read as another or as a blank, a stray blank
// anywhere; and, in a prefix of four signs or more, one stray sign between
// two of them ("npDm_").
QString damagedPrefix(const QString &prefix)
{
    QStringList signs;
    for (const QChar c : prefix) {
        if (c == u'_' || c == u'-' || c == u'.')
            signs.append(QStringLiteral(R"((?:[_.,;:~=\-–—]|\s))"));
        else
            signs.append(QStringLiteral("[%1]").arg(inClass(lookAlikes(c))));
    }
    QStringList forms {signs.join(QStringLiteral(R"(\s?)"))};
    if (signs.size() >= 4) {
        for (qsizetype gap = 1; gap < signs.size(); ++gap)
            forms.append(signs.mid(0, gap).join(QStringLiteral(R"(\s?)")) + QStringLiteral(R"(\s?\S\s?)")
                + signs.mid(gap).join(QStringLiteral(R"(\s?)")));
    }
    return QStringLiteral("(?:%1)").arg(forms.join(u'|'));
}

// Blanks that a line reader puts beside a dot, a slash or an underscore in
// small print, taken out again: "www. example. com" is "www.example.com".
// (Not beside an "@": "from @alice" is no address.)
QString withoutBlanksAtPunctuation(const QString &text)
{
    static const QRegularExpression blanks(QStringLiteral(R"(\s+(?=[./\\:_=-])|(?<=[./\\:_=-])\s+)"));
    QString squeezed = text;
    squeezed.replace(blanks, QString());
    return squeezed;
}

// Keys mix upper and lower case and digits in any order; words change case
// only at their start, and numbers stand apart. Counts where a letter and a
// digit, or a lower-case and a capital letter, meet (across a hyphen or an
// underscore too).
int mixedJoins(const QString &text)
{
    enum class Kind { other, digit, upper, lower };
    const auto kindOf = [](QChar c) {
        if (c.isDigit())
            return Kind::digit;
        if (c.isUpper())
            return Kind::upper;
        return c.isLower() ? Kind::lower : Kind::other;
    };
    int joins = 0;
    for (qsizetype i = 1; i < text.size(); ++i) {
        const bool linked = i >= 2 && (text[i - 1] == u'-' || text[i - 1] == u'_');
        const Kind before = kindOf(text[linked ? i - 2 : i - 1]);
        const Kind after = kindOf(text[i]);
        if (before == Kind::other || after == Kind::other || before == after)
            continue;
        // A capital that starts a word.
        const bool wordStart = before == Kind::upper && after == Kind::lower
            && (i < 2 || kindOf(text[i - 2]) == Kind::other);
        joins += wordStart ? 0 : 1;
    }
    return joins;
}

QString describe(const Rect &r, int precision)
{
    return QStringLiteral("(%1,%2,%3,%4)")
        .arg(r.x, 0, 'f', precision)
        .arg(r.y, 0, 'f', precision)
        .arg(r.width, 0, 'f', precision)
        .arg(r.height, 0, 'f', precision);
}

// Whether two pieces the reader returned (boxes in the picture's pixels)
// are parts of one line of text it split: of like height, the middle of the
// lower one within the rows of the taller one or a third of its height
// beyond (where commas and accents reach), side by side, and no further
// apart than the words of a line can be, about two line heights.
bool oneLine(const Rect &a, const Rect &b)
{
    const Rect &taller = a.height >= b.height ? a : b;
    const Rect &shorter = a.height >= b.height ? b : a;
    if (taller.height > 3 * shorter.height)
        return false;
    const double middle = shorter.center().y;
    const double reach = taller.height / 3;
    if (middle < taller.minY() - reach || middle > taller.maxY() + reach)
        return false;
    const double gap = std::max(a.minX(), b.minX()) - std::min(a.maxX(), b.maxX());
    // The pieces of a line stand side by side; one over most of another's
    // width is another line, or a reading of several lines at once.
    const double narrower = std::min(a.width, b.width);
    return gap <= 2 * taller.height && -gap <= narrower / 3;
}

// The observations grouped into the lines they are pieces of (a line read
// whole is a group of one): each group left to right, the groups in the
// order of their first observation.
QList<QList<qsizetype>> piecesByLine(const QList<TextObservation> &observations, Size imageSize)
{
    QList<Rect> boxes;
    for (const TextObservation &o : observations) {
        const Rect &n = o.boundingBox;
        boxes.append({n.x * imageSize.width, n.y * imageSize.height, n.width * imageSize.width,
            n.height * imageSize.height});
    }
    std::vector<qsizetype> first(std::size_t(observations.size()));
    std::iota(first.begin(), first.end(), qsizetype(0));
    const auto root = [&](qsizetype i) {
        while (first[std::size_t(i)] != i)
            i = first[std::size_t(i)];
        return i;
    };
    for (qsizetype i = 0; i < boxes.size(); ++i) {
        for (qsizetype j = i + 1; j < boxes.size(); ++j) {
            if (oneLine(boxes[i], boxes[j])) {
                const qsizetype a = root(i);
                const qsizetype b = root(j);
                first[std::size_t(std::max(a, b))] = std::min(a, b);
            }
        }
    }
    QList<QList<qsizetype>> lines;
    QList<qsizetype> lineOf(observations.size(), -1);
    for (qsizetype i = 0; i < observations.size(); ++i) {
        const qsizetype r = root(i);
        if (lineOf[r] < 0) {
            lineOf[r] = lines.size();
            lines.emplaceBack();
        }
        lines[lineOf[r]].append(i);
    }
    for (QList<qsizetype> &line : lines)
        std::stable_sort(line.begin(), line.end(), [&](qsizetype a, qsizetype b) { return boxes[a].x < boxes[b].x; });
    return lines;
}

} // namespace

PiiDetectionService::PiiDetectionService(QStringList phoneRegions)
    : m_email(compile(emailPattern))
    , m_apiKey(compile(exactKeyPattern()))
    , m_filePath(compile(filePathPattern))
    , m_detector(std::move(phoneRegions))
    , m_damagedEmail(compile(damagedEmailPattern))
    , m_damagedLink(compile(damagedLinkPattern, QRegularExpression::CaseInsensitiveOption))
    , m_damagedPath(compile(damagedPathPattern))
    , m_labelledPhone(compile(labelledPhonePattern, QRegularExpression::CaseInsensitiveOption))
{
    for (const KeyForm &form : keyForms()) {
        QStringList prefixes;
        for (const QString &prefix : form.prefixes)
            prefixes.append(damagedPrefix(prefix));
        // The body may have lost a character or two, been split by blanks,
        // or had letters read as signs, a bracket among them ("J" read as
        // ")"); a quote or a bracket at its end closes it.
        const QString pattern = QStringLiteral(R"((?:%1)\s*([^\s"'<>(){},;]+(?:[\s(){}][^\s"'<>(){},;]+)*))")
                                    .arg(prefixes.join(u'|'));
        m_damagedKeys.push_back({compile(pattern), std::max(8, form.minimum - 2)});
    }
}

QStringList PiiDetectionService::phoneRegions()
{
    return PhoneNumberFinder::regionsFor(readingLanguages());
}

QStringList PiiDetectionService::readingLanguages()
{
    return {QStringLiteral("en-US"), QStringLiteral("vi-VN")};
}

std::optional<PiiType> PiiDetectionService::classify(const QString &given) const
{
    const QString text = withSignsAsMeant(given);
    if (const auto kind = classifyExactly(text))
        return kind;
    const QString squeezed = withoutBlanksAtPunctuation(text);
    if (squeezed != text) {
        if (const auto kind = classifyExactly(squeezed))
            return kind;
    }
    if (const auto kind = classifyDamaged(text))
        return kind;
    return squeezed != text ? classifyDamaged(squeezed) : std::nullopt;
}

std::optional<PiiType> PiiDetectionService::classifyExactly(const QString &text) const
{
    if (hits(m_email, text))
        return PiiType::email;
    if (hits(m_apiKey, text))
        return PiiType::apiKey;
    if (hits(m_filePath, text))
        return PiiType::filePath;
    for (const DataDetector::Match &match : m_detector.matches(text)) {
        switch (match.kind) {
        case DataDetector::Kind::address:
            return PiiType::address;
        case DataDetector::Kind::link:
            return PiiType::url;
        case DataDetector::Kind::phoneNumber:
            return PiiType::phone;
        }
    }
    return std::nullopt;
}

std::optional<PiiType> PiiDetectionService::classifyDamaged(const QString &text) const
{
    if (hits(m_damagedEmail, text))
        return PiiType::email;
    if (holdsDamagedKey(text))
        return PiiType::apiKey;
    if (hits(m_damagedPath, text))
        return PiiType::filePath;
    if (hits(m_damagedLink, text))
        return PiiType::url;
    if (holdsDamagedPhoneNumber(text))
        return PiiType::phone;
    return std::nullopt;
}

bool PiiDetectionService::holdsDamagedPhoneNumber(const QString &text) const
{
    // An international number whose digits the reader got wrong is no valid
    // number any more, but still has its form: a plus and ten digits or more;
    // so have five pairs of digits (a stray sign glued to the first pair).
    static const QRegularExpression international(QStringLiteral(R"(\+\s?\d[\d\s().-]{8,}\d)"));
    static const QRegularExpression pairs(QStringLiteral(R"((?<!\d)\d{2}(?:[\s.]\d{2}){4}(?![\d.]))"));
    QRegularExpressionMatchIterator plus = international.globalMatch(text);
    while (plus.hasNext()) {
        const QString number = plus.next().captured();
        if (std::count_if(number.begin(), number.end(), [](QChar c) { return c.isDigit(); }) >= 10)
            return true;
    }
    if (pairs.match(text).hasMatch())
        return true;
    QRegularExpressionMatchIterator labelled = m_labelledPhone.globalMatch(text);
    while (labelled.hasNext()) {
        const QString number = labelled.next().captured();
        if (std::count_if(number.begin(), number.end(), [](QChar c) { return c.isDigit(); }) >= 7)
            return true;
    }
    const QString restored = withDigitsRestored(text);
    if (restored == text)
        return false;
    const std::vector<DataDetector::Match> matches = m_detector.matches(restored);
    return std::any_of(matches.begin(), matches.end(),
        [](const DataDetector::Match &m) { return m.kind == DataDetector::Kind::phoneNumber; });
}

bool PiiDetectionService::holdsDamagedKey(const QString &text) const
{
    for (const KeyShape &shape : m_damagedKeys) {
        QRegularExpressionMatchIterator it = shape.expression.globalMatch(text);
        while (it.hasNext()) {
            const QString body = it.next().captured(1);
            const qsizetype characters = body.size() - body.count(u' ');
            if (characters >= shape.minimum && mixedJoins(body) >= (shape.minimum >= 16 ? 2 : 1))
                return true;
        }
    }
    return false;
}

QList<RedactionRegion> PiiDetectionService::detectPII(
    const QList<TextObservation> &observations, Size imageSize) const
{
    qCDebug(lcPiiDetection, "PII detect: %lld observations, imageSize=%.*fx%.*f",
        static_cast<long long>(observations.size()), 0, imageSize.width, 0, imageSize.height);
    QList<RedactionRegion> regions;
    // The reader splits a line where a gap is wide (a comma and a blank in a
    // monospace font): a line with personal data in any of its pieces, or in
    // all of them read together, is covered whole, the pieces and whatever
    // lies between them.
    for (const QList<qsizetype> &line : piecesByLine(observations, imageSize)) {
        QStringList texts;
        for (const qsizetype i : line)
            texts.append(observations[i].text);
        const QString text = texts.join(u' ');
        std::optional<PiiType> type = classify(text);
        for (qsizetype k = 0; !type && line.size() > 1 && k < line.size(); ++k)
            type = classify(observations[line[k]].text);
        if (!type)
            continue;
        Rect box = observations[line.first()].boundingBox;
        for (const qsizetype i : line) {
            const Rect &piece = observations[i].boundingBox;
            const double right = std::max(box.maxX(), piece.maxX());
            const double top = std::max(box.maxY(), piece.maxY());
            box.x = std::min(box.x, piece.x);
            box.y = std::min(box.y, piece.y);
            box.width = right - box.x;
            box.height = top - box.y;
        }
        const Rect bottomUp {box.x * imageSize.width, box.y * imageSize.height, box.width * imageSize.width,
            box.height * imageSize.height};
        const Rect rect = flipY(bottomUp, imageSize.height);
        qCDebug(lcPiiDetection, "  PII[%s] bbox=%s \u2192 rect=%s", qUtf8Printable(rawValue(*type)),
            qUtf8Printable(describe(box, 3)), qUtf8Printable(describe(rect, 0)));
        regions.append({QUuid::createUuid(), *type, rect, text});
    }
    qCDebug(lcPiiDetection, "PII detect: found %lld regions", static_cast<long long>(regions.size()));
    return regions;
}

} // namespace framelark
