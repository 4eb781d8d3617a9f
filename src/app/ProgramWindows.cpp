/*
 * Fills the window registry with a way to make each window by name, sets the hooks for updating
 * the help file and the program, and prepares the seams that start-up runs on. main calls
 * registerProgramWindows before it builds StartUp from programStartUpSeams.
 */
#include "app/ProgramWindows.h"

#include "admin/Rettigheter.h"
#include "admin/frmVaktListe.h"
#include "booking/NyttOppdrag.h"
#include "core/AppState.h"
#include "core/WindowRegistry.h"
#include "customers/FinnRecord.h"
#include "customers/frmKunde.h"
#include "invoicing/frmFakturering.h"
#include "invoicing/frmStatusService.h"
#include "legacy/frmImport.h"
#include "liveupdate/HelpFile.h"
#include "liveupdate/LiveUpdate.h"
#include "liveupdate/ProgramInstall.h"
#include "orders/frmOppdrag.h"
#include "people/FrmMelding.h"
#include "people/frmInstallatoer.h"
#include "people/frmPerson.h"
#include "sites/FrmLeveranse.h"
#include "sites/frmAdgangsKort.h"
#include "sites/frmAlarmOverforing.h"
#include "sites/frmAnlegg.h"
#include "startup/StartUp.h"
#include "technician/frmKostnader.h"
#include "technician/frmTeknikker.h"

namespace vyra {

// The factories written out here build a new window without a parent each time they are called,
// and the caller receives the pointer. Those that leave their QString parameter unnamed ignore the
// mode.
void registerProgramWindows(WindowRegistry& windows)
{
    registerFrmKunde(windows);
    windows.registerFactory(WindowNames::frmAnlegg, [](const QString&) { return new frmAnlegg; });
    // The mode is set as a property after construction, so the constructor of FrmLeveranse cannot
    // depend on it.
    windows.registerFactory(WindowNames::FrmLeveranse, [](const QString& mode) {
        auto* w = new FrmLeveranse;
        w->setProperty("Tag", mode);
        return w;
    });
    windows.registerFactory(WindowNames::frmAdgangsKort, [](const QString&) { return new frmAdgangsKort; });
    // Here the mode goes to the constructor, unlike the Tag property of FrmLeveranse.
    windows.registerFactory(WindowNames::frmAlarmOverføring,
                            [](const QString& mode) { return new frmAlarmOverforing(mode); });
    registerFrmPerson(windows);
    registerFrmInstallatør(windows);
    registerFrmMelding(windows);
    registerOrderWindows(windows);
    registerFrmTeknikker(windows);
    registerFrmKostnader(windows);
    // A window of its own, not a child of the main window, which it disables while it is open.
    windows.registerFactory(WindowNames::Rettigheter, [](const QString&) { return new Rettigheter; });
    windows.registerFactory(WindowNames::frmVaktListe, [](const QString&) { return new frmVaktListe; });
    registerNyttOppdrag(windows);
    windows.registerFactory(WindowNames::frmFakturering, [](const QString&) { return new frmFakturering; });
    windows.registerFactory(WindowNames::frmStatusService, [](const QString&) { return new frmStatusService; });
    registerLiveUpdate(windows);
    registerFrmImport(windows);
    // Assigning the hooks runs nothing yet; the update functions are called when a hook is.
    updateHelpFileHook() = [] { UpdateHelpFile(); };
    // Refused versions are reported before the installation is tried, and the caller gets the
    // result of the installation.
    installProgramUpdateHook() = [] {
        TellRefusedProgramVersions();
        return InstallProgramUpdate();
    };
}

StartUpSeams programStartUpSeams()
{
    // Starts from the system's seams and replaces two of them, so the rest stay as system() set
    // them.
    StartUpSeams s = StartUpSeams::system();
    s.programVersion = ProgramFileVersionNumber;
    // This version is read here, once, when the seams are built, while ProgramFileVersionNumber
    // above is handed over without being called.
    s.runningVersion = RunningVersionNumber();
    return s;
}

}  // namespace vyra
