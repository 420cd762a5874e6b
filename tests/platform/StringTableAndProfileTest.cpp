/*
 * Checks two readers of the program's own text files. StringTableLibrary loads [language] headers
 * and tab-separated numbered texts into blocks of sixteen per language, skipping and counting
 * lines it cannot read. PrivateProfile reads a key by section without regard to case, and writing
 * one key sends every other byte of the file back unchanged. All of them must refuse a path
 * holding no regular file without waiting on it. Random bytes from fixed seeds check that reading
 * does no harm and writing touches only the key it changes.
 */
#include "platform/PrivateProfile.h"
#include "platform/StringTableLibrary.h"
#include "tests/support/NotAFile.h"

#include <QFile>
#include <QTemporaryDir>

#include <functional>
#include <random>

#include <gtest/gtest.h>

namespace {

// Writes content to a file in dir and returns its path; open failures are not checked here, so a
// caller learns of them only from what it reads back.
QString write(const QTemporaryDir &dir, const QString &name, const QByteArray &content) {
    const QString path = dir.filePath(name);
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(content);
    return path;
}

TEST(StringTableLibrary, KeepsTextsInBlocksOfSixteen) {
    QTemporaryDir dir;
    StringTableLibrary lib;
    // Ids 31 and 32 show the split: block = id / 16 + 1 and place = id % 16, so 31 is place 15 of
    // block 2 and 32 is place 0 of block 3.
    ASSERT_TRUE(
        lib.load(write(dir, QStringLiteral("t.txt"), "[1033]\n31\tlast of block 2\n32\tfirst of block 3\n")));
    EXPECT_EQ(lib.block(1033, 2)->at(15), QStringLiteral("last of block 2"));
    EXPECT_EQ(lib.block(1033, 3)->at(0), QStringLiteral("first of block 3"));
    // Block 1, ids 0 to 15, received no text and so does not exist, nor does any block of a
    // language the file never names.
    EXPECT_FALSE(lib.block(1033, 1).has_value());
    EXPECT_FALSE(lib.block(1041, 2).has_value());
}

TEST(StringTableLibrary, SkipsLinesItCannotReadAndKeepsTheRest) {
    QTemporaryDir dir;
    StringTableLibrary lib;
    // Mixes CRLF and LF ends, escapes, a line before any header, a line with no tab, an id that is
    // no number and one too large, a bad escape, a comment, a non-numeric header with a line under
    // it, and a second language in UTF-8.
    const QByteArray content = "5\tbefore any section\n"
                               "[1033]\r\n"
                               "1\ttab\\there\\nand\\\\back\r\n"
                               "no tab on this line\n"
                               "x\tnot a number\n"
                               "70000\tid too large\n"
                               "2\tbad escape \\q\n"
                               "; a comment\n"
                               "[abc]\n"
                               "3\tunder a bad header\n"
                               "[1041]\n"
                               "4\t\xe6\x97\xa5\xe6\x9c\xac\n";
    ASSERT_TRUE(lib.load(write(dir, QStringLiteral("t.txt"), content)));
    EXPECT_EQ(lib.block(1033, 1)->at(1), QStringLiteral("tab\there\nand\\back"));
    // Ids 2 and 3 stood on skipped lines, a bad escape and a line under the bad header, so their
    // places in the existing block are empty strings.
    EXPECT_EQ(lib.block(1033, 1)->at(2), QString());
    EXPECT_EQ(lib.block(1033, 1)->at(3), QString());
    EXPECT_EQ(lib.block(1041, 1)->at(4), QString::fromUtf8("\xe6\x97\xa5\xe6\x9c\xac"));
    // Seven lines count as skipped, and only the two numeric headers become languages.
    EXPECT_EQ(lib.skippedLines(), 7);
    EXPECT_EQ(lib.languages(), (QList<quint16>{1033, 1041}));
}

TEST(StringTableLibrary, AMissingFileLeavesItClosed) {
    StringTableLibrary lib;
    EXPECT_FALSE(lib.load(QStringLiteral("/nonexistent/LangRes.txt")));
    EXPECT_FALSE(lib.isOpen());
}

// Reads with a buffer of 255 and the default "D", so a key that is missing or refused reads as
// "D".
QString read(const QString &path, const QString &section, const QString &key,
             const QString &def = QStringLiteral("D")) {
    return PrivateProfile::getString(section, key, def, 255, path).text;
}

// Returns the file's bytes, or empty bytes when it cannot be opened.
QByteArray bytesOf(const QString &path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A path that holds no regular file reads as a file that cannot be read, at once: a named pipe would
// hold up the start until some writer came, and /dev/zero would be read until memory ran out.
TEST(OwnTextFiles, ThatAreNoRegularFilesAreRefusedWithoutWaiting) {
    // Each entry runs one reader on the path and returns true only when it behaved as on a file it
    // cannot read: the default comes back, the write returns false, or the library stays unloaded.
    const struct {
        const char *reader;
        std::function<bool(const QString &)> refused; // as it refuses a file it cannot read
    } readers[] = {
        {"settings read (the default)",
         [](const QString &path) {
             return read(path, QStringLiteral("Connect"), QStringLiteral("Local")) == QStringLiteral("D");
         }},
        {"settings write (false, nothing written)",
         [](const QString &path) {
             return !PrivateProfile::writeString(QStringLiteral("Connect"), QStringLiteral("Local"),
                                                 QStringLiteral("False"), path);
         }},
        {"string tables (not loaded)",
         [](const QString &path) {
             StringTableLibrary lib;
             return !lib.load(path) && !lib.isOpen();
         }},
    };
    for (const auto &r : readers) {
        for (const NotAFileKind kind : kNotAFileKinds) {
            // A fresh folder for each kind, so each special file is made at a path nothing else
            // has used.
            QTemporaryDir dir;
            const QString path = dir.filePath(QStringLiteral("own.txt"));
            const NotAFile file(kind, path);
            const std::string what = r.reader + std::string(" on ") + file.what();
            ASSERT_TRUE(file.made()) << what;
            // The reader runs inside finishesWithin and its result must be true; afterwards the
            // special file must not be blocked and must still be there, so no reader replaced it.
            EXPECT_TRUE(finishesWithin(what, [&] { return r.refused(path); })) << what;
            EXPECT_FALSE(file.blocked()) << what;
            EXPECT_TRUE(file.stillThere()) << what;
        }
    }
}

// A link to a regular file is read as the file.
TEST(PrivateProfile, ReadsThroughALink) {
    QTemporaryDir dir;
    const QString target = write(dir, QStringLiteral("a.ini"), "[Connect]\nLocal=False\n");
    const QString link = dir.filePath(QStringLiteral("link.ini"));
    // The link itself is not refused as a non-regular path: the read reaches the regular target's
    // value.
    ASSERT_TRUE(QFile::link(target, link));
    EXPECT_EQ(read(link, QStringLiteral("Connect"), QStringLiteral("Local")), QStringLiteral("False"));
}

TEST(PrivateProfile, ReadsWithoutRegardToCaseAndStripsBlanksAndQuotes) {
    QTemporaryDir dir;
    // One file with blanks around keys and values, leading blanks before a key, double and single
    // quotes, an empty value and CRLF ends.
    const QString path = write(dir, QStringLiteral("a.ini"),
                               "[Connect]\r\nZT8IPAddress = 10.0.0.5 \r\n  local=\"False\"\r\nEmpty=\r\n"
                               "Single='x y'\r\n[Draw]\r\nThick=3\r\n");
    EXPECT_EQ(read(path, QStringLiteral("connect"), QStringLiteral("zt8ipaddress")),
              QStringLiteral("10.0.0.5"));
    EXPECT_EQ(read(path, QStringLiteral("CONNECT"), QStringLiteral("Local")), QStringLiteral("False"));
    EXPECT_EQ(read(path, QStringLiteral("Connect"), QStringLiteral("Single")), QStringLiteral("x y"));
    EXPECT_EQ(read(path, QStringLiteral("Draw"), QStringLiteral("Thick")), QStringLiteral("3"));
    // A key asked for in the wrong section is missing even though Connect holds it.
    EXPECT_EQ(read(path, QStringLiteral("Draw"), QStringLiteral("Local")), QStringLiteral("D"));
    const auto empty = PrivateProfile::getString(QStringLiteral("Connect"), QStringLiteral("Empty"),
                                                 QStringLiteral("D"), 255, path);
    // Empty= exists with no text, so the count is 0.
    EXPECT_EQ(empty.count, 0);
    EXPECT_EQ(read(dir.filePath(QStringLiteral("missing.ini")), QStringLiteral("A"), QStringLiteral("B")),
              QStringLiteral("D"));
}

TEST(PrivateProfile, CutsAValueToTheBuffer) {
    QTemporaryDir dir;
    // A 300-character value read into a buffer of 255 is cut to 254 characters, one less than the
    // buffer, and the count matches the text.
    const QString path = write(dir, QStringLiteral("a.ini"), "[S]\nK=" + QByteArray(300, 'v') + "\n");
    const auto r = PrivateProfile::getString(QStringLiteral("S"), QStringLiteral("K"), QString(), 255, path);
    EXPECT_EQ(r.count, 254);
    EXPECT_EQ(r.text, QString(254, QLatin1Char('v')));
}

TEST(PrivateProfile, WritesReplaceInPlaceOrAppendAndKeepTheRest) {
    QTemporaryDir dir;
    const QString path = write(dir, QStringLiteral("a.ini"),
                               "; settings\n[Connect]\nLocal=True\nOther=1\n\n[Draw]\nThick=1\n");
    // Section and key match without case; the line is replaced in place with the key spelled as
    // written, so it becomes LOCAL, Database goes after the last key of Connect before its blank
    // line, and the absent New section is appended at the end with its UTF-8 value.
    EXPECT_TRUE(PrivateProfile::writeString(QStringLiteral("connect"), QStringLiteral("LOCAL"),
                                            QStringLiteral("False"), path));
    EXPECT_TRUE(PrivateProfile::writeString(QStringLiteral("Connect"), QStringLiteral("Database"),
                                            QStringLiteral("0"), path));
    EXPECT_TRUE(PrivateProfile::writeString(QStringLiteral("New"), QStringLiteral("Key"),
                                            QString::fromUtf8("\xc3\xa9t\xc3\xa9"), path));
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    EXPECT_EQ(QString::fromUtf8(f.readAll()),
              QString::fromUtf8("; settings\n[Connect]\nLOCAL=False\nOther=1\nDatabase=0\n\n[Draw]\nThick=1\n"
                                "[New]\nKey=\xc3\xa9t\xc3\xa9\n"));
}

// A value the reading would strip (blanks around it, its own quotes) is written in quotes, so a setting
// the program reads and writes back keeps its value; any other value is written as it is.
TEST(PrivateProfile, AValueWrittenReadsBackUnchanged) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("a.ini"));
    // Plain values and those with inner quotes are written bare; leading or trailing blanks, or a
    // value wrapped in a matching pair of double or single quotes, get double quotes around it; a
    // lone double quote forms no pair and stays bare.
    const struct {
        const char *value;
        const char *line;
    } cases[] = {
        {"C:/parts.mdb", "K=C:/parts.mdb"},
        {"a \"b\" c", "K=a \"b\" c"},
        {"", "K="},
        {" C:/my parts.mdb ", "K=\" C:/my parts.mdb \""},
        {"\"quoted\"", "K=\"\"quoted\"\""},
        {"'single'", "K=\"'single'\""},
        {"\"", "K=\""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.value);
        const QString value = QString::fromUtf8(c.value);
        // Each round writes the same key, so the file always holds [S] and that one line; the
        // first write creates the file.
        ASSERT_TRUE(PrivateProfile::writeString(QStringLiteral("S"), QStringLiteral("K"), value, path));
        EXPECT_EQ(read(path, QStringLiteral("S"), QStringLiteral("K"), QString()), value);
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(QString::fromUtf8(f.readAll()),
                  QStringLiteral("[S]\n") + QString::fromUtf8(c.line) + QLatin1Char('\n'));
    }
}

