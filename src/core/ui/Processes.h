#pragma once
// Programs and documents started by VYRA, watched until they end. Tests replace it with a double
// that records what would have been started and ends the "processes" when told.

#include <QString>
#include <QStringList>

namespace vyra {

struct ProcessResult {
    bool started = false;
    int exitCode = -1;
    QString output;
};

class Processes {
public:
    virtual ~Processes() = default;
    // Runs a program with an argument list (never through a shell) and waits for its end.
    virtual ProcessResult run(const QString& program, const QStringList& args, int timeoutMs = 60000) = 0;
    // Starts a program detached (a new program version, say); false when it could not start.
    virtual bool startDetached(const QString& program, const QStringList& args) = 0;
    // Opens a document with the desktop's default application as a watched child process.
    // Returns a handle (> 0), or 0 when no application could be started for it.
    virtual int openDocument(const QString& path) = 0;
    // True while the process behind the handle runs.
    virtual bool isRunning(int handle) = 0;
    // Forgets a handle whose process has ended.
    virtual void release(int handle) = 0;
};

class SystemProcesses : public Processes {
public:
    ~SystemProcesses() override;
    ProcessResult run(const QString& program, const QStringList& args, int timeoutMs) override;
    bool startDetached(const QString& program, const QStringList& args) override;
    int openDocument(const QString& path) override;
    bool isRunning(int handle) override;
    void release(int handle) override;

private:
    struct Impl;
    Impl* d = nullptr;
};

// The command that the desktop associates with a file's type, as program and arguments (the %f/%u
// field codes of its desktop entry replaced by the path); empty when none is found.
QStringList desktopCommandFor(const QString& path);

}  // namespace vyra
