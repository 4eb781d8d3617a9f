// The file version reader on Windows program and library files made at test time from resource
// scripts (windres and the PE linker of binutils-mingw-w64), and on the program's own file.

#include "core/AppState.h"
#include "support/PeFixture.h"
#include "liveupdate/CFileVersionInfo.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <chrono>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace vyra;
using namespace vyra::test;

namespace {

// The fixed part of a version resource as a resource script writes it.
struct Fixed {
    // Four comma-separated parts, pasted unchanged behind FILEVERSION. The defaults below let a
    // test name only the versions, as in Fixed{"3,0,0,17"}.
    QString fileVersion = QStringLiteral("1,0,0,0");
    QString productVersion = QStringLiteral("1,0,0,0");
    quint32 flags = 0;
    quint32 os = 0x40004;
    quint32 type = 1;
    quint32 subType = 0;
};

// Resource scripts take hexadecimal with the prefix: 262148 becomes "0x40004".
QString hexNumber(quint32 v) { return QStringLiteral("0x") + QString::number(v, 16); }

// Puts the fixed part and the blocks into one VERSIONINFO statement with resource number 1. The
// blocks must end in a line break, since the closing END follows them directly.
QString script(const Fixed& f, const QString& blocks)
{
    return QStringLiteral("1 VERSIONINFO\nFILEVERSION ") + f.fileVersion + QStringLiteral("\nPRODUCTVERSION ")
         + f.productVersion + QStringLiteral("\nFILEFLAGSMASK 0x3f\nFILEFLAGS ") + hexNumber(f.flags)
         + QStringLiteral("\nFILEOS ") + hexNumber(f.os) + QStringLiteral("\nFILETYPE ") + hexNumber(f.type)
         + QStringLiteral("\nFILESUBTYPE ") + hexNumber(f.subType) + QStringLiteral("\nBEGIN\n") + blocks
         + QStringLiteral("END\n");
}

// A string table under `key` ("041404b0") with the values, and a translation table of the
// entries given ("0x414, 1200"; none when empty).
QString tables(const QList<QPair<QString, QList<QPair<QString, QString>>>>& stringTables, const QString& translation)
{
    QString s;
    // An empty list leaves out the whole StringFileInfo block, not just its tables.
    if (!stringTables.isEmpty()) {
        s += QStringLiteral("BLOCK \"StringFileInfo\"\nBEGIN\n");
        for (const auto& [key, values] : stringTables) {
            s += QStringLiteral("BLOCK \"") + key + QStringLiteral("\"\nBEGIN\n");
            // Names and values go between the quotes without escaping, so they must hold no quote
            // or backslash.
            for (const auto& [name, value] : values)
                s += QStringLiteral("VALUE \"") + name + QStringLiteral("\", \"") + value + QStringLiteral("\"\n");
            s += QStringLiteral("END\n");
        }
        s += QStringLiteral("END\n");
    }
    if (!translation.isEmpty())
        s += QStringLiteral("BLOCK \"VarFileInfo\"\nBEGIN\nVALUE \"Translation\", ") + translation + QStringLiteral("\nEND\n");
    return s;
}

// The order is a contract: entry i belongs to PredefinedValue(i + 1), and both stringValues and
// the expected lists of stringTables_data follow it.
const QStringList kStringNames{"Comments",       "CompanyName",      "FileDescription", "FileVersion",
                               "InternalName",   "LegalCopyright",   "LegalTrademarks", "OriginalFilename",
                               "ProductName",    "ProductVersion",   "PrivateBuild",    "SpecialBuild",
                               "LegalTrademarks1", "LegalTrademarks2"};

// Gives the values in the order of kStringNames, so two lists can be compared at once. The last
// two are fetched by number: 13 is entry 12, LegalTrademarks1.
QStringList stringValues(const CFileVersionInfo& v)
{
    return {v.Comments(),       v.CompanyName(),    v.FileDescription(), v.FileVersion(),
            v.InternalName(),   v.LegalCopyright(), v.LegalTrademarks(), v.OriginalFilename(),
            v.ProductName(),    v.ProductVersion(), v.PrivateBuild(),    v.SpecialBuild(),
            v.PredefinedValue(13), v.PredefinedValue(14)};
}

// Gathers the 8 texts of the fixed part and language plus the 14 string values. The path is left
// out because it stays set when a file yields nothing.
QStringList everyText(const CFileVersionInfo& v)
{
    return QStringList{v.FileFlags(), v.FileOS(), v.FileType(), v.FileSubType(), v.VerFile(), v.VerProduct(),
                       v.VerStructure(), v.Language()}
         + stringValues(v);
}

// Counts this process's descriptors on the path by following the links in /proc/self/fd. The path
// must be absolute and free of links, since the kernel reports the resolved name. QDir::System is
// needed for descriptors that lead to a pipe.
int openDescriptorsOf(const QString& path)
{
    int n = 0;
    const QDir fds(QStringLiteral("/proc/self/fd"));
    for (const QString& fd : fds.entryList(QDir::System | QDir::Files | QDir::NoDotAndDotDot))
        if (QFile::symLinkTarget(fds.filePath(fd)) == path)
            ++n;
    return n;
}

}  // namespace