// Only the key written changes: every other line goes back byte for byte, one that is no UTF-8 too, with
// its own line end and the file's byte-order mark; a new line ends as the line before it.
TEST(PrivateProfile, AWriteKeepsEveryOtherByte) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("a.ini"));
    const QByteArray latin1 = "Note=M\xFCller"; // Latin-1, not UTF-8
    // A BOM and a Latin-1 line stay ahead of a CRLF section; a new key takes the CRLF of the line
    // above though a later section uses LF; a file ending without a line end gets an LF before the
    // new section; a last line without an end stays without one; a lone CR gets an LF added.
    const struct {
        const char *what;
        QByteArray before;
        const char *section;
        const char *key;
        QByteArray after;
    } cases[] = {
        {"replaced in place",
         "\xEF\xBB\xBF; own\r\n[Other]\r\n" + latin1 + "\r\n[Connect]\r\nLocal=True\r\nOther=1\r\n",
         "connect", "local",
         "\xEF\xBB\xBF; own\r\n[Other]\r\n" + latin1 + "\r\n[Connect]\r\nlocal=V\r\nOther=1\r\n"},
        {"added to its section", "[Connect]\r\nLocal=True\r\n\r\n[Other]\n" + latin1 + "\n", "Connect",
         "Database", "[Connect]\r\nLocal=True\r\nDatabase=V\r\n\r\n[Other]\n" + latin1 + "\n"},
        {"section added after a last line without its end", "[Other]\n" + latin1, "Draw", "Thick",
         "[Other]\n" + latin1 + "\n[Draw]\nThick=V\n"},
        {"a last line without its end replaced", "[Other]\n" + latin1 + "\n[Draw]\nThick=1", "Draw", "Thick",
         "[Other]\n" + latin1 + "\n[Draw]\nThick=V"},
        {"a last line that ends in a lone carriage return", latin1 + "\r", "Draw", "Thick",
         latin1 + "\r\n[Draw]\nThick=V\n"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // Removed and rewritten so each case starts from its own bytes only.
        QFile::remove(path);
        write(dir, QStringLiteral("a.ini"), c.before);
        ASSERT_TRUE(PrivateProfile::writeString(QLatin1String(c.section), QLatin1String(c.key),
                                                QStringLiteral("V"), path));
        EXPECT_EQ(bytesOf(path), c.after);
        EXPECT_EQ(read(path, QLatin1String(c.section), QLatin1String(c.key)), QStringLiteral("V"));
    }
}

