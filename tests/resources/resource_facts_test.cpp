// Facts about the resources carried in the program, checked on the
// compiled-in copies.
// They hold for the stand-ins of tools/gen_resources.py and must keep
// holding when the maker's files replace them.

#include "window_context/resource_lines.h"
#include "support/contrast.h"
#include "support/test_bytes.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <QtEndian>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <vector>

namespace {

// The resource lookup lower-cases the name.
QString lookupName(const QString &displayName)
{
    // EffectResourceName keeps the case, and the resource files use the lower-cased form: A+B
    // becomes AplusB, then aplusb.
    return EffectResourceName(displayName).toLower();
}


QStringList resourceLines(const QByteArray &data)
{
    // The layout test expects the same line count whether or not a file ends in a line end, so a
    // trailing line end must add no empty line here.
    return protocol::splitLines(QString::fromLatin1(data));
}

bool onlyCrLf(const QByteArray &data)
{
    // The first equality means every LF has a CR before it; the second means no CR stands without
    // its LF. Data with no line ends passes.
    return data.count("\r\n") == data.count('\n') && data.count('\r') == data.count('\n');
}

struct Entry {
    // The line index in effect_list, which the format test checks against the line's hex key.
    int number;
    QString name;
};

// The catalogue's 58 effects (entry 0 left out), from effect_list.
std::vector<Entry> catalogue()
{
    // Starting at 1 skips the 0:empty line; section takes everything after the first colon as the
    // name.
    std::vector<Entry> out;
    const QStringList lines = resourceLines(resource("effect_list"));
    for (int i = 1; i < lines.size(); ++i)
        out.push_back({i, lines[i].section(':', 1)});
    return out;
}

QString effectName(int number)
{
    // A number past the list gives an empty name; the resource is read and split again on every
    // call.
    const QStringList lines = resourceLines(resource("effect_list"));
    return number < lines.size() ? lines[number].section(':', 1) : QString();
}

// The categories and their catalogue entries, in list order.
const std::vector<std::pair<QString, std::vector<int>>> kCategoryTable = {
    {"Gain", {0x1, 0x2, 0x3, 0x5, 0x7, 0xD, 0xE, 0x12, 0x15, 0x16, 0x17, 0x1A, 0x1C}},
    {"Modulation", {0x8, 0xB, 0xF, 0x19, 0x1D, 0x1E, 0x1F, 0x20, 0x21, 0x23, 0x28, 0x2E,
                    0x2F, 0x37, 0x38, 0x3A}},
    {"Synthesis", {0x6, 0x9, 0xA, 0x13, 0x14, 0x22, 0x25, 0x2C, 0x2D, 0x30, 0x35, 0x36}},
    {"Filter", {0x4, 0x11, 0x18, 0x39}},
    {"Dynamic", {0xC, 0x33}},
    {"Impulse Response", {0x27, 0x29, 0x2A, 0x2B}},
    {"Other", {0x10, 0x1B, 0x24, 0x26, 0x31, 0x32, 0x34}},
};

struct Counts {
    int pots = 0, switches = 0, selectors = 0;
    int total() const { return pots + switches + selectors; }
};

Counts countsOf(const QString &countsLine)
{
    // The first hex digit is the pot count, the second the switch count and the rest the selector
    // count. AC2 gives 10 pots, 12 switches and 2 selectors, 24 in all; 720 gives 7, 2 and 0.
    Counts c;
    c.pots = QString(countsLine[0]).toInt(nullptr, 16);
    c.switches = QString(countsLine[1]).toInt(nullptr, 16);
    c.selectors = countsLine.mid(2).toInt(nullptr, 16);
    return c;
}

// The 24 parameter address fields of a program image's hex text.
std::vector<QString> addressFields(const QString &hex)
{
    // The 16 fields start at character 6, right after the six-digit length field, and the other 8
    // start at character 98, each four hex digits long. Characters 70 to 97 lie between them and
    // are not read.
    std::vector<QString> out;
    for (int i = 0; i < 16; ++i)
        out.push_back(hex.mid(6 + 4 * i, 4));
    for (int j = 0; j < 8; ++j)
        out.push_back(hex.mid(98 + 4 * j, 4));
    return out;
}

// head and tail are character offsets into the hex text. The region runs from head up to tail-1
// and holds n eight-character words, so tail-head-1 is 8n: 6349-724-1 = 5624 = 8*703 for 0x29.
struct SpliceRow {
    int entry, n, head, tail;
    int markWord;   // word of the region holding FF800347, or -1
};

// The impulse-response splice regions, 0x27's included.
const std::vector<SpliceRow> kSpliceTable = {
    {0x29, 703, 724, 6349, -1},
    {0x2A, 703, 740, 6365, -1},
    {0x2B, 912, 460, 7757, 881},
    {0x27, 882, 460, 7517, 881},
};

} // namespace


