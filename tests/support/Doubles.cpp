/*
 * Answers the program's boxes, dialogs, printers, processes, network and secret store from queues,
 * flags and maps that a test fills. TestState puts a new set of these doubles into a reset
 * AppState, which owns them from then on, and keeps plain pointers so that the test can script and
 * inspect them. Keep one TestState at a time, since it also changes the process-wide
 * XDG_RUNTIME_DIR and puts it back at its end.
 */
#include "support/Doubles.h"

#include <QDir>
#include <QFile>
#include <QPrinter>

namespace vyra::test {

// The request is recorded before onShow runs, and the answer is chosen after it, so onShow can
// still queue the answer to the very box it sees.
MsgResult ScriptedMessages::show(const MessageRequest& r)
{
    shown << r;
    if (onShow)
        onShow(r);
    if (!answers.isEmpty())
        return answers.dequeue();
    // Without a queued answer a YesNo box with default No gives No; without a default it gives Yes
    // from the switch.
    if (r.defaultButton)
        return *r.defaultButton;
    switch (r.buttons) {
    case MsgButtons::Ok:
    case MsgButtons::OkCancel: return MsgResult::Ok;
    case MsgButtons::YesNo:
    case MsgButtons::YesNoCancel: return MsgResult::Yes;
    case MsgButtons::RetryCancel: return MsgResult::Retry;
    case MsgButtons::AbortRetryIgnore: return MsgResult::Abort;
    }
    return MsgResult::Ok;
}

// The prompt is recorded even when the box counts as cancelled. `ok` is written unchecked, so it
// must not be null.
QString ScriptedMessages::input(const QString& prompt, const QString&, const QString&, bool* ok)
{
    prompts << prompt;
    if (inputs.isEmpty()) {
        *ok = false;
        return {};
    }
    *ok = true;
    return inputs.dequeue();
}

QStringList ScriptedMessages::texts() const
{
    QStringList r;
    for (const auto& m : shown)
        r << m.text;
    return r;
}

QString ScriptedFileDialogs::openFile(const QString& caption, const QString& dir, const QString&)
{
    captions << caption;
    dirs << dir;
    return answers.isEmpty() ? QString() : answers.dequeue();
}

// Takes from the same queue as openFile and folder, so answers are queued in the order the dialogs
// open, whatever their kind.
QString ScriptedFileDialogs::saveFile(const QString& caption, const QString& dir, const QString&)
{
    captions << caption;
    dirs << dir;
    return answers.isEmpty() ? QString() : answers.dequeue();
}

QString ScriptedFileDialogs::folder(const QString& caption, const QString& dir)
{
    captions << caption;
    dirs << dir;
    return answers.isEmpty() ? QString() : answers.dequeue();
}

PdfPrinters::PdfPrinters(const QString& folder)
    : m_folder(folder)
{
}

std::unique_ptr<QPrinter> PdfPrinters::create(const QString& name)
{
    requested << name;
    auto p = std::make_unique<QPrinter>(QPrinter::HighResolution);
    p->setOutputFormat(QPrinter::PdfFormat);
    // The number comes from the files handed out so far: the first is print-1.pdf, the second
    // print-2.pdf. A test that clears `files` starts again at print-1.pdf.
    const QString file = QDir(m_folder).filePath(QStringLiteral("print-%1.pdf").arg(files.size() + 1));
    p->setOutputFileName(file);
    p->setPrinterName(name.isEmpty() ? defaultPrinter : name);
    files << file;
    return p;
}

ProcessResult FakeProcesses::run(const QString& program, const QStringList& args, int)
{
    runs << Run{program, args};
    if (!results.isEmpty())
        return results.dequeue();
    return ProcessResult{true, 0, {}};
}

bool FakeProcesses::startDetached(const QString& program, const QStringList& args)
{
    runs << Run{program, args};
    return startDetachedResult;
}

// A fixed result of 0 or more is returned without an entry in `running`, so isRunning gives false
// for it unless the test adds one. Otherwise handles count up from 1 and run until end or release.
int FakeProcesses::openDocument(const QString& path)
{
    openedDocuments << path;
    if (openDocumentResult >= 0)
        return openDocumentResult;
    const int h = m_next++;
    running.insert(h, true);
    return h;
}

HttpResponse MapNetwork::get(const QUrl& url, const HttpLimits&, const Progress&)
{
    requested << url.toString();
    // The whole URL text must match the key; another query or a trailing slash gives the 404
    // below.
    const auto it = responses.constFind(url.toString());
    if (it != responses.constEnd())
        return *it;
    HttpResponse r;
    r.status = 404;
    r.error = QStringLiteral("Not found");
    return r;
}

// NoStore wins when both flags are set, and a refused store leaves an earlier value in place.
SecretStored MemorySecrets::store(const QString& key, const QString& secret)
{
    if (!available)
        return SecretStored::NoStore;
    if (declined)
        return SecretStored::Declined;
    values.insert(key, secret);
    return SecretStored::Kept;
}

// No store, a declined prompt and an unknown key all give nullopt, while a stored empty secret
// comes back as an empty text.
std::optional<QString> MemorySecrets::read(const QString& key)
{
    if (!available || declined || !values.contains(key))
        return std::nullopt;
    return values.value(key);
}

TestState::TestState()
    : state(resetAppState())
{
    auto m = std::make_unique<ScriptedMessages>();
    auto f = std::make_unique<ScriptedFileDialogs>();
    auto p = std::make_unique<PdfPrinters>(dir.path());
    auto pr = std::make_unique<FakeProcesses>();
    auto c = std::make_unique<FakeClock>();
    auto n = std::make_unique<MapNetwork>();
    auto s = std::make_unique<MemorySecrets>();
    // The pointers are taken before the moves below, which leave the unique_ptrs null.
    messages = m.get();
    files = f.get();
    printers = p.get();
    processes = pr.get();
    clock = c.get();
    network = n.get();
    secrets = s.get();
    state.messages = std::move(m);
    state.fileDialogs = std::move(f);
    state.printers = std::move(p);
    state.processes = std::move(pr);
    state.clock = std::move(c);
    state.network = std::move(n);
    state.secrets = std::move(s);
    state.settings = std::make_unique<SettingsStore>(dir.filePath(QStringLiteral("settings.ini")), true);
    state.installation = std::make_unique<SettingsStore>(dir.filePath(QStringLiteral("installation.ini")));
    state.TempMappe = dir.path() + QLatin1Char('/');
    // The user's runtime folder (private program copies) inside the test's own folder.
    m_runtimeBefore = qgetenv("XDG_RUNTIME_DIR");
    const QString runtime = dir.filePath(QStringLiteral("runtime"));
    QDir().mkpath(runtime);
    // The XDG rule for this folder is access for its owner only, mode 0700.
    QFile::setPermissions(runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime));
}

TestState::~TestState()
{
    // qgetenv gives a null array for an unset variable and an empty one for a variable set to
    // nothing, so each is restored as it was.
    if (m_runtimeBefore.isNull())
        qunsetenv("XDG_RUNTIME_DIR");
    else
        qputenv("XDG_RUNTIME_DIR", m_runtimeBefore);
    // Connections and windows go before the folder they may use.
    resetAppState();
}

QString testOutputDir()
{
    QString d = qEnvironmentVariable("VYRA_TEST_OUTPUT");
    // A variable set to nothing counts as unset. Files from earlier runs stay in the folder.
    if (d.isEmpty())
        d = QDir::temp().filePath(QStringLiteral("vyra-test-output"));
    QDir().mkpath(d);
    return d;
}

}  // namespace vyra::test