// Only the file's first bytes can be its byte-order mark: on a later line the mark belongs to the key, so
// that key is found again once written and is not taken for the same name without it. A character cut
// at a line's end reads as a replacement character, not as nothing.
TEST(PrivateProfile, EachLineIsDecodedOnItsOwn) {
    QTemporaryDir dir;
    // The mark opens the file and also begins a later line, and the Cut line ends in a character
    // cut short.
    const QString path = write(dir, QStringLiteral("a.ini"),
                               "\xEF\xBB\xBF[S]\nCut=ab\xC3\n\xEF\xBB\xBFlocal=marked\nLocal=plain\n");
    const QString marked = QChar(0xFEFF) + QStringLiteral("local");
    // Local finds only the plain line: the marked line's key is U+FEFF followed by local, a
    // different name.
    EXPECT_EQ(read(path, QStringLiteral("S"), QStringLiteral("Local")), QStringLiteral("plain"));
    EXPECT_EQ(read(path, QStringLiteral("S"), marked), QStringLiteral("marked"));
    // The cut character reads as U+FFFD rather than being dropped.
    EXPECT_EQ(read(path, QStringLiteral("S"), QStringLiteral("Cut")), QStringLiteral("ab") + QChar(0xFFFD));

    ASSERT_TRUE(
        PrivateProfile::writeString(QStringLiteral("S"), QStringLiteral("Local"), QStringLiteral("V"), path));
    // A new marked key is appended with its mark written as the same three bytes, so the next read
    // finds it and the older marked key keeps its value.
    ASSERT_TRUE(PrivateProfile::writeString(QStringLiteral("S"), marked + QLatin1Char('2'),
                                            QStringLiteral("W"), path));
    EXPECT_EQ(bytesOf(path),
              "\xEF\xBB\xBF[S]\nCut=ab\xC3\n\xEF\xBB\xBFlocal=marked\nLocal=V\n\xEF\xBB\xBFlocal2=W\n");
    EXPECT_EQ(read(path, QStringLiteral("S"), marked + QLatin1Char('2')), QStringLiteral("W"));
    EXPECT_EQ(read(path, QStringLiteral("S"), marked), QStringLiteral("marked"));
}