TEST(ResourceCatalogue, FormatOfEffectList)
{
    const QByteArray data = resource("effect_list");
    EXPECT_TRUE(onlyCrLf(data));
    EXPECT_FALSE(data.endsWith('\n'));
    const QStringList lines = resourceLines(data);
    // 58 effects plus the 0:empty line.
    ASSERT_EQ(lines.size(), 59);
    EXPECT_EQ(lines[0].toStdString(), "0:empty");

    const QRegularExpression nameShape("^[A-Za-z0-9+\\- ]+$");
    QSet<QString> names, keys;
    std::set<int> plus, minus, capitalX;
    for (int i = 0; i < lines.size(); ++i) {
        SCOPED_TRACE(lines[i].toStdString());
        EXPECT_EQ(lines[i].count(':'), 1);
        EXPECT_EQ(lines[i].section(':', 0, 0).toStdString(),
                  QString::number(i, 16).toUpper().toStdString());
        if (i == 0)
            continue;
        const QString name = lines[i].section(':', 1);
        EXPECT_TRUE(nameShape.match(name).hasMatch());
        EXPECT_EQ(name, name.trimmed());
        names << name;
        keys << lookupName(name);
        if (name.contains('+')) plus.insert(i);
        if (name.contains('-')) minus.insert(i);
        if (name.contains('X')) capitalX.insert(i);
    }
    // Names and their lookup keys must both be distinct, so no two names fold together after
    // substitution and lower-casing.
    EXPECT_EQ(names.size(), 58);
    EXPECT_EQ(keys.size(), 58);
    // These sets pin which names pass through the '+', '-' and 'X' substitutions, so a change to
    // that rule shows up here.
    EXPECT_EQ(plus, (std::set<int>{0x7, 0xD, 0x1C, 0x27, 0x29, 0x2A, 0x34, 0x3A}));
    EXPECT_EQ(minus, (std::set<int>{0x18, 0x1F, 0x2C, 0x2D, 0x31, 0x38, 0x39}));
    EXPECT_EQ(capitalX, (std::set<int>{0x15}));
    EXPECT_TRUE(keys.contains("1_band_parametric_eq"));
    EXPECT_TRUE(keys.contains("6_band_graphic_eq"));
}

TEST(ResourceCatalogue, ResourceNameRule)
{
    // A space and a '-' become '_', '+' becomes plus and a capital X becomes mult; a lower-case x
    // is kept.
    const std::vector<std::pair<QString, QString>> cases = {
        {"Alpha + Beta-Gamma X2", "Alpha_plus_Beta_Gamma_mult2"},
        {"Impulse Response", "Impulse_Response"},
        {"A+B", "AplusB"},
        {"x2", "x2"},
        {"Chorus", "Chorus"},
    };
    for (const auto &[display, expected] : cases)
        EXPECT_EQ(EffectResourceName(display).toStdString(), expected.toStdString());
}


