/*
 * Reads the version information of a Windows PE or Linux ELF program file and turns it into
 * display texts. Refresh opens the stored path and RefreshFrom takes bytes in memory; both clear
 * the old values first and then give readFrom a VersionBytes view. readFrom looks for a PE version
 * resource and, failing that, for an ELF version note, then decodes the fixed part that either can
 * carry. A resource is also searched as a tree of blocks for its string values. Offsets found in
 * the file are range-checked before use, and damage leads to empty results.
 */
#include "liveupdate/CFileVersionInfo.h"

#include "core/VersionNote.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QStringList>

#include <optional>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vyra {

// Every read of the file's bytes goes through this view, which answers nothing outside them. A
// file is read in the pieces the reader asks for, never whole: a program file may be large, and
// only its headers and the version resource matter.
class VersionBytes {
public:
    // The view points at the bytes or the file and owns neither, so whichever was given has to
    // outlive it. The size is taken once here and bounds the later reads.
    explicit VersionBytes(const QByteArray& data) : m_data(&data), m_size(data.size()) {}
    explicit VersionBytes(QFile& file) : m_file(&file), m_size(file.size()) {}
    qint64 size() const { return m_size; }
    bool has(qint64 offset, qint64 length) const
    {
        // The length is compared with what remains after offset and not added to it, so huge
        // numbers from a damaged file cannot overflow. With size 100, offset 98 and length 4 fail
        // because 4 > 2, while offset 100 and length 0 pass.
        return offset >= 0 && length >= 0 && offset <= size() && length <= size() - offset;
    }
    std::optional<std::uint16_t> u16(qint64 offset) const
    {
        const QByteArray b = mid(offset, 2);
        if (b.size() != 2)
            return std::nullopt;
        const auto* p = reinterpret_cast<const unsigned char*>(b.constData());
        // The low byte comes first whatever the host's own byte order: the bytes 09 04 give
        // 0x0409.
        return std::uint16_t(p[0] | (p[1] << 8));
    }
    std::optional<std::uint32_t> u32(qint64 offset) const
    {
        const QByteArray b = mid(offset, 4);
        if (b.size() != 4)
            return std::nullopt;
        const auto* p = reinterpret_cast<const unsigned char*>(b.constData());
        // Each byte is widened to unsigned before its shift; as an int, a byte of 0x80 or more
        // shifted by 24 would reach the sign bit.
        return std::uint32_t(p[0]) | (std::uint32_t(p[1]) << 8) | (std::uint32_t(p[2]) << 16) | (std::uint32_t(p[3]) << 24);
    }
    std::optional<std::uint64_t> u64(qint64 offset) const
    {
        const auto lo = u32(offset);
        const auto hi = u32(offset + 4);
        if (!lo || !hi)
            return std::nullopt;
        return std::uint64_t(*lo) | (std::uint64_t(*hi) << 32);
    }
    bool startsWith(qint64 offset, const char* text, qint64 length) const
    {
        const QByteArray b = mid(offset, length);
        return b.size() == length && memcmp(b.constData(), text, size_t(length)) == 0;
    }
    // The bytes at offset; empty unless all of them are there.
    QByteArray mid(qint64 offset, qint64 length) const
    {
        if (!has(offset, length))
            return {};
        if (m_data)
            return m_data->mid(offset, length);
        // The headers are read a few bytes at a time: one window of the file serves many reads.
        if (offset < m_windowAt || offset + length > m_windowAt + m_window.size()) {
            if (!m_file->seek(offset))
                return {};
            m_windowAt = offset;
            // Loads at least 4096 bytes from offset on, or the whole length when that is larger,
            // but not past the size taken at the start. After a read at 0, the field at 0x3C comes
            // out of the same window.
            m_window = m_file->read(std::min(std::max(length, kWindow), size() - offset));
        }
        // A read that comes up short leaves the window smaller than the request; the answer is
        // then empty, not partial.
        const QByteArray b = m_window.mid(offset - m_windowAt, length);
        return b.size() == length ? b : QByteArray();
    }

private:
    static constexpr qint64 kWindow = 4096;
    const QByteArray* m_data = nullptr;
    QFile* m_file = nullptr;
    qint64 m_size = 0;
    mutable qint64 m_windowAt = 0;
    mutable QByteArray m_window;
};

