#pragma once
// The start-up sequence: workstation checks, the newest program file, one copy per user, connect,
// initial schema, login, schema upgrade, module choice and the first window. Everything that
// reaches outside the process comes in through StartUpSeams, so a test drives the real sequence.

#include "startup/Connections.h"
#include "core/ModalRunner.h"
#include "core/ProgramFiles.h"

#include <QLockFile>
#include <QString>
#include <functional>
#include <memory>

class QWidget;

namespace vyra {

struct StartUpSeams {
    ModalRunner runModal = execModal;
    ConnectOptions connect;
    // The running program file (its name decides whether it may hand over to a numbered one).
    QString programFile;
    // Where the one-copy lock lives: the user's runtime folder.
    QString lockFolder;
    QString osUserName;
    std::function<bool()> driversInstalled;
    ProgramVerifier verifySignature;
    // The version a program file's bytes carry, and the running program's own in the same units:
    // the plain program file never hands over to an older build (nothing is started without them).
    ProgramVersionReader programVersion;
    int runningVersion = -1;
    // Where a verified program file is copied to be started (the user's own runtime folder).
    QString privateProgramFolder;
    // Applies the schema steps up to highestStep (0: all); false with *error on failure.
    std::function<bool(Db& db, int highestStep, QString* error)> updateSchema;
    // Installs a newer program version from the database for a supervisor (the live update).
    std::function<void()> installProgramUpdate;

    // The real ones.
    static StartUpSeams system();
};

enum class Module { None, Office, Technician };

// Module choice after the login, from the login state; None: the program ends (after the message
// where there is one).
Module ChooseModule(const ModalRunner& runModal = execModal);

class StartUp {
public:
    explicit StartUp(StartUpSeams seams);
    ~StartUp();

    // Runs the sequence. True: the first window is open and the program lives in it; false: the
    // program ends with exitCode().
    bool StartProgram();
    int exitCode() const { return m_exitCode; }
    QWidget* firstWindow() const { return m_firstWindow; }
    // Set when the plain program file handed over to a numbered one: the numbered file whose
    // verified bytes were started (from a private copy).
    QString startedProgramFile() const { return m_started; }

private:
    bool end(int code);
    bool launcher();
    bool singleCopy();

    StartUpSeams m_seams;
    std::unique_ptr<QLockFile> m_lock;
    int m_exitCode = 0;
    QWidget* m_firstWindow = nullptr;
    QString m_started;
};

// The live update's install of a newer program version at a supervisor's start (true: the new
// version runs, this one must end); wired by src/app, nothing happens while it is empty.
std::function<bool()>& installProgramUpdateHook();

}  // namespace vyra
