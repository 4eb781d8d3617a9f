// Damaged and hostile program files for the file version reader: PE files with truncated headers,
// offsets and sizes pointing anywhere, resource directories that point back at themselves and
// strings without their end, and ELF files with broken version notes. Every read must end without
// a crash or a sanitizer finding, and a file without version information leaves every value empty.

#include "support/FuzzInput.h"
#include "core/VersionNote.h"
#include "support/PeFixture.h"
#include "liveupdate/CFileVersionInfo.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <cstring>

using namespace vyra;
using namespace vyra::test;

namespace {

// Makes one well-formed PE file and one hand-laid ELF file, damages copies of them and gives each
// copy to a new CFileVersionInfo. initTestCase() builds the PE seed once and shows that it reads,
// since damage to an unreadable seed would prove nothing. The damaging slots work on copies and
// end in check(), which looks at the values only when the reader reports nothing available, so a
// damaged file that still yields a version passes. The number in a failure message is the fuzz
// seed, the cut length or the offset that was overwritten.
const char* const kScript = R"(1 VERSIONINFO
FILEVERSION 3,0,0,17
PRODUCTVERSION 1,2,3,4
FILEFLAGSMASK 0x3f
FILEFLAGS 0x3
FILEOS 0x40004
FILETYPE 3
FILESUBTYPE 6
BEGIN
  BLOCK "StringFileInfo"
  BEGIN
    BLOCK "041404B0"
    BEGIN
      VALUE "FileDescription", "Norsk"
    END
    BLOCK "040904B0"
    BEGIN
      VALUE "CompanyName", "Firma AS"
      VALUE "ProductName", "VYRA"
      VALUE "LegalTrademarks2", "TM"
    END
  END
  BLOCK "VarFileInfo"
  BEGIN
    VALUE "Translation", 0x414, 1200
  END
END
2 RCDATA
BEGIN
  "andre ressurser"
END
)";

// A small ELF64 file whose version note is reachable through both its program and section headers.
QByteArray elfWithVersionNote()
{
    // File header, one program header, the note at offset 120, then two section headers. Fields
    // not written below stay zero.
    QByteArray b(64 + 56 + int(sizeof(VersionNote)) + 2 * 64, '\0');
    auto put16 = [&](int at, quint16 v) { memcpy(b.data() + at, &v, 2); };
    auto put32 = [&](int at, quint32 v) { memcpy(b.data() + at, &v, 4); };
    auto put64 = [&](int at, quint64 v) { memcpy(b.data() + at, &v, 8); };
    // The literal is split because \x7F followed by E would be read as one longer hex escape. The
    // bytes after the magic mark a 64-bit, little-endian file.
    memcpy(b.data(), "\x7F" "ELF\x02\x01\x01", 7);
    put16(16, 2);
    put16(18, 62);
    put32(20, 1);
    put64(32, 64);  // program headers
    const int note = 64 + 56;
    const int sections = note + int(sizeof(VersionNote));
    put64(40, quint64(sections));
    put16(52, 64);
    put16(54, 56);
    put16(56, 1);
    put16(58, 64);
    put16(60, 2);
    put32(64, 4);  // PT_NOTE
    put64(64 + 8, note);
    put64(64 + 32, sizeof(VersionNote));
    put64(64 + 48, 4);
    const VersionNote n = makeVersionNote(2, 7, 1);
    memcpy(b.data() + note, &n, sizeof n);
    // The first section header is skipped and stays all zero, as ELF reserves index 0.
    const int s = sections + 64;
    put32(s + 4, 7);  // SHT_NOTE
    put64(s + 24, note);
    put64(s + 32, sizeof(VersionNote));
    put64(s + 48, 4);
    return b;
}

bool allEmpty(const CFileVersionInfo& v)
{
    QString all = v.FileFlags() + v.FileOS() + v.FileType() + v.FileSubType() + v.VerFile() + v.VerProduct() + v.VerStructure();
    for (int i = 0; i < 15; ++i)
        all += v.PredefinedValue(i);
    return all.isEmpty();
}