namespace {

using Bytes = VersionBytes;

// A version resource begins with a block whose length is 16 bits: nothing past that is read.
constexpr qint64 kLargestVersionResource = 0xFFFF;

constexpr std::uint32_t kResourceTypeVersion = 16;
// In a resource directory entry this bit marks a text name in the name field and a subdirectory in
// the target field.
constexpr std::uint32_t kHighBit = 0x80000000u;

// The version resource of a PE/COFF file: the data of the first language of the version resource
// (name 1 when there is one). The directory is walked its three levels deep and no further, so a
// directory that points back at itself cannot make the walk go round.
QByteArray peVersionResource(const Bytes& b)
{
    if (!b.startsWith(0, "MZ", 2))
        return {};
    // The DOS header holds the offset of the PE signature at 0x3C. After the signature come the
    // 20-byte COFF header, the optional header and the section table, in that order.
    const auto lfanew = b.u32(0x3C);
    if (!lfanew || !b.startsWith(*lfanew, "PE\0\0", 4))
        return {};
    const qint64 coff = qint64(*lfanew) + 4;
    const auto sections = b.u16(coff + 2);
    const auto optionalSize = b.u16(coff + 16);
    if (!sections || !optionalSize)
        return {};
    const qint64 optional = coff + 20;
    const auto magic = b.u16(optional);
    if (!magic)
        return {};
    // PE32 (0x10B) and PE32+ (0x20B) keep the number of data directories at different offsets.
    // Resources are the third directory, index 2, of 8 bytes each, so for PE32 the entry lies at
    // optional + 92 + 4 + 16 = optional + 112.
    qint64 countAt = 0;
    if (*magic == 0x10B)
        countAt = optional + 92;
    else if (*magic == 0x20B)
        countAt = optional + 108;
    else
        return {};
    const auto directories = b.u32(countAt);
    const qint64 resourceEntry = countAt + 4 + 2 * 8;
    // The entry also has to end within the declared optional header, since the section table
    // starts right after it.
    if (!directories || *directories < 3 || resourceEntry + 8 > optional + *optionalSize)
        return {};
    const auto resourceRva = b.u32(resourceEntry);
    const auto resourceSize = b.u32(resourceEntry + 4);
    if (!resourceRva || !resourceSize || *resourceRva == 0 || *resourceSize == 0)
        return {};

    const qint64 sectionTable = optional + *optionalSize;
    // Turns an address in the loaded image into a file offset, or -1 unless length bytes are
    // there. With a section at address 0x5000 whose data lies at 0x2000 in the file, address
    // 0x5010 becomes 0x2010. Only the part of a section backed by raw data counts, as the rest has
    // no bytes in the file.
    auto fileOffset = [&](std::uint32_t rva, qint64 length) -> qint64 {
        for (int i = 0; i < *sections; ++i) {
            const qint64 s = sectionTable + qint64(i) * 40;
            const auto address = b.u32(s + 12);
            const auto rawSize = b.u32(s + 16);
            const auto rawAt = b.u32(s + 20);
            if (!address || !rawSize || !rawAt)
                return -1;
            if (rva >= *address && qint64(rva) - *address < qint64(*rawSize)) {
                const qint64 at = qint64(*rawAt) + (qint64(rva) - *address);
                return b.has(at, length) ? at : -1;
            }
        }
        return -1;
    };
    const qint64 root = fileOffset(*resourceRva, 16);
    if (root < 0)
        return {};

    // The offset of the chosen entry's target under a directory, or -1.
    auto entry = [&](qint64 directory, bool wantDirectory, std::optional<std::uint32_t> id,
                     bool anyWhenMissing) -> qint64 {
        // A directory is a 16-byte header, with the numbers of named and numbered entries at 12
        // and 14, followed by entries of 8 bytes: name, then target.
        const auto named = b.u16(directory + 12);
        const auto ids = b.u16(directory + 14);
        if (!named || !ids)
            return -1;
        const int count = *named + *ids;
        qint64 fallback = -1;
        for (int i = 0; i < count; ++i) {
            const auto name = b.u32(directory + 16 + qint64(i) * 8);
            const auto target = b.u32(directory + 20 + qint64(i) * 8);
            if (!name || !target)
                return -1;
            // Entries of the wrong kind are passed over: the type and name levels need a
            // subdirectory, the language level a data entry.
            if (bool(*target & kHighBit) != wantDirectory)
                continue;
            // Targets count from the root directory, not from the directory that holds them. A
            // directory header and a data entry both take 16 bytes, so one check serves either.
            const qint64 at = root + (*target & ~kHighBit);
            if (!b.has(at, 16))
                continue;
            // Without an id the first usable entry wins. With one, a text name cannot match, and
            // the first usable entry is kept as a fallback where the caller allows it.
            if (!id || (!(*name & kHighBit) && *name == *id))
                return at;
            if (anyWhenMissing && fallback < 0)
                fallback = at;
        }
        return fallback;
    };
    // The type has to be exactly 16, the name is 1 if present and otherwise the first, and the
    // language is the first.
    const qint64 types = entry(root, true, kResourceTypeVersion, false);
    if (types < 0)
        return {};
    const qint64 names = entry(types, true, 1u, true);
    if (names < 0)
        return {};
    const qint64 data = entry(names, false, std::nullopt, true);
    if (data < 0)
        return {};
    const auto dataRva = b.u32(data);
    const auto dataSize = b.u32(data + 4);
    if (!dataRva || !dataSize || *dataSize == 0)
        return {};
    // The data entry holds an image address, unlike the directory targets, so it goes through the
    // section table again. The full size has to be in the file even when the result is cut to
    // 65535 bytes.
    const qint64 at = fileOffset(*dataRva, *dataSize);
    return at < 0 ? QByteArray() : b.mid(at, std::min<qint64>(*dataSize, kLargestVersionResource));
}

// The fixed part held in the version note of an ELF file (notes found through the section
// headers, or through the program headers of a file whose section headers are gone).
QByteArray elfVersionNote(const Bytes& b)
{
    if (!b.startsWith(0, "\x7F" "ELF", 4) || !b.has(0, 6))
        return {};
    const auto cls = b.mid(4, 1).at(0);
    const auto order = b.mid(5, 1).at(0);
    // Byte 4 is 1 for 32-bit and 2 for 64-bit files; byte 5 is 1 for little-endian. Big-endian
    // files are refused because the view's readers take the low byte first.
    if ((cls != 1 && cls != 2) || order != 1)
        return {};
    const bool wide = cls == 2;
    // Offsets and sizes take 8 bytes in a 64-bit file and 4 in a 32-bit one; both come out as 64
    // bits, so the code below needs no second version.
    auto word = [&](qint64 at) -> std::optional<std::uint64_t> {
        if (wide)
            return b.u64(at);
        const auto v = b.u32(at);
        return v ? std::optional<std::uint64_t>(*v) : std::nullopt;
    };

    // The version note among the notes of one area of the file.
    auto scan = [&](std::uint64_t offset, std::uint64_t size, std::uint64_t align) -> QByteArray {
        // Compared while still unsigned, because a large 64-bit value from the file would turn
        // negative as a qint64.
        if (offset > std::uint64_t(b.size()) || size > std::uint64_t(b.size()) - offset)
            return {};
        const qint64 pad = align == 8 ? 8 : 4;
        qint64 at = qint64(offset);
        const qint64 end = qint64(offset + size);
        while (at + 12 <= end) {
            const qint64 nameSize = *b.u32(at);
            const qint64 descSize = *b.u32(at + 4);
            const std::uint32_t type = *b.u32(at + 8);
            const qint64 name = at + 12;
            // Name and descriptor are each padded. With pad 4 a name of 5 bytes takes 8, so the
            // descriptor starts 20 bytes after the start of the note. next lies at least 12 bytes
            // past at, so the loop comes to an end.
            const qint64 desc = name + ((nameSize + pad - 1) / pad) * pad;
            const qint64 next = desc + ((descSize + pad - 1) / pad) * pad;
            // A note that runs past its area, padding included, ends the scan of this area only;
            // the loops below go on to the next header.
            if (desc > end || next > end || descSize > end - desc)
                return {};
            if (type == kVersionNoteType && nameSize == qint64(sizeof(kVersionNoteOwner))
                && b.startsWith(name, kVersionNoteOwner, nameSize) && descSize >= kFixedFileInfoSize)
                return b.mid(desc, kFixedFileInfoSize);
            at = next;
        }
        return {};
    };

    // Section headers: SHT_NOTE (7).
    const auto shoff = word(wide ? 0x28 : 0x20);
    const auto shentsize = b.u16(wide ? 0x3A : 0x2E);
    const auto shnum = b.u16(wide ? 0x3C : 0x30);
    // The entry size given by the file is used as the stride and may be larger than the known
    // layout; a smaller one would lack fields that are read below.
    if (shoff && shentsize && shnum && *shoff != 0 && *shentsize >= (wide ? 64 : 40)) {
        for (int i = 0; i < *shnum; ++i) {
            if (*shoff > std::uint64_t(b.size()))
                break;
            const qint64 s = qint64(*shoff) + qint64(i) * *shentsize;
            const auto type = b.u32(s + 4);
            const auto offset = word(s + (wide ? 0x18 : 0x10));
            const auto size = word(s + (wide ? 0x20 : 0x14));
            const auto align = word(s + (wide ? 0x30 : 0x20));
            // A header that cannot be read lies beyond the end of the file, and those after it lie
            // further on still.
            if (!type || !offset || !size || !align)
                break;
            if (*type == 7) {
                const QByteArray found = scan(*offset, *size, *align);
                if (!found.isEmpty())
                    return found;
            }
        }
    }
    // Program headers: PT_NOTE (4).
    const auto phoff = word(wide ? 0x20 : 0x1C);
    const auto phentsize = b.u16(wide ? 0x36 : 0x2A);
    const auto phnum = b.u16(wide ? 0x38 : 0x2C);
    if (phoff && phentsize && phnum && *phoff != 0 && *phentsize >= (wide ? 56 : 32)) {
        for (int i = 0; i < *phnum; ++i) {
            if (*phoff > std::uint64_t(b.size()))
                break;
            const qint64 p = qint64(*phoff) + qint64(i) * *phentsize;
            const auto type = b.u32(p);
            const auto offset = word(p + (wide ? 0x08 : 0x04));
            const auto size = word(p + (wide ? 0x20 : 0x10));
            const auto align = word(p + (wide ? 0x30 : 0x1C));
            if (!type || !offset || !size || !align)
                break;
            if (*type == 4) {
                const QByteArray found = scan(*offset, *size, *align);
                if (!found.isEmpty())
                    return found;
            }
        }
    }
    return {};
}

// One block of a version resource: length, value length, type, key, value and children, each
// start aligned to four bytes from the start of the resource.
struct Block {
    // Offsets count from the start of the resource, not of the block. end is one past the last
    // byte of the block, and value and children never exceed it.
    qint64 end = 0;
    QString key;
    qint64 value = 0;
    qint64 valueBytes = 0;
    qint64 children = 0;
};

// Rounds up to a multiple of four: 30 becomes 32, and 32 stays 32.
qint64 align4(qint64 at) { return (at + 3) & ~qint64(3); }

// Parses the block at one offset without descending into its children. limit is the end of the
// enclosing block or resource; a block that claims to pass it gives nullopt.
std::optional<Block> readBlock(const Bytes& b, qint64 at, qint64 limit)
{
    const auto length = b.u16(at);
    const auto valueLength = b.u16(at + 2);
    const auto type = b.u16(at + 4);
    if (!length || !valueLength || !type || *length < 6 || *length > limit - at)
        return std::nullopt;
    Block r;
    r.end = at + *length;
    // The key starts after three 16-bit fields. In a block at 0 the 11 characters of CompanyName
    // fill 6 to 27, the NUL is at 28, and the value starts at align4(30) = 32.
    qint64 k = at + 6;
    for (;; k += 2) {
        const auto c = b.u16(k);
        if (!c || k + 2 > r.end)
            return std::nullopt;  // a key without its NUL
        if (*c == 0)
            break;
        r.key += QChar(char16_t(*c));
    }
    // A block may end right after its key, without padding; the clamp then gives an empty value at
    // the end of the block.
    r.value = std::min(align4(k + 2), r.end);
    // Type 1 is text and gives its length in 16-bit characters, so 5 means 10 bytes; other types
    // give bytes. A length that passes the block is cut to it.
    r.valueBytes = std::min<qint64>(*type == 1 ? qint64(*valueLength) * 2 : *valueLength, r.end - r.value);
    r.children = std::min(align4(r.value + r.valueBytes), r.end);
    return r;
}

// The value of the block at a path of keys ("\StringFileInfo\040904B0\CompanyName", keys
// compared without regard to case; "\" the root's own value). nullopt when there is none.
std::optional<Block> lookUp(const Bytes& b, const QString& path)
{
    auto block = readBlock(b, 0, b.size());
    if (!block || block->key != QLatin1String("VS_VERSION_INFO"))
        return std::nullopt;
    // Each key goes one level down from the block found so far. A path of a single backslash holds
    // no keys, so the root itself is returned.
    for (const QString& key : path.split(QLatin1Char('\\'), Qt::SkipEmptyParts)) {
        std::optional<Block> found;
        // A block is at least 6 bytes long, so at moves on each round. A damaged child ends the
        // search on this level, since its length is needed to find the next one.
        for (qint64 at = block->children; at + 6 <= block->end;) {
            const auto child = readBlock(b, at, block->end);
            if (!child)
                break;
            if (child->key.compare(key, Qt::CaseInsensitive) == 0) {
                found = child;
                break;
            }
            at = align4(child->end);
        }
        if (!found)
            return std::nullopt;
        block = found;
    }
    return block;
}

// Fills with zeros on the left, as string table names need: hex(1033, 4) gives 0409.
QString hex(std::uint32_t value, int width)
{
    return QStringLiteral("%1").arg(value, width, 16, QLatin1Char('0')).toUpper();
}

std::uint32_t lo(std::uint32_t v) { return v & 0xFFFFu; }
std::uint32_t hi(std::uint32_t v) { return v >> 16; }

QString padded(std::uint32_t v, int width) { return QStringLiteral("%1").arg(v, width, 10, QLatin1Char('0')); }

// The two low words are joined into one last part. Major 5, minor 12, revision 0, build 7 gives
// 5.12.0007, and with revision 2 it gives 5.12.0207. The widths are minimums, so a larger number
// is not cut.
QString formatVersion(std::uint32_t ms, std::uint32_t ls)
{
    const QString last = hi(ls) == 0 ? padded(lo(ls), 4) : padded(hi(ls), 2) + padded(lo(ls), 2);
    return QString::number(hi(ms)) + QLatin1Char('.') + padded(lo(ms), 2) + QLatin1Char('.') + last;
}

// The whole value has to match, system in the high word and window system in the low one; 0x40000
// alone gives Unknown.
QString fileOSText(std::uint32_t os)
{
    switch (os) {
    case 0x10001: return QStringLiteral("DOS-Win16");
    case 0x10004: return QStringLiteral("DOS-Win32");
    case 0x20002: return QStringLiteral("OS/2-16 PM-16");
    case 0x30003: return QStringLiteral("OS/2-16 PM-32");
    case 0x40004: return QStringLiteral("NT-Win32");
    default: return QStringLiteral("Unknown");
    }
}

// Only drivers and fonts have a subtype text. A subtype past the end of its table leaves the text
// empty, while driver subtype 0 reads Unknown.
void typeTexts(std::uint32_t type, std::uint32_t subType, QString* typeText, QString* subTypeText)
{
    static const char* const drivers[] = {"Unknown",   "Printer drv", "Keyboard drv", "Language drv",
                                          "Display drv", "Mouse drv", "Network drv",  "System drv",
                                          "Installable", "Sound drv", "Comm drv"};
    static const char* const fonts[] = {"", "Raster Font", "Vector Font", "TrueType Font"};
    subTypeText->clear();
    switch (type) {
    case 1: *typeText = QStringLiteral("Application"); break;
    case 2: *typeText = QStringLiteral("DLL"); break;
    case 3:
        *typeText = QStringLiteral("Driver");
        if (subType < std::size(drivers))
            *subTypeText = QLatin1String(drivers[subType]);
        break;
    case 4:
        *typeText = QStringLiteral("Font");
        if (subType < std::size(fonts))
            *subTypeText = QLatin1String(fonts[subType]);
        break;
    case 5: *typeText = QStringLiteral("VxD"); break;
    case 7: *typeText = QStringLiteral("Lib"); break;
    default: *typeText = QStringLiteral("Unknown"); break;
    }
}

// The text of a string value up to its first NUL (or the end of its block); empty when absent.
QString stringValue(const Bytes& b, const QString& path)
{
    const auto block = lookUp(b, path);
    if (!block || block->valueBytes == 0)
        return {};
    QString r;
    // Goes by whole 16-bit characters, so an odd last byte is left out.
    for (qint64 at = block->value; at + 2 <= block->value + block->valueBytes; at += 2) {
        const std::uint16_t c = *b.u16(at);
        if (c == 0)
            break;
        r += QChar(char16_t(c));
    }
    return r;
}

// The position is the predefined number, shared with kStringKeys, m_strings and the accessors in
// the header; a change of order has to be made in all of them.
const char* const kPredefinedNames[15] = {
    "Language",        "Comments",          "Company Name",     "File Description", "File Version",
    "Internal Name",   "Legal Copyright",   "Legal Trademarks", "Original Filename", "Product Name",
    "Product Version", "Private Build",     "Special Build",    "LegalTrademarks1", "LegalTrademarks2"};
// The string-table keys, by predefined number (0, the language, is no key).
const char* const kStringKeys[15] = {
    nullptr,         "Comments",       "CompanyName",     "FileDescription", "FileVersion",
    "InternalName",  "LegalCopyright", "LegalTrademarks", "OriginalFilename", "ProductName",
    "ProductVersion", "PrivateBuild",  "SpecialBuild",    "LegalTrademarks1", "LegalTrademarks2"};

}  // namespace

