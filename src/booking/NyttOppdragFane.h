#pragma once
// The booking window's second tab, "Nytt Oppdrag": the form that registers a new work order for the
// main window's current customer on the technician and day chosen in the booking grid.

#include <QDate>
#include <QString>
#include <QWidget>

namespace vyra {

class NyttOppdragFane : public QWidget {
    Q_OBJECT
public:
    explicit NyttOppdragFane(QWidget* parent = nullptr);

    // Load steps that fill the tab: the customer's last used invoice places, name and address, and
    // contact persons. Clears the changed marks of what it fills.
    void LastKunde(int kundeId, const QString& kundeNavn, const QString& kundeAdresse);
    // The technician row and day chosen in the booking grid (0 / invalid date = none chosen).
    void VelgTeknikerOgDag(int teknikerId, const QString& navnBB, const QDate& dag);
    // Called when the tab is about to be shown: restores the last chosen sales person.
    void VisesNå();
    // True when a control of the order form carries its changed mark (the closing question).
    bool HarEndringer() const;

signals:
    // A new order was saved: the window rebuilds its grid.
    void OppdragLagret(int oppdragId);
};

}  // namespace vyra