// Overwrites a 32-bit word with a value that points somewhere it should not.
QByteArray hostileWord(FuzzInput& in, QByteArray b)
{
    // A set top bit makes a resource entry's offset mean a subdirectory, so 0x80000000 leads to
    // the root and 0x80000010 just past its 16-byte header.
    static const quint32 values[] = {0,          1,          0x7FFFFFFF, 0x80000000, 0x80000010, 0x80000018,
                                     0xFFFFFFFF, 0xFFFF,     0x10000,    16,         0x1000,     0xFFFFFFF0};
    if (b.size() < 4)
        return b;
    // The highest start is size - 4, and rounding down to an even offset cannot leave the buffer:
    // 4 bytes give only offset 0.
    const int at = in.below(int(b.size()) - 3) & ~1;
    const quint32 v = in.chance(70) ? values[in.below(int(std::size(values)))] : quint32(in.below(int(b.size()) * 2));
    // A two-byte write takes the low half on a little-endian machine, so 0x80000010 becomes
    // 0x0010.
    memcpy(b.data() + at, &v, in.chance(50) ? 4 : 2);
    return b;
}

}  // namespace

class TstFuzzFileVersion : public QObject {
    Q_OBJECT

    QTemporaryDir dir;
    QByteArray pe;

    void check(const QByteArray& bytes, int round)
    {
        CFileVersionInfo v;
        v.RefreshFrom(bytes);
        if (!v.Available())
            QVERIFY2(allEmpty(v), qPrintable(QString::number(round)));
    }

private slots:
    void initTestCase()
    {
        // A skip in initTestCase() skips the whole class, so the ELF and random slots do not run
        // either.
        if (!peToolsAvailable())
            QSKIP("x86_64-w64-mingw32-windres and -ld are not installed (scripts/deps.sh --test installs them)");
        QString error;
        const QString path = buildPeFile(dir.path(), "seed.exe", QString::fromUtf8(kScript), false, &error);
        QVERIFY2(!path.isEmpty(), qPrintable(error));
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        pe = f.readAll();
        CFileVersionInfo v;
        v.RefreshFrom(pe);
        QVERIFY(v.Available());
        // Translation names 0x414 and 1200, the block 041404B0, which has no CompanyName. The name
        // must come from the other block.
        QCOMPARE(v.CompanyName(), QString("Firma AS"));
        QCOMPARE(v.PredefinedValue(14), QString("TM"));
    }

    void truncatedAtEveryLength()
    {
        // left(n) is a buffer of its own, so a sanitizer can see a read past the cut.
        for (const QByteArray& whole : {pe, elfWithVersionNote()})
            for (qsizetype n = 0; n < whole.size(); ++n)
                check(whole.left(n), int(n));
    }

    void damagedPeFiles()
    {
        for (int round = 0; round < fuzzRounds(4000); ++round) {
            FuzzInput in{quint32(round)};
            QByteArray b = pe;
            const int edits = 1 + in.below(3);
            // Edits pile up on the same copy, so a bad offset can meet a bad size.
            for (int e = 0; e < edits; ++e)
                b = in.chance(50) ? hostileWord(in, b) : in.mutate(b);
            check(b, round);
        }
    }

    void damagedElfFiles()
    {
        const QByteArray elf = elfWithVersionNote();
        CFileVersionInfo whole;
        whole.RefreshFrom(elf);
        // The undamaged note must read first, or the rounds below could pass on a file that was
        // never recognised.
        QVERIFY(whole.Available());
        QCOMPARE(whole.VerFile(), QString("2.07.0100"));
        for (int round = 0; round < fuzzRounds(4000); ++round) {
            FuzzInput in{quint32(round)};
            QByteArray b = elf;
            const int edits = 1 + in.below(3);
            for (int e = 0; e < edits; ++e)
                b = in.chance(60) ? hostileWord(in, b) : in.mutate(b);
            check(b, round);
        }
    }

    // Every directory entry of the resource tree pointed back at the root: the walk ends.
    void resourceDirectoryLoops()
    {
        int loops = 0;
        // The entries are not looked up: the word after each 4-byte step is overwritten in turn,
        // one per copy, which takes in the offset word of each aligned entry.
        for (qsizetype at = 0; at + 8 <= pe.size(); at += 4) {
            QByteArray b = pe;
            const quint32 back = 0x80000000u;
            memcpy(b.data() + at + 4, &back, 4);
            check(b, int(at));
            ++loops;
        }
        QVERIFY(loops > 0);
    }

    void randomBytes()
    {
        for (int round = 0; round < fuzzRounds(2000); ++round) {
            FuzzInput in{quint32(round)};
            QByteArray b = in.bytes(600);
            // About 30% start as PE, 30% of the rest (21%) as ELF, and 49% keep their random
            // start.
            if (in.chance(30))
                b.prepend("MZ");
            else if (in.chance(30))
                b.prepend("\x7F" "ELF\x02\x01");
            check(b, round);
        }
    }
};

QTEST_MAIN(TstFuzzFileVersion)
#include "tst_fuzz_fileversion.moc"
