#pragma once
// The parts of the invoicing run that its files share: the marking, the batch file and the
// recovery of a run that ended before its file was in place. Only the run's own files include it.

#include "invoicing/Fakturering.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

namespace vyra {

struct ErpFakturaKunde;

// The batch file.
DbError skriveFeil(const QString& fil, int feil, const QString& mappe);
int skrivFil(const QString& path, const QByteArray& data);
int synkMappe(const QString& mappe);
QString ventendeFil(const QString& mappe, int batchnr);
bool leggPåPlass(const QString& temp, const QString& fil);

// The recovery.
DbError lesEtterlatte(const QString& mappe, int fra, QList<EtterlattBatch>* batcher);
DbError fullførEtterlatteBatcher(Db& db, const QList<EtterlattBatch>& batcher, int& batchnr, int& r, int brukerId,
                                 int bit);
DbError ordneVentendeFiler(const QString& mappe, int teller, QStringList* lagtPåPlass = nullptr);

// The marking.
DbError lesPostSteder(Db& db, const QHash<int, FakturaOrdre>& ordre, QHash<QString, QString>& steder);
DbError lesFakturaKunder(Db& db, const QList<int>& ider, QHash<int, FakturaOrdre>& ordre, bool medKunde = true);
DbError lesUtelatt(Db& db, const QList<int>& ider, QHash<int, QString>* grunn, bool medType = true,
                   bool medFakturert = false);
// "12 ble ikke fakturert: slettet".
QString utelattLinje(int id, const QString& grunn);
qint64 fakturaVerdi(const FakturaOrdre& o);
QString erpNøkkel(const QVariant& axaptaKunde);
DbError lesOrdrenesErpKunder(const QHash<int, FakturaOrdre>& ordre, const QSet<int>& merket,
                             QHash<QString, ErpFakturaKunde>& kunder, QSet<QString>& spurt);
QString avvik(const FakturaRad& rad, const FakturaOrdre& o, const QHash<QString, ErpFakturaKunde>& kunder);
DbError taMerketAv(Db& db, const QList<int>& ider, const QHash<int, FakturaOrdre>& ordre);
DbError merkFakturaOrdre(Db& db, const QList<int>& ider, int brukerId, QHash<int, FakturaOrdre>& ordre, QSet<int>* merket);
DbError lesFakturaLinjer(Db& db, const QSet<int>& ider, QHash<int, FakturaOrdre>& ordre);
DbError lesKundeEtterMerking(Db& db, const QSet<int>& merket, QHash<int, FakturaOrdre>& ordre);

}  // namespace vyra
