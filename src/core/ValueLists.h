#pragma once
// The short lists of allowed texts that users extend themselves (table Verdiliste), and the
// work-order types. A box names its list by the code in its property "Tag": "FOR" former customer
// relation, "KKA" category, "KAN" customer manager and sellers, "BRA" line of business, "AS" work
// place, "AKL" alarm class, "ABL" site designation, "Krt" card type, "MTL" message type, "Obe"
// ready-made order descriptions, "Oty" the order-type boxes.

#include "core/db/Db.h"

#include <QList>
#include <QString>

class QComboBox;
class QListWidget;

namespace vyra {

inline constexpr char kTag[] = "Tag";
// The first entry of every value-list box: no particular value. It is no row and cannot go.
inline const QString kIkkeSpesifisert = QStringLiteral("Ikke Spesifisert");

// Fills the box with "Ikke Spesifisert" and its list, and selects again the text it showed when
// that is still there. A failing query is returned (the box then holds "Ikke Spesifisert" only).
DbError HentVerdiliste(QListWidget* box);
DbError HentVerdiliste(QComboBox* box);

// Asks for a new value, stores it in the box's list and refills the box.
void NyVerdi(QListWidget* box);
void NyVerdi(QComboBox* box);

// Deletes the box's selected value from its list after asking, then refills and hides the box.
void SlettVerdi(QListWidget* box);
void SlettVerdi(QComboBox* box);

// A work-order type as its pick lists show it.
struct OppdragsTypeValg {
    int id = 0;
    QString tekst;
};
// Every work-order type in Norwegian order (case-insensitive, æ, ø, å after z): the one order all
// lists of types show, so that a list does not reorder itself when a type is added. A failing query
// or read is returned in *err (the list then holds what was read).
QList<OppdragsTypeValg> OppdragsTyper(DbError* err = nullptr);
// Fills the list with every work-order type, each entry carrying its ID (Qt::UserRole).
DbError FyllOppdragsTyper(QListWidget* box);

// Asks for the text of a new work-order type and whether it is invoiced, creates it and refills
// the box with all types, each entry carrying the type's ID as its data (Qt::UserRole).
void LagNyOppdragsType(QListWidget* box);
void LagNyOppdragsType(QComboBox* box);

}  // namespace vyra
