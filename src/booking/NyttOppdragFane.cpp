#include "booking/NyttOppdragFane.h"

namespace vyra {

NyttOppdragFane::NyttOppdragFane(QWidget* parent) : QWidget(parent) {}

void NyttOppdragFane::LastKunde(int, const QString&, const QString&) {}

void NyttOppdragFane::VelgTeknikerOgDag(int, const QString&, const QDate&) {}

void NyttOppdragFane::VisesNå() {}

bool NyttOppdragFane::HarEndringer() const
{
    return false;
}

}  // namespace vyra