void CFileVersionInfo::setFullPathName(const QString& NewVal)
{
    if (NewVal.isEmpty() || NewVal.contains(QChar(0)))
        return;
    // A relative name is resolved against the current directory here, so later calls of Refresh
    // read the same file even if that directory changes. The file need not exist: the path is
    // stored and Refresh then leaves the values empty.
    const QString full = QDir::cleanPath(QFileInfo(NewVal).absoluteFilePath());
    if (full.isEmpty() || full.size() >= 260)
        return;
    m_fullPathName = full;
    Refresh();
}

void CFileVersionInfo::clear()
{
    // The path is kept, since Refresh clears first and then needs it. Clearing before the read
    // means a failure cannot leave values of an earlier file behind.
    m_available = false;
    m_hasFixed = false;
    m_fileVersionMS = m_fileVersionLS = 0;
    for (QString* s : {&m_fileFlags, &m_fileOS, &m_fileType, &m_fileSubType, &m_verFile, &m_verProduct, &m_verStructure})
        s->clear();
    for (QString& s : m_strings)
        s.clear();
}

void CFileVersionInfo::Refresh()
{
    clear();
    if (m_fullPathName.isEmpty())
        return;
    // Regular files only, opened without waiting: a named pipe or a device would hang the read or
    // never end it.
    const int fd = ::open(QFile::encodeName(m_fullPathName).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return;
    // The check is made on the open descriptor, not on the path, so what is checked is also what
    // is read.
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return;
    }
    QFile f;
    // From here the QFile closes the descriptor when it goes out of scope; if the open fails, the
    // descriptor is still ours to close.
    if (!f.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return;
    }
    readFrom(VersionBytes(f));
}

