#pragma once
// The fields of a line of the invoicing run's batch file ("VYRAFAK<n>.txt"), by position: the run
// that writes the file, its crash recovery and the reconciliation that read it back all take them
// from here. A head line ("H") opens each order, its lines ("L") follow.

#include <QString>

namespace vyra::batchfelt {

inline constexpr int kAntall = 31;  // fields in every line

inline constexpr int kType = 0;    // "H" or "L"
inline constexpr int kRekke = 1;   // the order's running number among the firm's batches
inline constexpr int kLinje = 2;   // 1 on the head, the line's number on a line

// Head
inline constexpr int kKonto = 3;  // the ERP customer account
inline constexpr int kUtført = 4;
inline constexpr int kAdresse = 5;
inline constexpr int kSelger = 9;
inline constexpr int kFirma = 10;
inline constexpr int kPostNummer = 19;
inline constexpr int kPostSted = 23;
inline constexpr int kSalgsAnsvarlig = 24;
inline constexpr int kSelgerIgjen = 25;
inline constexpr int kFirmaIgjen = 26;
inline constexpr int kOppdrag = 28;  // the order's ID
inline constexpr int kAttention = 29;
inline constexpr int kKommentar = 30;

// Line
inline constexpr int kVareNr = 3;
inline constexpr int kBeskrivelse = 4;
inline constexpr int kMengde = 6;
inline constexpr int kPris = 8;
inline constexpr int kLagerNr = 24;
inline constexpr int kSerienummer = 26;

// A batch file is written before its run's commit under its name with this before it and
// kVentendeEtter after it, and renamed into place after the commit. Its orders may already be
// marked invoiced, so whoever reads the batch files to learn what the ERP has or will get reads
// the waiting ones too.
inline constexpr QLatin1StringView kVentendeFør("~");
inline constexpr QLatin1StringView kVentendeEtter(".tmp");

}  // namespace vyra::batchfelt