TEST(ResourceCategories, ListsFollowTheTable)
{
    std::multiset<int> seen;
    for (const auto &[category, numbers] : kCategoryTable) {
        SCOPED_TRACE(category.toStdString());
        // A category's list file is named by the same rule, so Impulse Response is read from
        // impulse_response.
        const QByteArray data = resource(lookupName(category));
        EXPECT_TRUE(onlyCrLf(data));
        EXPECT_FALSE(data.endsWith('\n'));
        const QStringList lines = resourceLines(data);
        ASSERT_EQ(lines.size(), int(numbers.size()));
        for (size_t i = 0; i < numbers.size(); ++i) {
            EXPECT_EQ(lines[int(i)].toStdString(), effectName(numbers[i]).toStdString())
                << "row " << i;
            seen.insert(numbers[i]);
        }
    }
    std::multiset<int> all;
    for (int i = 1; i <= 0x3A; ++i)
        all.insert(i);
    // Equal multisets mean each entry from 1 to 0x3A sits in exactly one category; a missing entry
    // or one listed twice fails.
    EXPECT_EQ(seen, all);
}


TEST(ResourcePerEffect, EveryEffectHasItsResourcesAndPage)
{
    // The resource set the editor reads, built up below. The final comparison makes any extra or
    // missing file in :/res a failure.
    QSet<QString> expected = {"effect_list", "firmware_4", "firmware_5"};
    for (const auto &row : kCategoryTable)
        expected << lookupName(row.first);
    for (int n = 0; n < 8; ++n)
        expected << QString("style_%1").arg(n);

    // The info pages are read from the source tree, not from the compiled resources, and are named
    // by display name rather than by lookup key.
    const QDir pages(KALVEN_SOURCE_DIR "/resources/info_pages");
    for (const Entry &e : catalogue()) {
        SCOPED_TRACE(e.name.toStdString());
        const QString key = lookupName(e.name);
        for (const QString &name : {key, key + "_ctrls", key + "_info"}) {
            EXPECT_TRUE(QFile::exists(":/res/" + name)) << name.toStdString();
            expected << name;
        }
        const QString info = QString::fromLatin1(resource(key + "_info"));
        EXPECT_TRUE(info.contains(e.name));
        EXPECT_TRUE(info.contains("stand-in"));

        QFile page(pages.filePath(e.name + "-info.html"));
        ASSERT_TRUE(page.open(QIODevice::ReadOnly)) << page.fileName().toStdString();
        const QString text = QString::fromLatin1(page.readAll());
        EXPECT_TRUE(text.contains("<html") && text.contains(e.name));
        EXPECT_TRUE(text.contains("stand-in"));
    }
    EXPECT_EQ(pages.entryList({"*-info.html"}, QDir::Files).size(), 58);

    // Nothing carried beyond the resources the editor reads.
    const QStringList listed = QDir(":/res").entryList(QDir::Files);
    const QSet<QString> carried(listed.begin(), listed.end());
    EXPECT_EQ(carried, expected);
}


TEST(ResourcePrograms, SizesAndLengthField)
{
    const QRegularExpression upperHex("^[0-9A-F]+$");
    // 1 << 30 starts the minimum above any size, so the first effect sets it.
    int smallest = 1 << 30, largest = 0, misstated = 0;
    for (const Entry &e : catalogue()) {
        SCOPED_TRACE(e.name.toStdString());
        const QString hex = QString::fromLatin1(resource(lookupName(e.name)));
        ASSERT_TRUE(upperHex.match(hex).hasMatch()) << "one line of upper-case hex";
        ASSERT_EQ(hex.size() % 2, 0);
        const int bytes = int(hex.size() / 2);
        EXPECT_GE(bytes, 1280);
        EXPECT_LE(bytes, 9472);
        smallest = std::min(smallest, bytes);
        largest = std::max(largest, bytes);
        // The first six hex digits state the image size in bytes. Exactly one effect states 2176
        // while carrying 2048; every other effect's stated size must match.
        const int stated = hex.left(6).toInt(nullptr, 16);
        if (stated != bytes) {
            ++misstated;
            EXPECT_EQ(stated, 2176);
            EXPECT_EQ(bytes, 2048);
        }
    }
    // Some effect reaches each end of the allowed range.
    EXPECT_EQ(smallest, 1280);
    EXPECT_EQ(largest, 9472);
    EXPECT_EQ(misstated, 1);
}

