#pragma once
// The version information a program or library file carries: the version resource of a Windows
// (PE/COFF) file, or the version note of a Linux (ELF) program file, offered as texts. Reading
// never trusts the file: a damaged or hostile one gives Available false or empty values.

#include <QByteArray>
#include <QString>

#include <cstdint>

namespace vyra {

class VersionBytes;

class CFileVersionInfo {
public:
    // Forms the full path of NewVal; on success stores it and runs Refresh, on failure (an empty
    // name, a name with a NUL character, a full path of 260 characters or more) changes nothing.
    void setFullPathName(const QString& NewVal);
    QString FullPathName() const { return m_fullPathName; }
    bool Available() const { return m_available; }

    QString FileFlags() const { return m_fileFlags; }
    QString FileOS() const { return m_fileOS; }
    QString FileType() const { return m_fileType; }
    QString FileSubType() const { return m_fileSubType; }
    QString VerFile() const { return m_verFile; }
    QString VerProduct() const { return m_verProduct; }
    QString VerStructure() const { return m_verStructure; }

    // Display name and value of predefined value 0 to 14; any other number gives an empty text.
    static QString PredefinedName(int Which);
    QString PredefinedValue(int Which) const;

    QString Comments() const { return m_strings[1]; }
    QString CompanyName() const { return m_strings[2]; }
    QString FileDescription() const { return m_strings[3]; }
    QString FileVersion() const { return m_strings[4]; }
    QString InternalName() const { return m_strings[5]; }
    QString Language() const { return m_strings[0]; }
    QString LegalCopyright() const { return m_strings[6]; }
    QString LegalTrademarks() const { return m_strings[7]; }
    QString OriginalFilename() const { return m_strings[8]; }
    QString ProductName() const { return m_strings[9]; }
    QString ProductVersion() const { return m_strings[10]; }
    QString PrivateBuild() const { return m_strings[11]; }
    QString SpecialBuild() const { return m_strings[12]; }

    // Reads the version information of the stored path again; the file is closed before it returns.
    void Refresh();
    // Reads the version information from a file's content held in memory (the bytes a signature
    // check verified), as Refresh does from the file; the stored path stays as it is.
    void RefreshFrom(const QByteArray& content);

    // The fixed part's file version words (major << 16 | minor, revision << 16 | build); false when
    // the last read found no fixed part.
    bool fileVersion(std::uint32_t* ms, std::uint32_t* ls) const;

    // The name of a language identifier ("English (United States)" for 1033); empty when unknown.
    static QString languageName(int languageId);

private:
    void clear();
    void readFrom(const VersionBytes& file);

    QString m_fullPathName;
    bool m_available = false;
    bool m_hasFixed = false;
    std::uint32_t m_fileVersionMS = 0;
    std::uint32_t m_fileVersionLS = 0;
    QString m_fileFlags, m_fileOS, m_fileType, m_fileSubType, m_verFile, m_verProduct, m_verStructure;
    // By predefined number: 0 the language, 1 to 14 the string values.
    QString m_strings[15];
};

}  // namespace vyra