// Bytes drawn at random, lines of any bytes and of any ends, around the section the program writes.
QByteArray randomBytes(std::mt19937 &random, int size) {
    // Bytes under 64, a quarter of the draws, become one of the ten marks at b % 10, so line ends,
    // brackets, equals signs, comment marks, quotes and blanks come often; b = 13 picks index 3,
    // ']'. Bytes 64 to 255 stay as they are, including bytes above 127.
    static const QByteArray kMarks("\n\r[]=;\"' \t");
    std::uniform_int_distribution<int> byte(0, 255);
    QByteArray out;
    for (int i = 0; i < size; ++i) {
        const int b = byte(random);
        out += b < 64 ? kMarks[b % kMarks.size()] : char(b);
    }
    return out;
}

TEST(PrivateProfile, RandomBytesAroundTheWrittenKeyComeBackUnchanged) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("a.ini"));
    // A fixed seed makes every run draw the same bytes, so a failing round can be repeated.
    std::mt19937 random(20240611);
    for (int round = 0; round < 50; ++round) {
        SCOPED_TRACE(round);
        const QByteArray before = randomBytes(random, 400);
        const QByteArray after = randomBytes(random, 400);
        // The newline before the header makes it start a line whatever before ends with; after
        // follows the section directly.
        write(dir, QStringLiteral("a.ini"), before + "\n[Connect]\nLocal=True\n" + after);
        ASSERT_TRUE(PrivateProfile::writeString(QStringLiteral("Connect"), QStringLiteral("Local"),
                                                QStringLiteral("False"), path));
        // Only True turns into False; before and after must come back byte for byte.
        ASSERT_EQ(bytesOf(path), before + "\n[Connect]\nLocal=False\n" + after);
    }
}