TEST(ResourcePrograms, AddressFieldsFollowTheControlCount)
{
    int effectsWithZeroAddress = 0;
    for (const Entry &e : catalogue()) {
        SCOPED_TRACE(e.name.toStdString());
        const QString key = lookupName(e.name);
        const Counts c = countsOf(resourceLines(resource(key + "_ctrls")).value(0));
        const auto fields = addressFields(QString::fromLatin1(resource(key)));
        QSet<QString> used;
        int zeros = 0;
        // Fields past the control count must be 0000. Within the count, set fields must all
        // differ, and a 0000 field is tallied.
        for (int k = 0; k < 24; ++k) {
            if (k >= c.total()) {
                EXPECT_EQ(fields[k].toStdString(), "0000") << "field " << k;
            } else if (fields[k] == "0000") {
                ++zeros;
            } else {
                EXPECT_FALSE(used.contains(fields[k])) << "field " << k;
                used << fields[k];
            }
        }
        // Entry 0x16 is 720, 9 controls, so field 8 lies inside its count yet must be 0000. With
        // one zero allowed, fields 0 to 7 are all set, and this entry is left out of the 15.
        if (e.number == 0x16) {
            for (int k = 8; k < 24; ++k)
                EXPECT_EQ(fields[k].toStdString(), "0000") << "field " << k;
            EXPECT_EQ(zeros, 1);
        } else if (zeros > 0) {
            EXPECT_EQ(zeros, 1);
            ++effectsWithZeroAddress;
        }
    }
    // Fifteen other effects have exactly one 0000 field within their count.
    EXPECT_EQ(effectsWithZeroAddress, 15);
}

TEST(ResourcePrograms, BodyIsSilentExceptTheImpulseResponseRegions)
{
    std::map<int, SpliceRow> rows;
    for (const SpliceRow &r : kSpliceTable)
        rows[r.entry] = r;
    for (const Entry &e : catalogue()) {
        SCOPED_TRACE(e.name.toStdString());
        const QString hex = QString::fromLatin1(resource(lookupName(e.name)));
        // Without a splice row both bounds sit at the end, so the skip below never applies and the
        // whole body must be zero.
        qsizetype regionFrom = hex.size(), regionTo = hex.size();   // 0-based, [from, to)
        if (rows.count(e.number)) {
            const SpliceRow &r = rows[e.number];
            // The row must describe exactly n words: 7517-460-1 = 7056 = 8*882 for 0x27.
            ASSERT_EQ(r.tail - r.head - 1, 8 * r.n);
            ASSERT_GT(hex.size(), r.tail) << "a tail follows the region";
            // The expected region is the given first word, then n-1 zero words, with the word at
            // markWord replaced when there is one.
            QString expected = "FF800000" + QString("00000000").repeated(r.n - 1);
            if (r.markWord >= 0)
                expected.replace(8 * r.markWord, 8, "FF800347");
            regionFrom = r.head;
            regionTo = r.tail - 1;
            const QString region = hex.mid(regionFrom, regionTo - regionFrom);
            EXPECT_EQ(region.size(), expected.size());
            // Stops at the first wrong word, so a bad region reports one failure rather than
            // hundreds.
            for (int w = 0; w < r.n; ++w) {
                if (region.mid(8 * w, 8) != expected.mid(8 * w, 8)) {
                    ADD_FAILURE() << "region word " << w << " is "
                                  << region.mid(8 * w, 8).toStdString() << ", expected "
                                  << expected.mid(8 * w, 8).toStdString();
                    break;
                }
            }
            // Character offsets halve to byte offsets: 724/2 = 362, 740/2 = 370, and both 0x2B and
            // 0x27 start at 460/2 = 230.
            EXPECT_EQ(regionFrom / 2, e.number == 0x29 ? 362 : e.number == 0x2A ? 370 : 230);
        }
        // Character 130 is where the last address field ends (98 + 8*4), so the zero check covers
        // everything after the fields.
        for (qsizetype i = 130; i < hex.size(); ++i) {
            if (i >= regionFrom && i < regionTo)
                continue;
            if (hex[i] != '0') {
                ADD_FAILURE() << "non-zero body at character " << i + 1;
                break;
            }
        }
    }
    // Entries 0x2B and 0x27 end their regions on the same word index.
    EXPECT_EQ(kSpliceTable[2].markWord, kSpliceTable[3].n - 1);
}


