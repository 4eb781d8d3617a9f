// The menus and what their items do.
#include "customers/frmKunde.h"

#include "core/GreyedWindows.h"
#include "core/AppState.h"
#include "core/BoundRecord.h"
#include "customers/BookingBookState.h"
#include "customers/CustomerReports.h"
#include "customers/FinnRecord.h"
#include "customers/frmKundeIntern.h"

#include <QAction>
#include <QCheckBox>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>

namespace vyra {

using namespace detail;

// Builds the menu bar and the separate search scope menu, and holds the handlers behind several of
// their items. Windows are opened through apneVindu, which saves the shown customer before it asks
// the registry for the window, while the printouts call lagreVist themselves. Invoicing has
// further checks of its own in fakturering. byggMenyer must run before visKobling and
// brukVeiviser, which use actions it creates. The bar's entries leave here hidden.
void frmKunde::byggMenyer()
{
    QMenuBar* bar = menuBar();
    // Hands the action back so that it can be created, named and stored in one expression. The
    // name goes through fromUtf8 because some, such as MnuInstallatør, hold letters outside ASCII.
    auto named = [](QAction* a, const char* name) {
        a->setObjectName(QString::fromUtf8(name));
        return a;
    };
    // A printout reads the customers from the database: the shown one's edits are saved first.
    auto skrivKontraktListe = [this](const QString& kontrakt) {
        if (lagreVist())
            SkrivKunderMedServicekontrakt(kontrakt, this);
    };
    auto menu = [](QMenu* parent, const QString& title, const char* name) {
        QMenu* m = parent->addMenu(title);
        m->setObjectName(QString::fromUtf8(name));
        return m;
    };

    Bok = named(bar->addAction(QStringLiteral("&Booke Bok")), "Bok");
    connect(Bok, &QAction::triggered, this, [this] {
        // Only the path for an open book saves here; the other one leaves the save to apneVindu,
        // so the user is not asked twice.
        if (BookingBookOpen()) {
            // Open already: it keeps its mode and only comes forward, to read what this window shows.
            if (!lagreVist())
                return;
            if (QWidget* w = app().windows.find(WindowNames::NyttOppdrag)) {
                // raise only changes the stacking order, so a minimized book has to be restored
                // first.
                if (w->isMinimized())
                    w->showNormal();
                w->raise();
                w->activateWindow();
            }
            return;
        }
        apneVindu(WindowNames::NyttOppdrag, QStringLiteral("BOK"));
    });

    // The menu helper takes a QMenu as parent, so menus that sit directly on the bar are created
    // and named by hand.
    MnuUtskrift = bar->addMenu(QStringLiteral("&Utskrifter"));
    MnuUtskrift->setObjectName(QStringLiteral("MnuUtskrift"));
    QMenu* mnuK = menu(MnuUtskrift, QStringLiteral("Kunde"), "MnuK");
    MnuKundeListe = named(mnuK->addAction(QStringLiteral("KundeListe")), "MnuKundeListe");
    connect(MnuKundeListe, &QAction::triggered, this, [this] {
        if (lagreVist())
            SkrivKundeliste();
    });
    mnuKunderMedServicekontrakt =
        named(mnuK->addAction(QStringLiteral("Kunder Med Servicekontrakt")), "mnuKunderMedServicekontrakt");
    // skrivKontraktListe is captured by value: it is a local of byggMenyer and is gone by the time
    // the item is chosen. The argument selects the list: "1" with a service contract, "0" without
    // one and "2" with a response time.
    connect(mnuKunderMedServicekontrakt, &QAction::triggered, this,
            [skrivKontraktListe] { skrivKontraktListe(QStringLiteral("1")); });
    mnuKunderUtenServicekontrakt =
        named(mnuK->addAction(QStringLiteral("Kunder Uten Servicekontrakt")), "mnuKunderUtenServicekontrakt");
    connect(mnuKunderUtenServicekontrakt, &QAction::triggered, this,
            [skrivKontraktListe] { skrivKontraktListe(QStringLiteral("0")); });
    MnuKunderMedRespons = named(mnuK->addAction(QStringLiteral("Kunder med Responstid")), "MnuKunderMedRespons");
    connect(MnuKunderMedRespons, &QAction::triggered, this,
            [skrivKontraktListe] { skrivKontraktListe(QStringLiteral("2")); });
    QMenu* mnuA = menu(MnuUtskrift, QStringLiteral("Anlegg"), "mnuA");
    mnuSkrivAnlegg = named(mnuA->addAction(QStringLiteral("Leverte Anlegg pr KundeGruppe ")), "mnuSkrivAnlegg");
    connect(mnuSkrivAnlegg, &QAction::triggered, this, [this] {
        if (lagreVist())
            SkrivAnlegg();
    });
    MnuNesteSK = named(mnuA->addAction(QStringLiteral("Neste SK besøk")), "MnuNesteSK");
    connect(MnuNesteSK, &QAction::triggered, this, [this] {
        if (lagreVist())
            SkrivNesteSKBesøk();
    });
    QMenu* mnus = menu(MnuUtskrift, QStringLiteral("Service"), "mnus");
    mnuSkrivServiceHistorie =
        named(mnus->addAction(QStringLiteral("Servicehistorie valgt Kunde")), "mnuSkrivServiceHistorie");
    connect(mnuSkrivServiceHistorie, &QAction::triggered, this, [this] {
        // Unsaved edits first get the question the window asks on leaving the customer, so that
        // the parts of the report read from the database agree with the fields; declined, the
        // report still prints what the fields show.
        lagreVist();
        ServiceHistoryCustomer c;
        c.id = m_aktivKundeId;
        // Read from the controls, not from the database. Field 2 is the name that command3_Click
        // selects for a new customer, and field 5 is the postcode from which txtFields_Change
        // finds the town.
        c.navn = ControlText(txtFields.value(2));
        c.adresse = ControlText(txtFields.value(3));
        c.postBoks = ControlText(txtFields.value(4));
        c.postNummer = ControlText(txtFields.value(5));
        SkrivServiceHistorie(c);
    });
    MnuIkkeLverteArbeidsSedler =
        named(mnus->addAction(QStringLiteral("Ikke Innleverte Arbeidssedler")), "MnuIkkeLverteArbeidsSedler");
    connect(MnuIkkeLverteArbeidsSedler, &QAction::triggered, this, [this] {
        if (lagreVist())
            SkrivIkkeLeverteArbeidssedler();
    });

    MnuAnsatte = bar->addMenu(QStringLiteral("&Ansatte"));
    MnuAnsatte->setObjectName(QStringLiteral("MnuAnsatte"));
    mnuBrukere = named(MnuAnsatte->addAction(QStringLiteral("Brukere av VYRA")), "mnuBrukere");
    // apneRegister turns "Brukere" into the mode "Kunde"; other words, such as "Tekniker" below,
    // open the person window with an empty mode.
    connect(mnuBrukere, &QAction::triggered, this, [this] { apneRegister(QStringLiteral("Brukere")); });
    mnuServicePersoner = named(MnuAnsatte->addAction(QStringLiteral("ServicePersonell")), "mnuServicePersoner");
    connect(mnuServicePersoner, &QAction::triggered, this, [this] { apneRegister(QStringLiteral("Tekniker")); });

    MnuVaktListe = named(bar->addAction(QStringLiteral("&Vaktliste")), "MnuVaktListe");
    connect(MnuVaktListe, &QAction::triggered, this,
            [this] { apneVindu(WindowNames::frmVaktListe, QString()); });
    MnuInstallatør = named(bar->addAction(QStringLiteral("&Installatør")), "MnuInstallatør");
    connect(MnuInstallatør, &QAction::triggered, this,
            [this] { apneVindu(WindowNames::frmInstallatør, QString()); });

    mnuStatus = bar->addMenu(QStringLiteral("Status"));
    mnuStatus->setObjectName(QStringLiteral("mnuStatus"));
    mnuStatusService = named(mnuStatus->addAction(QStringLiteral("Status Service")), "mnuStatusService");
    connect(mnuStatusService, &QAction::triggered, this, [this] {
        // The status overview switches this window on again when it closes; an overview that did
        // not open (the shown customer's save failed) leaves it on.
        if (app().windows.isRegistered(WindowNames::frmStatusService))
            setEnabled(false);
        // The window is already disabled at this point, so a null result has to enable it again,
        // or the user would be left with a window that takes no input.
        if (QWidget* w = apneVindu(WindowNames::frmStatusService, QString()))
            greyBehind(this, w);
        else
            setEnabled(true);
    });
    mnuFakturering = named(bar->addAction(QStringLiteral("&Fakturering")), "mnuFakturering");
    connect(mnuFakturering, &QAction::triggered, this, &frmKunde::fakturering);

    MnuHSystem = bar->addMenu(QStringLiteral("&System"));
    MnuHSystem->setObjectName(QStringLiteral("MnuHSystem"));
    mnuSystem = named(MnuHSystem->addAction(QStringLiteral("System")), "mnuSystem");
    connect(mnuSystem, &QAction::triggered, this, [this] { apneVindu(WindowNames::Rettigheter, QString()); });
    mnuLiveUpdate = named(MnuHSystem->addAction(QStringLiteral("Live Update")), "mnuLiveUpdate");
    connect(mnuLiveUpdate, &QAction::triggered, this,
            [this] { apneVindu(WindowNames::LiveUpdate, QStringLiteral("Sjekk")); });
    QAction* mnuImport = named(MnuHSystem->addAction(QStringLiteral("Importer fra JOX Database")), "mnuImport");
    connect(mnuImport, &QAction::triggered, this, [this] { apneVindu(WindowNames::frmImport, QString()); });

    MnuTilkobling = bar->addMenu(QStringLiteral("Tilkobling"));
    MnuTilkobling->setObjectName(QStringLiteral("MnuTilkobling"));
    MnuKoblettil = named(MnuTilkobling->addAction(QStringLiteral("Koblet til: ")), "MnuKoblettil");
    mnubrukveiviser =
        named(MnuTilkobling->addAction(QStringLiteral("Bruk Veiviser for tilkobling")), "mnubrukveiviser");
    // aboutToShow comes each time the menu opens, so the text names the connection held at that
    // moment and not the one from when the menu was built.
    connect(MnuTilkobling, &QMenu::aboutToShow, this, &frmKunde::visKobling);
    connect(mnubrukveiviser, &QAction::triggered, this, &frmKunde::brukVeiviser);

    // The search scope: never in the menu bar, popped up by the customer search.
    mnusøketter = new QMenu(QStringLiteral("Søk Etter"), this);
    mnusøketter->setObjectName(QStringLiteral("mnusøketter"));
    mnusøkaktive = named(mnusøketter->addAction(QStringLiteral("Aktive")), "mnusøkaktive");
    MnuSøkSlettede = named(mnusøketter->addAction(QStringLiteral("Slettede")), "MnuSøkSlettede");
    mnusøkaktive->setCheckable(true);
    MnuSøkSlettede->setCheckable(true);
    mnusøkaktive->setChecked(true);
    // Qt switches the check mark of a checkable action before it emits triggered, so sokOmfang
    // meets the new state. The two actions share no QActionGroup, so Qt does not make them exclude
    // each other.
    connect(mnusøkaktive, &QAction::triggered, this, [this] { sokOmfang(mnusøkaktive); });
    connect(MnuSøkSlettede, &QAction::triggered, this, [this] { sokOmfang(MnuSøkSlettede); });

    // Hidden until the load applies the rights.
    for (QAction* a : {Bok, MnuUtskrift->menuAction(), MnuAnsatte->menuAction(), MnuVaktListe, MnuInstallatør,
                       mnuStatus->menuAction(), mnuFakturering, MnuHSystem->menuAction(), mnubrukveiviser})
        a->setVisible(false);
}

// Returns null when the save fails, when the window is not registered or when the registry opens
// nothing, so callers must test the result before using it. The save comes first, so even a window
// that turns out to be unavailable may bring up the save question.
QWidget* frmKunde::apneVindu(WindowName name, const QString& mode)
{
    // The window opened may read the customer (a new order, the booking book, a work order, the
    // invoicing run's head lines): it must find what this window shows.
    if (!lagreVist())
        return nullptr;
    // The windows of later subsystems come through the registry; until one is there, say so.
    if (!app().windows.isRegistered(name)) {
        msgBox(QStringLiteral("Vinduet ") + name.text() + QStringLiteral(" er ikke tilgjengelig i denne versjonen."),
               MsgButtons::Ok, MsgIcon::Information);
        return nullptr;
    }
    QWidget* w = app().windows.open(name, mode);
    // Set for an empty mode too, so that a mode left in the property by an earlier opening does
    // not remain.
    if (w)
        w->setProperty("Tag", mode);
    return w;
}

void frmKunde::visKobling()
{
    MnuKoblettil->setText(QStringLiteral("Tilkoblet: ") + app().connection.Database + QStringLiteral(" på: ")
                          + app().connection.Server);
}

void frmKunde::brukVeiviser()
{
    // Only the stored setting changes; the connection in use is not touched here. The item is then
    // hidden, as choosing it again would store the same "0".
    settings().save(QStringLiteral("Connections"), QStringLiteral("QuickConnect"), QStringLiteral("0"));
    mnubrukveiviser->setVisible(false);
}

// Opens invoicing only when the ERP connection is up and a file can be created, written and
// deleted in the invoice folder. Both checks come before apneVindu, so a refusal here neither
// saves nor asks about the shown customer.
void frmKunde::fakturering()
{
    if (!app().erpOnline()) {
        msgBox(QStringLiteral("Har ikke kontakt med Axapta Basen!"));
        return;
    }
    const QString mappe = app().FakturaMappe;
    // An empty folder name skips the trial, which would otherwise put the test file in the current
    // directory.
    bool ok = !mappe.isEmpty();
    if (ok) {
        // The name is appended without a separator, so FakturaMappe has to end in one:
        // "C:/Faktura/" gives "C:/Faktura/VYRARWTest.vyra".
        const QString test = mappe + QStringLiteral("VYRARWTest.vyra");
        // Clears a test file left by an earlier attempt whose write failed, because the removal
        // further down is then skipped.
        QFile::remove(test);
        QFile f(test);
        // write returns the number of bytes accepted, or -1 on error; "testing" and the newline
        // make 8, so a short write also counts as no access.
        ok = f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write("testing\n") == 8;
        // Closed before the removal, since Windows normally refuses to delete a file that is still
        // open.
        f.close();
        // Being allowed to delete is part of the test: a folder that accepts the file but will not
        // let it go is refused as well.
        ok = ok && QFile::remove(test);
    }
    if (!ok) {
        msgBox(QStringLiteral("FakturaMappe ikke definert,\neller du har ikke tilgang til den!"));
        return;
    }
    apneVindu(WindowNames::frmFakturering, QStringLiteral("Kunde"));
}

}  // namespace vyra