void CFileVersionInfo::RefreshFrom(const QByteArray& content)
{
    clear();
    // The view only points at content, which is enough because readFrom finishes before this
    // returns and copies what it keeps.
    readFrom(VersionBytes(content));
}

void CFileVersionInfo::readFrom(const VersionBytes& file)
{
    const QByteArray resource = peVersionResource(file);
    const QByteArray note = resource.isEmpty() ? elfVersionNote(file) : QByteArray();
    QByteArray fixed;
    if (!resource.isEmpty()) {
        const Bytes r(resource);
        if (!lookUp(r, QStringLiteral("\\")))
            return;
        const auto root = lookUp(r, QStringLiteral("\\"));
        // A shorter value leaves fixed empty: fileVersion then gives false, but the strings are
        // still read and Available is true.
        if (root->valueBytes >= kFixedFileInfoSize)
            fixed = r.mid(root->value, kFixedFileInfoSize);
    } else if (!note.isEmpty()) {
        fixed = note;
    } else {
        return;
    }
    m_available = true;

    if (!fixed.isEmpty()) {
        const Bytes f(fixed);
        // Fields of the fixed part are found by byte offset: structure version at 4, file version
        // at 8 and 12, product version at 16 and 20, flags at 28, system at 32, type at 36 and
        // subtype at 40.
        const std::uint32_t structure = *f.u32(4);
        m_fileVersionMS = *f.u32(8);
        m_fileVersionLS = *f.u32(12);
        m_hasFixed = true;
        m_verStructure = QString::number(hi(structure)) + QLatin1Char('.') + QString::number(lo(structure));
        m_verFile = formatVersion(m_fileVersionMS, m_fileVersionLS);
        m_verProduct = formatVersion(*f.u32(16), *f.u32(20));
        const std::uint32_t flags = *f.u32(28);
        static const char* const words[] = {"Debug ", "PreRel ", "Patched ", "Private ", "Info ", "Special "};
        QString flagText;
        // The words follow the bits from the lowest up, so flags 0x3 give "Debug PreRel" once the
        // last space is trimmed.
        for (int bit = 0; bit < 6; ++bit)
            if (flags & (1u << bit))
                flagText += QLatin1String(words[bit]);
        m_fileFlags = flagText.trimmed();
        m_fileOS = fileOSText(*f.u32(32));
        typeTexts(*f.u32(36), *f.u32(40), &m_fileType, &m_fileSubType);
    }
    // An ELF note carries the fixed part alone, so the language and the strings stay empty.
    if (resource.isEmpty())
        return;

    const Bytes r(resource);
    const auto translation = lookUp(r, QStringLiteral("\\VarFileInfo\\Translation"));
    if (!translation || translation->valueBytes < 4)
        return;
    // Only the first language and code page pair is used, language in the low word. 0x04B00409
    // gives language 0409 and code page 04B0, hence the table \StringFileInfo\040904B0\.
    const std::uint32_t first = *r.u32(translation->value);
    const std::uint32_t language = lo(first);
    const std::uint32_t codePage = hi(first);
    m_strings[0] = languageName(int(language));
    QString table = QStringLiteral("\\StringFileInfo\\") + hex(language, 4) + hex(codePage, 4) + QLatin1Char('\\');
    m_strings[2] = stringValue(r, table + QLatin1String(kStringKeys[2]));
    // The company name decides which table is used. If it is empty in the file's own language, the
    // US English table with the same code page is tried, and the other strings come from there
    // only if it has a company name. The language shown stays that of the translation entry.
    if (m_strings[2].isEmpty()) {
        const QString english = QStringLiteral("\\StringFileInfo\\") + hex(1033, 4) + hex(codePage, 4) + QLatin1Char('\\');
        const QString company = stringValue(r, english + QLatin1String(kStringKeys[2]));
        if (!company.isEmpty()) {
            m_strings[2] = company;
            table = english;
        }
    }
    for (int i = 1; i < 15; ++i)
        if (i != 2)
            m_strings[i] = stringValue(r, table + QLatin1String(kStringKeys[i]));
}