TEST(ResourceLayouts, ShapesAndCounts)
{
    int crlf = 0, lfOnly = 0, finalLineEnd = 0, ac2 = 0;
    std::set<int> optionCounts;
    bool noSwitches = false, noSelectors = false, neither = false;
    for (const Entry &e : catalogue()) {
        SCOPED_TRACE(e.name.toStdString());
        const QByteArray data = resource(lookupName(e.name) + "_ctrls");
        // A file with any CR must use CRLF throughout; files without one count as LF-only.
        if (data.contains('\r')) {
            EXPECT_TRUE(onlyCrLf(data));
            ++crlf;
        } else {
            ++lfOnly;
        }
        if (data.endsWith('\n'))
            ++finalLineEnd;

        const QStringList lines = resourceLines(data);
        ASSERT_FALSE(lines.isEmpty());
        // The counts line must be exactly three upper-case hex digits, as countsOf reads them.
        ASSERT_TRUE(QRegularExpression("^[0-9A-F]{3}$").match(lines[0]).hasMatch())
            << lines[0].toStdString();
        const Counts c = countsOf(lines[0]);
        if (lines[0] == "AC2")
            ++ac2;
        EXPECT_GE(c.pots, 2);
        EXPECT_LE(c.pots, 12);
        EXPECT_LE(c.switches, 12);
        EXPECT_LE(c.selectors, 2);
        EXPECT_GE(c.total(), 3);
        EXPECT_LE(c.total(), 24);
        noSwitches |= c.switches == 0;
        noSelectors |= c.selectors == 0;
        neither |= c.switches == 0 && c.selectors == 0;

        // Entry 0x16 declares 7 pots but holds 6 pot lines.
        Counts held = c;
        // With the held pots at 6, entry 0x16 needs 1+6+2 = 9 lines, and its switch lines start
        // right after the sixth pot line.
        if (e.number == 0x16) {
            EXPECT_EQ(lines[0].toStdString(), "720");
            held.pots = 6;
        }
        ASSERT_EQ(lines.size(), 1 + held.total());
        // Lines follow the counts in order: pot names first, then switches as three ':'-separated
        // parts, then selectors as a name and its options separated by ';'.
        for (int k = 0; k < held.total(); ++k) {
            const QString line = lines[1 + k];
            SCOPED_TRACE(line.toStdString());
            if (k < held.pots) {
                EXPECT_FALSE(line.isEmpty());
                EXPECT_LE(line.size(), 18);
                EXPECT_FALSE(line.contains(':') || line.contains(';'));
            } else if (k < held.pots + held.switches) {
                const QStringList parts = line.split(':');
                ASSERT_EQ(parts.size(), 3);
                EXPECT_FALSE(line.contains(';'));
                EXPECT_FALSE(parts[0].isEmpty());
                EXPECT_LE(parts[0].size(), 18);
                for (int p = 1; p < 3; ++p) {
                    EXPECT_GE(parts[p].size(), 1);
                    EXPECT_LE(parts[p].size(), 10);
                }
            } else {
                const QStringList parts = line.split(';');
                EXPECT_FALSE(line.contains(':'));
                EXPECT_FALSE(parts[0].isEmpty());
                EXPECT_LE(parts[0].size(), 18);
                // name;a;b;c;d splits into five parts, four of them options.
                const int options = int(parts.size()) - 1;
                EXPECT_GE(options, 4);
                EXPECT_LE(options, 16);
                optionCounts.insert(options);
                for (int p = 1; p < parts.size(); ++p) {
                    EXPECT_GE(parts[p].size(), 1);   // also: no trailing semicolon
                    EXPECT_LE(parts[p].size(), 10);
                }
            }
        }
    }
    // 30 CRLF and 28 LF-only files make up all 58. Two files end with a line end, and one uses the
    // full 24 controls of AC2.
    EXPECT_EQ(crlf, 30);
    EXPECT_EQ(lfOnly, 28);
    EXPECT_EQ(finalLineEnd, 2);
    EXPECT_EQ(ac2, 1);
    // Some layout has no switches, some has no selectors, and some has neither.
    EXPECT_TRUE(noSwitches && noSelectors && neither);
    for (int n : {4, 5, 6, 12, 16})
        EXPECT_TRUE(optionCounts.count(n)) << "a selector of " << n << " options";
}


