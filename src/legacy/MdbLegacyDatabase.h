#pragma once
// The legacy database read from its Jet file through mdbtools' libmdb. The file is only read.

#include "legacy/LegacyDatabase.h"

namespace vyra {

class MdbLegacyDatabase : public LegacyDatabase {
public:
    // Opens the file; on failure null, with a number (errno, or -1) and a text for the message.
    static std::unique_ptr<MdbLegacyDatabase> open(const QString& path, int* errorNumber, QString* errorText);
    ~MdbLegacyDatabase() override;
    MdbLegacyDatabase(const MdbLegacyDatabase&) = delete;
    MdbLegacyDatabase& operator=(const MdbLegacyDatabase&) = delete;

    QStringList tableNames() const override;
    std::optional<LegacyTable> readTable(const QString& name) override;

private:
    MdbLegacyDatabase() = default;
    void* m_handle = nullptr;  // MdbHandle*, kept out of the header: libmdb's header pulls in glib
    QStringList m_tables;
};

}  // namespace vyra