// The tests write a resource script with script() and tables(), turn it into a PE file with
// build(), and compare what CFileVersionInfo reads from it. Some then damage or replace the file.
// The temporary folder is shared by the whole run, so file names must differ from row to row.
class TstFileVersionInfo : public QObject {
    Q_OBJECT

    QTemporaryDir dir;
    // Counted up before use, giving f1.exe, f2.dll and so on; the pipe and folder names take their
    // numbers from it too.
    int m_files = 0;

    // Returns an empty path on failure, after printing the tool's error. QVERIFY cannot stand here
    // because it returns without a value, so the callers check the path themselves.
    QString build(const QString& rc, bool library = false)
    {
        QString error;
        const QString path = buildPeFile(dir.path(), QStringLiteral("f%1.%2").arg(++m_files).arg(library ? "dll" : "exe"),
                                         rc, library, &error);
        if (path.isEmpty())
            qWarning("%s", qPrintable(error));
        return path;
    }

private slots:
    void initTestCase()
    {
        // A skip in initTestCase skips the test functions too, including those that build no file.
        if (!peToolsAvailable())
            QSKIP("x86_64-w64-mingw32-windres and -ld are not installed (scripts/deps.sh --test installs them)");
    }

    void fixedPart_data()
    {
        QTest::addColumn<QString>("fileVersion");
        QTest::addColumn<QString>("productVersion");
        QTest::addColumn<quint32>("flags");
        QTest::addColumn<quint32>("os");
        QTest::addColumn<quint32>("type");
        QTest::addColumn<quint32>("subType");
        QTest::addColumn<QStringList>("texts");  // VerFile, VerProduct, FileFlags, FileOS, FileType, FileSubType
        // The typed parameters turn plain literals such as 0 into quint32; QTest requires the
        // streamed types to match the columns.
        auto row = [](const char* name, const char* file, const char* product, quint32 flags, quint32 os, quint32 type,
                      quint32 sub, QStringList texts) {
            QTest::newRow(name) << QString(file) << QString(product) << flags << os << type << sub << texts;
        };
        // Versions: a last part whose high half is 0 gets four digits, otherwise two and two.
        row("3.0.0.17", "3,0,0,17", "1,2,3,4", 0, 0x40004, 1, 0,
            {"3.00.0017", "1.02.0304", "", "NT-Win32", "Application", ""});
        // The third part, 2600, is not 0, so the last two parts are joined with at least two
        // digits each: 2600 and 5512. In the product version 12 and 5 become "1205".
        row("5.1.2600.5512", "5,1,2600,5512", "1,10,12,5", 0x3, 0x10001, 2, 0,
            {"5.01.26005512", "1.10.1205", "Debug PreRel", "DOS-Win16", "DLL", ""});
        // The widths are minimums. With a third part of 0, 65535 fills five places instead of
        // four; 32768 and 1 give "32768" and "01".
        row("parts above 32767 unsigned", "40000,65535,0,65535", "1,0,32768,1", 0x20, 0x10004, 3, 0,
            {"40000.65535.65535", "1.00.3276801", "Special", "DOS-Win32", "Driver", "Unknown"});
        // The six words come in the order of their bits, from 0x1 to 0x20, with a space between
        // them. The product version's 1 and 0 give "0100".
        row("every flag", "0,0,0,0", "0,0,1,0", 0x3F, 0x20002, 3, 1,
            {"0.00.0000", "0.00.0100", "Debug PreRel Patched Private Info Special", "OS/2-16 PM-16", "Driver", "Printer drv"});
        row("patched", "1,0,0,0", "1,0,0,0", 0x4, 0x30003, 3, 2,
            {"1.00.0000", "1.00.0000", "Patched", "OS/2-16 PM-32", "Driver", "Keyboard drv"});
        // The system needs a known pair of halves: 0x4 alone is "Unknown", while 0x40004 and
        // 0x10004 have names.
        row("private", "1,0,0,0", "1,0,0,0", 0x8, 0x4, 3, 3,
            {"1.00.0000", "1.00.0000", "Private", "Unknown", "Driver", "Language drv"});
        row("info", "1,0,0,0", "1,0,0,0", 0x10, 0, 3, 4, {"1.00.0000", "1.00.0000", "Info", "Unknown", "Driver", "Display drv"});
        row("debug", "1,0,0,0", "1,0,0,0", 0x1, 0x40004, 3, 5, {"1.00.0000", "1.00.0000", "Debug", "NT-Win32", "Driver", "Mouse drv"});
        row("pre-release", "1,0,0,0", "1,0,0,0", 0x2, 0x40004, 3, 6,
            {"1.00.0000", "1.00.0000", "PreRel", "NT-Win32", "Driver", "Network drv"});
        // Bit 0x40 lies outside the mask 0x3f that script() writes and adds no word.
        row("a bit beyond the words", "1,0,0,0", "1,0,0,0", 0x40, 0x40004, 3, 7,
            {"1.00.0000", "1.00.0000", "", "NT-Win32", "Driver", "System drv"});
        row("installable", "1,0,0,0", "1,0,0,0", 0, 0x40004, 3, 8, {"1.00.0000", "1.00.0000", "", "NT-Win32", "Driver", "Installable"});
        row("sound", "1,0,0,0", "1,0,0,0", 0, 0x40004, 3, 9, {"1.00.0000", "1.00.0000", "", "NT-Win32", "Driver", "Sound drv"});
        row("comm", "1,0,0,0", "1,0,0,0", 0, 0x40004, 3, 10, {"1.00.0000", "1.00.0000", "", "NT-Win32", "Driver", "Comm drv"});
        // Driver sub-types have names up to 10. Beyond that the text is empty, whereas driver
        // sub-type 0 reads "Unknown".
        row("driver sub-type 11", "1,0,0,0", "1,0,0,0", 0, 0x40004, 3, 11, {"1.00.0000", "1.00.0000", "", "NT-Win32", "Driver", ""});
        // Unlike a driver's, a font's sub-type 0 gives an empty text.
        row("font sub-type 0", "1,0,0,0", "1,0,0,0", 0, 0x40004, 4, 0, {"1.00.0000", "1.00.0000", "", "NT-Win32", "Font", ""});
        row("raster font", "1,0,0,0", "1,0,0,0", 0, 0x40004, 4, 1, {"1.00.0000", "1.00.0000", "", "NT-Win32", "Font", "Raster Font"});
        row("vector font", "1,0,0,0", "1,0,0,0", 0, 0x40004, 4, 2, {"1.00.0000", "1.00.0000", "", "NT-Win32", "Font", "Vector Font"});
        row("TrueType font", "1,0,0,0", "1,0,0,0", 0, 0x40004, 4, 3,
            {"1.00.0000", "1.00.0000", "", "NT-Win32", "Font", "TrueType Font"});
        row("font sub-type 4", "1,0,0,0", "1,0,0,0", 0, 0x40004, 4, 4, {"1.00.0000", "1.00.0000", "", "NT-Win32", "Font", ""});
        // Sub-types are named for drivers and fonts only: 6 would be "Network drv" for a driver
        // but is empty here.
        row("VxD", "1,0,0,0", "1,0,0,0", 0, 0x40004, 5, 6, {"1.00.0000", "1.00.0000", "", "NT-Win32", "VxD", ""});
        row("static library", "1,0,0,0", "1,0,0,0", 0, 0x40004, 7, 3, {"1.00.0000", "1.00.0000", "", "NT-Win32", "Lib", ""});
        row("type 0", "1,0,0,0", "1,0,0,0", 0, 0x40004, 0, 1, {"1.00.0000", "1.00.0000", "", "NT-Win32", "Unknown", ""});
        // 6 is a gap between VxD (5) and the static library (7), so it reads as "Unknown" like 0
        // and 8.
        row("type 6", "1,0,0,0", "1,0,0,0", 0, 0x40004, 6, 1, {"1.00.0000", "1.00.0000", "", "NT-Win32", "Unknown", ""});
        row("type 8", "1,0,0,0", "1,0,0,0", 0, 0x40004, 8, 0, {"1.00.0000", "1.00.0000", "", "NT-Win32", "Unknown", ""});
    }
    void fixedPart()
    {
        QFETCH(QString, fileVersion);
        QFETCH(QString, productVersion);
        QFETCH(quint32, flags);
        QFETCH(quint32, os);
        QFETCH(quint32, type);
        QFETCH(quint32, subType);
        QFETCH(QStringList, texts);
        // Type 2 is also linked as a library, so the DLL row reads a real DLL and the others a
        // program file.
        const QString path = build(script(Fixed{fileVersion, productVersion, flags, os, type, subType},
                                          tables({{"040904b0", {{"CompanyName", "Firma AS"}}}}, "0x409, 1200")),
                                   type == 2);
        QVERIFY(!path.isEmpty());
        CFileVersionInfo v;
        v.setFullPathName(path);
        QCOMPARE(v.FullPathName(), path);
        QVERIFY(v.Available());
        QCOMPARE((QStringList{v.VerFile(), v.VerProduct(), v.FileFlags(), v.FileOS(), v.FileType(), v.FileSubType()}), texts);
        QCOMPARE(v.VerStructure(), QString("1.0"));
        QCOMPARE(v.CompanyName(), QString("Firma AS"));
        // Checked while v is still alive: the descriptor must be closed by the read itself, not by
        // the destructor.
        QCOMPARE(openDescriptorsOf(path), 0);
    }