TEST(ResourceFirmware, SizesChunksAndVectorTable)
{
    struct Expected {
        const char *name;
        int bytes, wholeChunks, lastChunk, chunks;
    };
    // Images are counted in 256-byte chunks: 24296 = 94*256 + 232, so 95 chunks, and 27164 =
    // 106*256 + 28, so 107.
    const Expected images[] = {{"firmware_4", 24296, 94, 232, 95},
                               {"firmware_5", 27164, 106, 28, 107}};
    const quint32 flash = 0x08000000;
    QByteArray previous;
    for (const Expected &x : images) {
        SCOPED_TRACE(x.name);
        const QByteArray img = resource(x.name);
        ASSERT_EQ(img.size(), x.bytes);
        const int size = int(img.size());
        EXPECT_EQ(size / 256, x.wholeChunks);
        EXPECT_EQ(size % 256, x.lastChunk);
        EXPECT_EQ(size / 256 + (size % 256 ? 1 : 0), x.chunks);
        EXPECT_LT(flash + quint32(size), 0x0801FC00u) << "below the revision record";

        // Vector entries are little-endian 32-bit words from the image start. Word 0 must lie in
        // 0x20000000..0x20020000 and be 8-byte aligned.
        auto word = [&](int i) { return qFromLittleEndian<quint32>(img.constData() + 4 * i); };
        const quint32 sp = word(0);
        EXPECT_GE(sp, 0x20000000u);
        EXPECT_LE(sp, 0x20020000u);
        EXPECT_EQ(sp % 8, 0u);
        // Every handler: Thumb, inside the image, a branch to itself.
        auto idles = [&](quint32 vector) {
            // A handler address must have its low bit set, lie past the 64 bytes that words 0 to
            // 15 fill, and leave two bytes inside the image. The flash+64 test comes first so
            // vector-1-flash cannot wrap below zero.
            if ((vector & 1) == 0 || vector < flash + 64 || vector - 1 >= flash + quint32(size) - 1)
                return false;
            const quint32 at = vector - 1 - flash;
            return quint8(img[at]) == 0xFE && quint8(img[at + 1]) == 0xE7;
        };
        EXPECT_TRUE(idles(word(1))) << "reset handler";
        for (int i : {2, 3, 4, 5, 6, 11, 12, 14, 15})
            EXPECT_TRUE(idles(word(i))) << "exception " << i;
        for (int i : {7, 8, 9, 10, 13})
            EXPECT_EQ(word(i), 0u) << "reserved vector " << i;
        // Each image must differ from the one before it, so the two files are not copies of each
        // other.
        EXPECT_NE(img, previous);
        previous = img;
    }
}


namespace {

// Body of the first rule whose selector list is exactly `selector`.
QString ruleBody(const QString &qss, const QString &selector)
{
    // The selector must start the text or follow a '}' or newline, and only spaces may stand
    // between it and '{'. So QMenu does not match the QMenuBar rule, and the plain switch selector
    // does not match its :checked rule. The body ends at the first '}'.
    const QRegularExpression re("(^|[}\\n])\\s*" + QRegularExpression::escape(selector)
                                + "\\s*\\{([^}]*)\\}");
    const auto m = re.match(qss);
    return m.hasMatch() ? m.captured(2) : QString();
}

// A Qt message handler is a plain function pointer that cannot capture, so the warnings go to a
// file-level list.
QStringList g_styleWarnings;

void collectStyleWarnings(QtMsgType, const QMessageLogContext &, const QString &msg)
{
    g_styleWarnings << msg;
}

} // namespace

