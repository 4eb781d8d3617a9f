#pragma once
// The delivered-products list of a site, as the customer, site, delivery and technician windows show it.

class QTableWidget;

namespace vyra {

// Empties the grid to its headings and lists the products delivered to the site followed by the
// material lines of its work orders, in the 11 columns the delivered-products lists share.
void HentLeveranser(int anleggId, QTableWidget* grid);

}  // namespace vyra
