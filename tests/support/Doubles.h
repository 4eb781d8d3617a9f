#pragma once
// Test doubles of the seams: they answer from a script and record what the program asked.

#include "core/AppState.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QMap>
#include <QQueue>
#include <QStringList>
#include <QTemporaryDir>
#include <functional>

namespace vyra::test {

class ScriptedMessages : public Messages {
public:
    QList<MessageRequest> shown;     // every box, in order
    QQueue<MsgResult> answers;       // taken one per box; when empty, the default button
    QQueue<QString> inputs;          // answers to input boxes; when empty, cancelled
    QStringList prompts;
    // Called on every box before it answers (a test may act on the window meanwhile).
    std::function<void(const MessageRequest&)> onShow;

    MsgResult show(const MessageRequest& r) override;
    QString input(const QString& prompt, const QString& caption, const QString& defaultText, bool* ok) override;
    QStringList texts() const;
    QString lastText() const { return shown.isEmpty() ? QString() : shown.last().text; }
};

class ScriptedFileDialogs : public FileDialogs {
public:
    QQueue<QString> answers;  // when empty, cancelled
    QStringList captions;
    QStringList dirs;  // the folder each dialog opened in
    QString openFile(const QString& caption, const QString& dir, const QString&) override;
    QString saveFile(const QString& caption, const QString& dir, const QString&) override;
    QString folder(const QString& caption, const QString& dir) override;
};

// Printers that print to PDF files in a folder; each created printer gets the next file.
class PdfPrinters : public Printers {
public:
    explicit PdfPrinters(const QString& folder);
    QStringList printerNames{QStringLiteral("Skriver A"), QStringLiteral("Skriver B")};
    QString defaultPrinter = QStringLiteral("Skriver A");
    bool chooseAnswer = true;
    // Acts as the user in the printer dialog (choosing pages, say) before it answers.
    std::function<void(QPrinter*)> onChoose;
    QStringList files;        // PDF files handed out, in order
    QStringList requested;    // the printer names asked for
    QStringList names() override { return printerNames; }
    QString defaultName() override { return defaultPrinter; }
    std::unique_ptr<QPrinter> create(const QString& name) override;
    bool choose(QPrinter* printer) override
    {
        if (onChoose)
            onChoose(printer);
        return chooseAnswer;
    }

private:
    QString m_folder;
};

class FakeProcesses : public Processes {
public:
    struct Run {
        QString program;
        QStringList args;
    };
    QList<Run> runs;                 // every run and detached start
    QQueue<ProcessResult> results;   // answers to run(); when empty: started, exit code 0
    bool startDetachedResult = true;
    QStringList openedDocuments;
    int openDocumentResult = -1;     // -1: hand out a new handle; otherwise this value
    QHash<int, bool> running;

    ProcessResult run(const QString& program, const QStringList& args, int) override;
    bool startDetached(const QString& program, const QStringList& args) override;
    int openDocument(const QString& path) override;
    bool isRunning(int handle) override { return running.value(handle, false); }
    void release(int handle) override { running.remove(handle); }
    void end(int handle) { running.insert(handle, false); }

private:
    int m_next = 1;
};

class FakeClock : public Clock {
public:
    QDateTime current = QDateTime(QDate(2024, 1, 15), QTime(9, 0));
    qint64 slept = 0;
    QDateTime now() override { return current; }
    void sleep(int ms) override
    {
        slept += ms;
        current = current.addMSecs(ms);
    }
};

class MapNetwork : public Network {
public:
    QMap<QString, HttpResponse> responses;  // by URL text; a missing one answers 404
    QStringList requested;
    HttpResponse get(const QUrl& url, const HttpLimits&, const Progress&) override;
};

class MemorySecrets : public Secrets {
public:
    QHash<QString, QString> values;
    bool available = true;
    // A keyring that answers but whose prompt the user cancels: nothing is stored or read.
    bool declined = false;
    SecretStored store(const QString& key, const QString& secret) override;
    std::optional<QString> read(const QString& key) override;
    void remove(const QString& key) override { values.remove(key); }
};

// A fresh AppState with every seam replaced by its double and a settings file of its own.
// The doubles stay reachable through the members; the folder lives as long as this object.
class TestState {
public:
    TestState();
    ~TestState();
    AppState& state;
    ScriptedMessages* messages;
    ScriptedFileDialogs* files;
    PdfPrinters* printers;
    FakeProcesses* processes;
    FakeClock* clock;
    MapNetwork* network;
    MemorySecrets* secrets;
    QTemporaryDir dir;

private:
    QByteArray m_runtimeBefore;
};

// Folder for files a person may look at after the tests (screenshots, PDFs).
QString testOutputDir();

}  // namespace vyra::test
