#pragma once
// The customer reports of the office main window. Each asks its own questions, reads the program
// database forward only, draws into the print preview and shows it; none needs the main window, so
// the menus of frmKunde call them and tests run them on a bare AppState.

#include <QDate>
#include <QString>
#include <QVariantList>

class QWidget;

namespace vyra {

// Rows printed by the lists that rule every third row; runs on from one printout to the next.
qint16& printRowCounter();

// The customer whose service history is printed: its ID and the texts that the main window's
// fields show for it at the time of the report (unsaved edits included).
struct ServiceHistoryCustomer {
    int id = 0;
    QString navn;
    QString adresse;
    QString postBoks;
    QString postNummer;
};

// "KundeListe": active customers with their contact persons and sites.
void SkrivKundeliste();
// Sites with a service contract ("1"), without one ("0"), or with contract and response time
// ("2"). mainWindow, when given, is disabled while the report runs. The rows go to the preview's
// CSV export.
void SkrivKunderMedServicekontrakt(const QString& Kontrakt, QWidget* mainWindow = nullptr);
// Sites due for a service visit before the last day of next month; the rows go to the CSV export.
void SkrivNesteSKBesøk();
// Delivered sites per customer category, with central units, transmitters and detector counts.
void SkrivAnlegg();
// Every work order of every site of the customer, newest planned date first.
void SkrivServiceHistorie(const ServiceHistoryCustomer& customer);
// Work orders whose planned time has passed and that are not reported done.
void SkrivIkkeLeverteArbeidssedler();

namespace reports {

// A typed filter answer as a LIKE pattern: "*" becomes "%", and the pattern always ends in "%".
QString likePattern(const QString& answer);
// The next-visit bound: the last day of the month after today's month, at midnight.
QDate nextVisitBound(QDate today);

// The statements, with the parameters they take in order; the benchmark runs them bare.
QString customerListSql(bool anyCategory);                  // category, designation
// withPlace adds the post place as a 16th column for the printout; the export has the 15.
QString serviceContractSql(const QString& kontrakt, bool withPlace = false);  // category, designation
QString nextVisitSql();                                     // category, bound, designation
QString sitesPerGroupSql();                                 // category
QString serviceHistorySql();                                // customer ID
QString openWorkSheetsSql();                                // now, 2000-01-01

}  // namespace reports

}  // namespace vyra
