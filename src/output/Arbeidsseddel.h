#pragma once
// The work sheet of one work order ("Oppdrag: " + ID): the site's customer, the ERP invoicing
// customer, the order's dates, technician and texts, and its material and service lines, drawn
// into the print preview and shown there. Everything is read from the databases, so what a window
// shows but has not saved is not printed.

namespace vyra {

// Draws and shows the sheet. A missing order gives "Fant ikke Oppdrag nr: " + ID; any other failure
// one error box naming the order, after which the preview is closed.
void SkrivArbeidsseddel(int oppdragId);

}  // namespace vyra
