#pragma once
// What a window of a higher subsystem takes from a lower one that opened it through the window
// registry, and what a called window hands back to a caller below it: each a small interface that
// the window implements, so that a renamed method or a changed argument fails to build instead of
// quietly doing nothing. A window of the same or a lower subsystem is called as its own class.

#include <QString>
#include <QWidget>

#include <typeinfo>

namespace vyra {

// The site card.
class SiteWindowHandOver {
public:
    virtual void HentAnlegg(int anleggId) = 0;

protected:
    ~SiteWindowHandOver() = default;
};

// The list of a site's deliveries (the site's key is in its property "lblAnleggID").
class DeliveryWindowHandOver {
public:
    virtual void Hentleverte() = 0;

protected:
    ~DeliveryWindowHandOver() = default;
};

// The work order card.
class OrderWindowHandOver {
public:
    virtual void HentOppdraget(int oppdragId) = 0;

protected:
    ~OrderWindowHandOver() = default;
};

// The register of persons: program users, technicians and contact persons.
class PersonWindowHandOver {
public:
    virtual void visPerson(int personId) = 0;
    virtual void visRegister(const QString& utvalg) = 0;

protected:
    ~PersonWindowHandOver() = default;
};

// The costs window: the car stock of the order's technician (0: of the delivery's).
class CostsWindowHandOver {
public:
    virtual void HentBilLagerNr(int oppdragId) = 0;

protected:
    ~CostsWindowHandOver() = default;
};

// A window that shows an order's material lines, to which the costs window appends the line it
// has just made. An opener without material lines (the delivery list) takes none.
class MaterialLineReceiver {
public:
    virtual void LeggTilMateriellRad(int id, int produktId, const QString& vareNr, const QString& vareNavn,
                                     const QString& serienummer, const QString& antall, double pris,
                                     bool faktureres) = 0;

protected:
    ~MaterialLineReceiver() = default;
};

// The main window: the customer and site it shows, saved as leaving the customer saves them
// (asking first), before a window of a higher subsystem reads them from the database. False when a
// save failed: the user has been told, and nothing is to be handed over.
class ShownCustomerHandOver {
public:
    virtual bool lagreVist() = 0;

protected:
    ~ShownCustomerHandOver() = default;
};

// The interface `T` of a window the registry gave; null for null. A registered window that lacks
// it ends the program: the registry and its caller disagree about which window that name is.
template <typename T>
T* handOver(QWidget* window)
{
    if (!window)
        return nullptr;
    T* receiver = dynamic_cast<T*>(window);
    if (!receiver)
        qFatal("The window %s takes no %s", qUtf8Printable(window->objectName()), typeid(T).name());
    return receiver;
}

}  // namespace vyra