TEST(ResourceStyles, ColoursAndRestyledControls)
{
    struct Expected {
        QString background, accent;
    };
    // For each sheet, the background expected in its QWidget rule and the accent expected in the
    // checked switch rule. Sheet 7 names transparent and has no accent.
    const Expected styles[] = {
        {"252525", "CB0809"}, {"252525", "CB8808"}, {"272727", "66F8E3"},
        {"252525", "0AA1F5"}, {"505050", "F69E2D"}, {"505050", "F4BB40"},
        {"F0F0F0", "3DC9ED"}, {"transparent", ""},
    };
    const QStringList selectors = {
        "QWidget", "QPushButton", "QLabel", "QListWidget", "QComboBox", "QCheckBox",
        "QSlider::handle:horizontal", "QSlider::groove:horizontal", "QMenuBar", "QMenu",
        "QPlainTextEdit", "QProgressBar", "QAbstractButton#switchstyle", "QAbstractButton#switchstyle:checked"};
    // The colour must follow the start, a ';' or a space, so background-color: is not taken as the
    // text colour.
    const QRegularExpression colour("(^|[;\\s])color:\\s*#([0-9A-Fa-f]{6})");

    for (int n = 0; n < 8; ++n) {
        SCOPED_TRACE(n);
        const QString qss = QString::fromLatin1(resource(QString("style_%1").arg(n)));
        for (const QString &s : selectors)
            EXPECT_FALSE(ruleBody(qss, s).isEmpty()) << s.toStdString();
        const QString widget = ruleBody(qss, "QWidget");
        const QString checked = ruleBody(qss, "QAbstractButton#switchstyle:checked");
        if (n == 7) {
            // Transparent controls, on windows of the toolkit's own colour:
            // a window left transparent shows black on screen.
            EXPECT_FALSE(widget.contains("background"));
            for (const char *control : {"QPushButton", "QListWidget", "QComboBox", "QAbstractButton#switchstyle"})
                EXPECT_TRUE(ruleBody(qss, control).contains(styles[n].background)) << control;
            continue;
        }
        EXPECT_TRUE(widget.contains(styles[n].background, Qt::CaseInsensitive));
        EXPECT_TRUE(checked.contains(styles[n].accent, Qt::CaseInsensitive));
        if (n == 5) {
            EXPECT_TRUE(checked.contains("qlineargradient"));
            EXPECT_TRUE(checked.contains("674704", Qt::CaseInsensitive));
        }
        // Text readable on the background: contrast ratio of at least 4.5.
        const auto m = colour.match(widget);
        ASSERT_TRUE(m.hasMatch());
        // The foreground comes from the QWidget rule's color and the background from the table.
        EXPECT_GE(contrastRatio(QColor(u'#' + styles[n].background).rgb(), QColor(u'#' + m.captured(2)).rgb()), 4.5);
    }

    // Qt parses every sheet without complaint.
    for (int n = 0; n < 8; ++n) {
        g_styleWarnings.clear();
        // The old handler is restored before any assertion, so warnings from other code are not
        // gathered. ensurePolished makes the widget apply its sheet now, while the handler is
        // listening.
        const QtMessageHandler old = qInstallMessageHandler(collectStyleWarnings);
        QWidget w;
        w.setStyleSheet(QString::fromLatin1(resource(QString("style_%1").arg(n))));
        w.ensurePolished();
        qInstallMessageHandler(old);
        EXPECT_TRUE(g_styleWarnings.isEmpty())
            << n << ": " << g_styleWarnings.join("; ").toStdString();
    }
}