// A file of nothing but random bytes reads without harm, and a key written to it adds its section after
// every byte of it.
TEST(PrivateProfile, AFileOfRandomBytesKeepsThemWhenAKeyIsWritten) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("a.ini"));
    std::mt19937 random(7);
    for (int round = 0; round < 50; ++round) {
        SCOPED_TRACE(round);
        const QByteArray old = randomBytes(random, 2000);
        write(dir, QStringLiteral("a.ini"), old);
        const auto r = PrivateProfile::getString(QStringLiteral("Connect"), QStringLiteral("Local"),
                                                 QStringLiteral("D"), 255, path);
        // Reading random bytes never returns more than 254 characters, one below the buffer.
        EXPECT_LE(r.count, 254);
        ASSERT_TRUE(PrivateProfile::writeString(QStringLiteral("Grayloom Test"), QStringLiteral("Key"),
                                                QStringLiteral("Value"), path));
        const QByteArray now = bytesOf(path);
        // The old bytes stay as an unchanged prefix.
        ASSERT_TRUE(now.startsWith(old));
        const QByteArray added = now.mid(old.size());
        // The added section ends in LF or CRLF, following the file's own line ends, and the size
        // bound below allows at most one extra byte before its header.
        EXPECT_TRUE(added.endsWith("[Grayloom Test]\nKey=Value\n") ||
                    added.endsWith("[Grayloom Test]\r\nKey=Value\r\n"))
            << added.toStdString();
        EXPECT_LE(added.size(), QByteArray("\n[Grayloom Test]\r\nKey=Value\r\n").size());
        EXPECT_EQ(read(path, QStringLiteral("Grayloom Test"), QStringLiteral("Key")),
                  QStringLiteral("Value"));
    }
}

TEST(PrivateProfile, AWriteIntoAMissingFolderFails) {
    // A write into a folder that does not exist reports false.
    EXPECT_FALSE(PrivateProfile::writeString(QStringLiteral("S"), QStringLiteral("K"), QStringLiteral("V"),
                                             QStringLiteral("/nonexistent/dir/a.ini")));
}

} // namespace