// Either pointer may be null. Both words are 0 when the result is false, because clear resets
// them.
bool CFileVersionInfo::fileVersion(std::uint32_t* ms, std::uint32_t* ls) const
{
    if (ms)
        *ms = m_fileVersionMS;
    if (ls)
        *ls = m_fileVersionLS;
    return m_hasFixed;
}

QString CFileVersionInfo::PredefinedName(int Which)
{
    return Which >= 0 && Which < 15 ? QLatin1String(kPredefinedNames[Which]) : QString();
}

QString CFileVersionInfo::PredefinedValue(int Which) const
{
    return Which >= 0 && Which < 15 ? m_strings[Which] : QString();
}

QString CFileVersionInfo::languageName(int languageId)
{
    // Language identifiers of the languages a program is likely to be made in, by locale name.
    static const struct {
        int id;
        const char* locale;
    } known[] = {
        {0x0401, "ar_SA"}, {0x0402, "bg_BG"}, {0x0403, "ca_ES"}, {0x0404, "zh_TW"}, {0x0405, "cs_CZ"},
        {0x0406, "da_DK"}, {0x0407, "de_DE"}, {0x0408, "el_GR"}, {0x0409, "en_US"}, {0x040A, "es_ES"},
        {0x040B, "fi_FI"}, {0x040C, "fr_FR"}, {0x040D, "he_IL"}, {0x040E, "hu_HU"}, {0x040F, "is_IS"},
        {0x0410, "it_IT"}, {0x0411, "ja_JP"}, {0x0412, "ko_KR"}, {0x0413, "nl_NL"}, {0x0414, "nb_NO"},
        {0x0415, "pl_PL"}, {0x0416, "pt_BR"}, {0x0418, "ro_RO"}, {0x0419, "ru_RU"}, {0x041A, "hr_HR"},
        {0x041B, "sk_SK"}, {0x041D, "sv_SE"}, {0x041E, "th_TH"}, {0x041F, "tr_TR"}, {0x0421, "id_ID"},
        {0x0422, "uk_UA"}, {0x0424, "sl_SI"}, {0x0425, "et_EE"}, {0x0426, "lv_LV"}, {0x0427, "lt_LT"},
        {0x0438, "fo_FO"}, {0x0804, "zh_CN"}, {0x0807, "de_CH"}, {0x0809, "en_GB"}, {0x080A, "es_MX"},
        {0x080C, "fr_BE"}, {0x0810, "it_CH"}, {0x0813, "nl_BE"}, {0x0814, "nn_NO"}, {0x0816, "pt_PT"},
        {0x081D, "sv_FI"}, {0x0C07, "de_AT"}, {0x0C09, "en_AU"}, {0x0C0A, "es_ES"}, {0x0C0C, "fr_CA"},
        {0x1009, "en_CA"}, {0x100C, "fr_CH"}, {0x1409, "en_NZ"}, {0x1809, "en_IE"},
    };
    // Zero is answered before the table, which has no row for it; an identifier missing from the
    // table gives an empty text.
    if (languageId == 0)
        return QStringLiteral("Language Neutral");
    for (const auto& k : known) {
        if (k.id != languageId)
            continue;
        // The names come from Qt, so a new row needs only a locale name; one that Qt does not know
        // would be shown as the C locale.
        const QLocale l(QLatin1String(k.locale));
        return QLocale::languageToString(l.language()) + QStringLiteral(" (") + QLocale::territoryToString(l.territory())
             + QLatin1Char(')');
    }
    return {};
}

}  // namespace vyra