    void stringTables_data()
    {
        QTest::addColumn<QString>("blocks");
        QTest::addColumn<QString>("language");
        QTest::addColumn<QStringList>("values");  // in the order of kStringNames
        QList<QPair<QString, QString>> all;
        QStringList allValues;
        for (const QString& n : kStringNames) {
            // The company name carries letters outside ASCII, so the row also covers the way from
            // script to UTF-16 and back.
            all << qMakePair(n, n == "CompanyName" ? QString("Låsesmed Ærlig & Sønn AS") : n + " verdi");
            allValues << all.last().second;
        }
        // The table's key is the translation pair in hexadecimal: 0x414 gives "0414" and 1200 is
        // 0x4B0, together "041404B0". The lower-case key in the file must match too.
        QTest::newRow("every value, Norwegian, key in lower case")
            << tables({{"041404b0", all}}, "0x414, 1200") << "Norwegian Bokmal (Norway)" << allValues;
        QTest::newRow("a table under 1033 only")
            << tables({{"040904B0", {{"CompanyName", "Firma AS"}, {"ProductName", "VYRA"}}}}, "0x409, 1200")
            << "English (United States)" << QStringList{"", "Firma AS", "", "", "", "", "", "", "VYRA", "", "", "", "", ""};
        // The Norwegian table has no company name, so the reader changes to 1033 (0x409) as a
        // whole. Values are not mixed: "VYRA norsk" is dropped and ProductName stays empty.
        QTest::newRow("company name only under 1033: every value from there")
            << tables({{"041404B0", {{"FileDescription", "Norsk"}, {"ProductName", "VYRA norsk"}}},
                       {"040904B0", {{"CompanyName", "Firma AS"}, {"FileDescription", "English"}}}},
                      "0x414, 1200")
            << "Norwegian Bokmal (Norway)"
            << QStringList{"", "Firma AS", "English", "", "", "", "", "", "", "", "", "", "", ""};
        // The table under 1033 has character set 0x4E4 (1252), not the translation's 0x4B0, so it
        // is not found and the reader stays with the Norwegian table.
        QTest::newRow("no company name anywhere: the language's own table")
            << tables({{"041404B0", {{"FileDescription", "Norsk"}}}, {"040904E4", {{"CompanyName", "Annen tegntabell"}}}},
                      "0x414, 1200")
            << "Norwegian Bokmal (Norway)" << QStringList{"", "", "Norsk", "", "", "", "", "", "", "", "", "", "", ""};
        // Only the pair 0x1234, 1200 is used, giving the key "123404B0"; the second pair is passed
        // over although its table exists.
        QTest::newRow("the first translation counts; a language without a name")
            << tables({{"123404B0", {{"CompanyName", "Ukjent"}}}, {"040904B0", {{"CompanyName", "Firma AS"}}}},
                      "0x1234, 1200, 0x409, 1200")
            << "" << QStringList{"", "Ukjent", "", "", "", "", "", "", "", "", "", "", "", ""};
        // Without a translation there is no key to look up, and the table under 1033 is not tried
        // in its place.
        QTest::newRow("no translation table")
            << tables({{"040904B0", {{"CompanyName", "Firma AS"}}}}, "") << ""
            << QStringList(kStringNames.size(), QString());
        // The language name comes from the translation alone and needs no string table.
        QTest::newRow("no string table") << tables({}, "0x409, 1200") << "English (United States)"
                                         << QStringList(kStringNames.size(), QString());
    }
    void stringTables()
    {
        QFETCH(QString, blocks);
        QFETCH(QString, language);
        QFETCH(QStringList, values);
        const QString path = build(script(Fixed{"2,5,0,1", "2,5,0,1"}, blocks));
        QVERIFY(!path.isEmpty());
        CFileVersionInfo v;
        v.setFullPathName(path);
        QVERIFY(v.Available());
        QCOMPARE(v.VerFile(), QString("2.05.0001"));
        QCOMPARE(v.Language(), language);
        QCOMPARE(stringValues(v), values);
        QCOMPARE(v.PredefinedValue(0), language);
        // Number 0 is the language, so the strings are shifted by one: 1 is values[0] and 14 is
        // values[13].
        for (int i = 1; i < 15; ++i)
            QCOMPARE(v.PredefinedValue(i), values[i - 1]);
    }

    void predefinedNames()
    {
        QCOMPARE(CFileVersionInfo::PredefinedName(0), QString("Language"));
        QCOMPARE(CFileVersionInfo::PredefinedName(2), QString("Company Name"));
        QCOMPARE(CFileVersionInfo::PredefinedName(8), QString("Original Filename"));
        QCOMPARE(CFileVersionInfo::PredefinedName(13), QString("LegalTrademarks1"));
        QCOMPARE(CFileVersionInfo::PredefinedName(14), QString("LegalTrademarks2"));
        // Valid numbers run from 0 to 14. Those just outside and the smallest int give an empty
        // text, also on an object that has read nothing.
        for (int which : {-1, 15, std::numeric_limits<int>::min()}) {
            QCOMPARE(CFileVersionInfo::PredefinedName(which), QString());
            QCOMPARE(CFileVersionInfo().PredefinedValue(which), QString());
        }
    }

    // Every read replaces every value; a file without version information leaves them all empty.
    void filesWithoutVersionInformation_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("no version resource") << "resource";
        QTest::newRow("no PE file") << "text";
        QTest::newRow("a PE header cut off") << "cut";
        QTest::newRow("missing") << "missing";
    }
    void filesWithoutVersionInformation()
    {
        QFETCH(QString, kind);
        const QString good = build(script(Fixed{"3,0,0,17"}, tables({{"040904B0", {{"CompanyName", "Firma AS"}}}}, "0x409, 1200")));
        QVERIFY(!good.isEmpty());
        QString path = dir.filePath(kind);
        if (kind == "resource") {
            // A sound program file with a resource section that holds raw data but no version.
            path = build("1 RCDATA\nBEGIN\n\"ingen versjon\"\nEND\n");
            QVERIFY(!path.isEmpty());
        } else if (kind == "text" || kind == "cut") {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            QFile g(good);
            QVERIFY(g.open(QIODevice::ReadOnly));
            // The text begins with "MZ" like a real program. The cut file keeps the first 0x90
            // (144) bytes of the good one.
            f.write(kind == "text" ? QByteArray("MZ ikke et program\n") : g.read(0x90));
        }
        CFileVersionInfo v;
        // Reading the good file first fills the values; otherwise the empty texts below would not
        // show that the second read clears them.
        v.setFullPathName(good);
        QVERIFY(v.Available());
        QCOMPARE(v.VerFile(), QString("3.00.0017"));
        v.setFullPathName(path);
        QCOMPARE(v.FullPathName(), path);
        QVERIFY(!v.Available());
        QCOMPARE(everyText(v), QStringList(everyText(v).size(), QString()));

        // Refresh reads the stored path again: the version information that has come meanwhile.
        QFile::remove(path);
        // QFile::copy does not overwrite, hence the remove before it. For the missing file the
        // remove fails, and its result is ignored.
        QVERIFY(QFile::copy(good, path));
        v.Refresh();
        QVERIFY(v.Available());
        QCOMPARE(v.CompanyName(), QString("Firma AS"));
    }

    // Only regular files are read, and without waiting: a named pipe with no writer would hold the
    // reader for ever. Should the reader wait, a writer comes after a while and lets it go.
    void readsRegularFilesOnly_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("named pipe") << "fifo";
        QTest::newRow("folder") << "folder";
    }
    void readsRegularFilesOnly()
    {
        QFETCH(QString, kind);
        const QString good = build(script(Fixed{"3,0,0,17"}, tables({{"040904B0", {{"CompanyName", "Firma AS"}}}}, "0x409, 1200")));
        QVERIFY(!good.isEmpty());
        const QString path = dir.filePath(kind + QString::number(++m_files));
        if (kind == "fifo")
            QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        else
            QVERIFY(QDir().mkpath(path));
        CFileVersionInfo v;
        v.setFullPathName(good);
        QVERIFY(v.Available());
        // Shared by both threads: done says that the reader has returned, released that the writer
        // found it holding the pipe.
        std::atomic<bool> done{false};
        std::atomic<bool> released{false};
        // Looks at done every 10 ms for up to 300 rounds, about 3 seconds, so a quick reader costs
        // hardly any time and a stuck one is let go instead of hanging the run.
        std::thread writer([&] {
            for (int i = 0; i < 300 && !done; ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            if (done || kind != "fifo")
                return;
            // A non-blocking open for writing fails on a pipe that nobody has open for reading, so
            // success proves that the reader is waiting there.
            const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_NONBLOCK);
            if (fd >= 0) {
                released = true;
                ::close(fd);
            }
        });
        v.setFullPathName(path);
        // Set before the join, or the thread would sleep through its full 3 seconds. The join
        // comes before the checks because a failed one returns, and destroying a thread not yet
        // joined ends the program.
        done = true;
        writer.join();
        QVERIFY2(!released, "the reader waited for a writer");
        QCOMPARE(v.FullPathName(), path);
        QVERIFY(!v.Available());
        QCOMPARE(everyText(v), QStringList(everyText(v).size(), QString()));
        QCOMPARE(openDescriptorsOf(path), 0);
    }

    // A block is held to its parent block: a string that claims to run past the end of its table
    // gives no value, though the bytes behind the table are there to read.
    void aBlockRunningPastItsParentGivesNoValue_data()
    {
        QTest::addColumn<int>("longer");  // bytes added to the string block's length
        QTest::addColumn<QString>("company");
        QTest::newRow("as built") << 0 << "Firma AS";
        QTest::newRow("4 bytes past its table") << 4 << "";
    }
    void aBlockRunningPastItsParentGivesNoValue()
    {
        QFETCH(int, longer);
        QFETCH(QString, company);
        // CompanyName is put last in its table, so added length reaches beyond the table and not
        // into a neighbouring string.
        const QString path = build(script(Fixed{"3,0,0,17"},
                                          tables({{"040904B0", {{"ProductName", "VYRA"}, {"CompanyName", "Firma AS"}}}},
                                                 "0x409, 1200")));
        QVERIFY(!path.isEmpty());
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadWrite));
        QByteArray bytes = f.readAll();
        const QString key = "CompanyName";
        const QByteArray utf16(reinterpret_cast<const char*>(key.utf16()), key.size() * 2);
        // A block starts with three 16-bit words, its length first, and the key follows, so the
        // length lies 6 bytes before the key. A key not found gives -7, which the check below
        // catches.
        const qsizetype at = bytes.indexOf(utf16) - 6;
        QVERIFY(at > 0);
        // The length is stored low byte first. The quint8 casts keep a byte of 0x80 or more from
        // being extended to a negative number.
        const int length = quint8(bytes[at]) | (quint8(bytes[at + 1]) << 8);
        bytes[at] = char((length + longer) & 0xFF);
        bytes[at + 1] = char((length + longer) >> 8);
        // readAll left the position at the end; without the seek the changed bytes would be
        // appended instead of replacing the old ones.
        QVERIFY(f.seek(0));
        QCOMPARE(f.write(bytes), bytes.size());
        f.close();
        CFileVersionInfo v;
        v.setFullPathName(path);
        QVERIFY(v.Available());
        QCOMPARE(v.CompanyName(), company);
        // Only the overlong string is lost: its neighbour in the same table and the fixed part are
        // still read.
        QCOMPARE(v.ProductName(), QString("VYRA"));
        QCOMPARE(v.VerFile(), QString("3.00.0017"));
    }

    // A name whose full path cannot be formed changes nothing; a relative one is made full.
    void namesThatAreNoFullPath()
    {
        const QString good = build(script(Fixed{"3,0,0,17"}, tables({{"040904B0", {{"CompanyName", "Firma AS"}}}}, "0x409, 1200")));
        QVERIFY(!good.isEmpty());
        CFileVersionInfo v;
        v.setFullPathName(QString());
        QCOMPARE(v.FullPathName(), QString());
        QVERIFY(!v.Available());
        const QString before = QDir::currentPath();
        // The relative name is resolved against the current folder, which is put back straight
        // after the call, before the checks on the result.
        QVERIFY(QDir::setCurrent(dir.path()));
        v.setFullPathName(QFileInfo(good).fileName());
        QVERIFY(QDir::setCurrent(before));
        QCOMPARE(v.FullPathName(), good);
        QVERIFY(v.Available());
        // The 1 taken off is for the slash: folder, slash and name together make exactly 260
        // characters.
        const QString tooLong = dir.filePath(QString(260 - dir.path().size() - 1, QChar('x')));
        QCOMPARE(tooLong.size(), 260);
        // A name with a null character inside and one of 260 characters are turned down, and the
        // path and values of the last good file stay.
        for (const QString& bad : {QString("vyra") + QChar(0) + QString(".exe"), tooLong}) {
            v.setFullPathName(bad);
            QCOMPARE(v.FullPathName(), good);
            QVERIFY(v.Available());
            QCOMPARE(v.CompanyName(), QString("Firma AS"));
        }
        // 259 characters is the longest path accepted. It is stored although no such file exists,
        // and the old values are cleared, unlike with a rejected name.
        const QString longest = tooLong.left(259);
        v.setFullPathName(longest);
        QCOMPARE(v.FullPathName(), longest);
        QVERIFY(!v.Available());
        QCOMPARE(v.CompanyName(), QString());
    }

    // The program's own file carries the build's version in its version note.
    void readsTheProgramsOwnVersion()
    {
        CFileVersionInfo v;
        const QString self = QCoreApplication::applicationFilePath();
        QFile f(self);
        QVERIFY(f.open(QIODevice::ReadOnly));
        // Takes the file's bytes instead of a path, which is why FullPathName is still empty at
        // the end.
        v.RefreshFrom(f.readAll());
        QVERIFY(v.Available());
        // Versions 1.48.0 and 1.48.3 are written "1.48.0000" and "1.48.0300".
        const int patch = programVersionRevision();
        // The patch number is the third part and the fourth is 0. For patch 3 that gives "03" and
        // "00"; for patch 0 the high half is 0, so four digits are written.
        QCOMPARE(v.VerFile(), QStringLiteral("%1.%2.").arg(programVersionMajor()).arg(programVersionMinor(), 2, 10, QChar('0'))
                                  + (patch == 0 ? QStringLiteral("0000") : QStringLiteral("%1").arg(patch, 2, 10, QChar('0')) + "00"));
        QCOMPARE(v.VerProduct(), v.VerFile());
        QCOMPARE(v.FileType(), QString("Application"));
        QCOMPARE(v.FileOS(), QString("Unknown"));
        QCOMPARE(v.FileFlags(), QString());
        QCOMPARE(v.Language(), QString());
        QCOMPARE(v.FullPathName(), QString());
    }
};

QTEST_MAIN(TstFileVersionInfo)
#include "tst_fileversioninfo.moc"
