#include "liveupdate/WebUpdate.h"

#include "core/AppState.h"
#include "core/Digests.h"
#include "core/ProgramFiles.h"
#include "core/Wait.h"
#include "core/db/Db.h"
#include "liveupdate/LiveUpdate.h"
#include "liveupdate/ProgramInstall.h"
#include "liveupdate/UpdateStore.h"

#include <QDir>
#include <QFile>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QSaveFile>
#include <QStringDecoder>
#include <QTreeWidget>

#include <algorithm>
#include <limits>

namespace vyra {

namespace {

// A transfer ends when the server has sent nothing for this long; a slow one that moves goes on.
constexpr int kSilenceMs = 30000;
constexpr qint64 kListLimit = 1024 * 1024;
constexpr qint64 kSignatureLimit = 64 * 1024;

}  // namespace

QUrl updateServer()
{
    return QUrl(app().installation->get(QStringLiteral("LiveUpdate"), QStringLiteral("Server")).trimmed());
}

bool UpdateListLine::isProgram() const
{
    return name.toUpper() == programUpdateName();
}

std::optional<QList<UpdateListLine>> ParseUpdateList(const QByteArray& body, QString* error)
{
    QStringDecoder decode("windows-1252");
    const QString text = decode.isValid() ? QString(decode(body)) : QString::fromLatin1(body);
    QList<UpdateListLine> lines;
    qsizetype at = 0;
    while (at < text.size()) {
        const qsizetype lf = text.indexOf(QLatin1Char('\n'), at);
        QString line = text.mid(at, lf < 0 ? -1 : lf - at);
        at = lf < 0 ? text.size() : lf + 1;
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        const qsizetype first = line.indexOf(QLatin1Char(';'));
        const qsizetype second = first < 0 ? -1 : line.indexOf(QLatin1Char(';'), first + 1);
        const qsizetype last = line.lastIndexOf(QLatin1Char(';'));
        // The hash has its 32 characters between the second ';' and the next one.
        const qsizetype hashEnd = second + 33;
        if (second < 0 || last <= hashEnd || line.at(hashEnd) != QLatin1Char(';')) {
            if (error)
                *error = QStringLiteral("Feil i oppdateringslisten: ") + line;
            return std::nullopt;
        }
        UpdateListLine l;
        l.name = line.left(first);
        l.type = line.mid(first + 1, second - first - 1);
        l.hash = line.mid(second + 1, 32);
        bool okVersion = false;
        bool okSize = false;
        l.version = line.mid(hashEnd + 1, last - hashEnd - 1).toInt(&okVersion);
        l.size = line.mid(last + 1).toLongLong(&okSize);
        if (!okVersion || !okSize || l.size < 0) {
            if (error)
                *error = QStringLiteral("Feil i oppdateringslisten: ") + line;
            return std::nullopt;
        }
        lines << l;
    }
    return lines;
}

HttpResponse LiveUpdate::fetch(const QString& path, int wholeMs, qint64 maxBytes)
{
    QUrl url = updateServer();
    url.setPath(path, QUrl::DecodedMode);
    const int row = m_current;
    bool first = true;
    // "Avbryt" of this window answers during the transfer; its close waits for the transfer's end.
    const Wait::KeepsInput keep(this);
    return app().network->get(url, HttpLimits{kSilenceMs, wholeMs, maxBytes}, [this, row, &first](qint64 received, qint64 total) {
        if (total > 0) {
            const int p = Percent(received, total);
            if (first || p != ProgressBar1->value()) {
                ProgressBar1->setValue(p);
                setLoaded(row, QString::number(p) + QLatin1Char('%'));
            }
            first = false;
        }
        return !m_cancel;
    });
}

void LiveUpdate::SjekkWebUpdate(bool Silent)
{
    AppState& a = app();
    QPointer<QWidget> main = a.windows.find(WindowNames::frmKunde);
    if (main)
        main->setEnabled(false);
    setCursor(Qt::WaitCursor);
    m_cancel = false;
    if (!Silent) {
        // With "Avbryt": a server that answers slowly, or not at all, is the user's to give up on.
        Wait::Progress(QStringLiteral("Sjekker om det finnes Oppdateringer"));
        if (Wait* wait = Wait::current(); wait && wait->cmdAvbryt)
            connect(wait->cmdAvbryt, &QPushButton::clicked, this, &LiveUpdate::cancelTransfer);
    }
    m_content.clear();
    a.FillingControls = true;

    auto end = [&] {
        a.FillingControls = false;
        unsetCursor();
        if (main)
            main->setEnabled(true);
        close();
    };
    auto fail = [&](int number, const QString& description) {
        if (!Silent) {
            Wait::RemoveMessage();
            msgBox(QStringLiteral("Feil nr: ") + QString::number(number) + QLatin1Char(' ') + description
                   + QStringLiteral("\r\nKilde: ") + programTitle() + QStringLiteral("\r\nFår ikke kontakt med Internett!")
                   + QStringLiteral("\r\nAutomatisk Oppdatering Avbrutt"));
        }
        end();
    };

    const QUrl server = updateServer();
    if (server.isEmpty()) {
        // Not a lost connection: nobody has named the server yet, so say where it is named.
        if (!Silent) {
            Wait::RemoveMessage();
            msgBox(QStringLiteral("Ingen oppdateringstjener er satt opp.\r\nAdressen settes i ")
                   + a.installation->fileName()
                   + QStringLiteral(", seksjon [liveupdate], nøkkel server.\r\nAutomatisk Oppdatering Avbrutt"));
        }
        return end();
    }
    if (!server.isValid() || server.host().isEmpty())
        return fail(0, QStringLiteral("Adressen til oppdateringstjeneren kan ikke leses: ") + server.toString());
    QUrl listUrl = server;
    listUrl.setPath(updateListPath());
    const HttpResponse listResponse = a.network->get(listUrl, HttpLimits{kSilenceMs, listBoundMs, kListLimit});
    if (m_cancel) {
        if (!Silent)
            Wait::RemoveMessage();
        return end();
    }
    if (listResponse.status == 0 || !listResponse.error.isEmpty())
        return fail(listResponse.errorNumber, listResponse.error);
    QList<UpdateListLine> lines;
    if (listResponse.successful()) {
        QString error;
        const auto parsed = ParseUpdateList(listResponse.body, &error);
        if (!parsed)
            return fail(0, error);
        lines = *parsed;
    }

    QList<UpdateListLine> needed;
    const int running = RunningVersionNumber();
    // What this workstation's launcher starts may be newer than what runs now.
    const int installed = InstalledProgramVersion(programFolder);
    for (const UpdateListLine& l : lines) {
        DbError e;
        // A program file counts as stored only under the version listed now: a line the maker
        // corrects is offered again and its row replaced.
        const QVariant stored = a.db().scalar(
            QStringLiteral("SELECT count(*) FROM LiveUpdate WHERE lower(FileName) = lower(?) AND Type = ? AND Hash = ?")
                + (l.isProgram() ? QStringLiteral(" AND FileVersion = ?") : QString()),
            l.isProgram() ? QVariantList{l.name, l.type, l.hash.toUpper(), l.version}
                          : QVariantList{l.name, l.type, l.hash.toUpper()},
            &e);
        if (e)
            return fail(e.number, e.text);
        if (stored.toInt() > 0)
            continue;
        if (l.isProgram()) {
            // Never a version back: not below the running one, and not up to one this folder or
            // the store already holds (an old list replayed, a workstation left behind).
            const int held = StoredProgramVersion(a.db(), l.hash, &e);
            if (e)
                return fail(e.number, e.text);
            if (l.version < running || l.version <= installed || l.version <= held)
                continue;
        }
        needed << l;
    }

    // The store keeps what the list names: data files the maker no longer publishes go, when the
    // user has the store brought up to date (a list without lines names nothing to keep).
    const auto removeUnlisted = [&] {
        if (lines.isEmpty())
            return DbError{};
        QList<std::pair<QString, QString>> listed;
        for (const UpdateListLine& l : std::as_const(lines))
            listed.append({l.name, l.type});
        return RemoveUnlistedDataFiles(a.db(), listed);
    };
    if (!Silent)
        Wait::RemoveMessage();
    if (needed.isEmpty()) {
        if (!Silent) {
            if (const DbError e = removeUnlisted())
                return fail(e.number, e.text);
            Wait::Msg(QStringLiteral("Ingen Nye Oppdateringer Tilgjengelig!"));
            a.clock->sleep(1000);
            Wait::RemoveMessage();
        }
        return end();
    }
    if (Silent) {
        a.FillingControls = false;
        if (main)
            main->setEnabled(true);
        unsetCursor();
        return;
    }
    // Every needed file would be stored in the firm's database: a list that asks for more than one
    // check may fetch is refused whole, before the question.
    constexpr qint64 most = std::numeric_limits<qint64>::max();
    qint64 sum = 0;
    for (const UpdateListLine& l : needed)
        sum = l.size > most - sum ? most : sum + l.size;
    if (sum > downloadBound) {
        msgBox(QStringLiteral("Oppdateringene er for store: listen ber om %1 byte, og én sjekk henter høyst %2 byte.\r\n"
                              "Ingenting er hentet. Kontakt Systemansvarlige!")
                   .arg(sum)
                   .arg(downloadBound),
               MsgButtons::Ok, MsgIcon::Warning);
        return end();
    }
    if (msgBox(QStringLiteral("Oppdatering(er) er tilgjengelig. Ønsker du å laste ned nå?"), MsgButtons::YesNo,
               MsgIcon::Question)
        != MsgResult::Yes)
        return end();
    if (const DbError e = removeUnlisted())
        return fail(e.number, e.text);

    ListView1->clear();
    for (const UpdateListLine& l : needed)
        new QTreeWidgetItem(ListView1, {l.name, QString::number(l.size), QStringLiteral("0%"), l.hash, l.type,
                                        QString(), QString::number(l.version)});
    setWindowTitle(QStringLiteral("Henter Fil(er) fra Internett."));
    show();
    a.FillingControls = false;

    int storedVersion = -1;
    qint64 fetched = 0;
    for (int i = 0; i < needed.size(); ++i) {
        if (m_cancel)
            return end();
        const UpdateListLine& l = needed[i];
        m_current = i;
        ListView1->setCurrentItem(ListView1->topLevelItem(i));
        ListView1->scrollToItem(ListView1->topLevelItem(i));
        const QString refused = QStringLiteral("Greide ikke laste ned filen: ") + l.name;
        // A name must stay a file of the update folder, on the server and here.
        if (SafeUpdateName(l.name).isEmpty()) {
            setLoaded(i, QStringLiteral("Feil!"));
            msgBox(refused, MsgButtons::Ok, MsgIcon::Information);
            continue;
        }
        // The program's signature comes with the program file only: stored as a data file it would
        // replace the signature every install checks against.
        if (l.type.compare(signatureUpdateType(), Qt::CaseInsensitive) == 0) {
            setLoaded(i, QStringLiteral("Feil!"));
            msgBox(refused + QStringLiteral("\r\nTypen ") + l.type
                       + QStringLiteral(" er forbeholdt programfilens signatur, som hentes sammen med programfilen."),
                   MsgButtons::Ok, MsgIcon::Information);
            continue;
        }
        m_content.clear();
        const HttpResponse r = fetch(updateFolderPath() + l.name, fileBoundMs, downloadBound - fetched);
        fetched += r.body.size();
        if (m_cancel)
            return end();
        if (!r.successful()) {
            setLoaded(i, QStringLiteral("Feil!"));
            // A transfer that broke off says why; a server's refusal of the file shows in its line.
            if (!r.error.isEmpty())
                return fail(r.errorNumber, r.error);
            return end();
        }
        m_content = r.body;
        // The list's digest may be written in either case (md5sum writes lower case).
        const QString digest = HashBytes(m_content);
        const bool hashOk = digest.compare(l.hash, Qt::CaseInsensitive) == 0;
        const QString digestRefused = refused + QStringLiteral("\r\nMD5 i listen: ") + l.hash
                                    + QStringLiteral("\r\nMD5 av filen som kom (") + QString::number(m_content.size())
                                    + QStringLiteral(" byte): ") + digest;

        if (!l.isProgram()) {
            if (!hashOk) {
                msgBox(digestRefused, MsgButtons::Ok, MsgIcon::Information);
                continue;
            }
            Wait::Msg(QStringLiteral("Overfører ny(e) Datafil(er) til SQL server!"));
            // Stored with the size it has: the copy to a workstation is held to it.
            const DbError e =
                ReplaceUpdateFiles(a.db(), {UpdateFile{l.name, l.type, l.hash.toUpper(), m_content.size(), 0, m_content}});
            Wait::RemoveMessage();
            if (e)
                return fail(e.number, e.text);
            continue;
        }

        // The MD5 only shows the transfer whole; the maker's signature decides whether it runs.
        if (!hashOk) {
            msgBox(digestRefused);
            continue;
        }
        QByteArray signature;
        const QString sigName = l.name + QStringLiteral(".sig");
        const HttpResponse sig =
            fetch(updateFolderPath() + sigName, listBoundMs, std::min(kSignatureLimit, downloadBound - fetched));
        fetched += sig.body.size();
        if (m_cancel)
            return end();
        if (sig.successful())
            signature = sig.body;
        if (!VerifyProgramSignature(m_content, signature)) {
            const QString key = QStringLiteral("produsentens nøkkel (publickey i seksjonen [liveupdate] i ")
                              + a.installation->fileName() + QLatin1Char(')');
            const MakerKeyState state = makerKeyState();
            msgBox(state == MakerKeyState::Unreadable ? unreadableMakerKeyText()
                   : state == MakerKeyState::NotSet
                       ? refused + QStringLiteral("\r\nP") + key.mid(1) + QStringLiteral(" er ikke satt opp.")
                   : !sig.successful()
                       ? refused + QStringLiteral("\r\nSignaturen ") + sigName + QStringLiteral(" kunne ikke hentes: ")
                             + (sig.error.isEmpty() ? sig.statusLine() : sig.error)
                       : refused + QStringLiteral("\r\nSignaturen ") + sigName + QStringLiteral(" godkjennes ikke av ")
                             + key + QLatin1Char('.'));
            continue;
        }
        // The same rule as the install from the store: the listed number is not signed.
        QString why;
        if (!ProgramVersionAccepted(m_content, l.version, running, &why)) {
            msgBox(why.isEmpty() ? refused : why);
            continue;
        }
        const QString numbered =
            QDir(programFolder).filePath(QStringLiteral("vyra") + QString::number(FindNewestExeNumber(programFolder) + 1));
        QSaveFile program(numbered);
        QSaveFile sigFile(signatureFileOf(numbered));
        const bool saved = sigFile.open(QIODevice::WriteOnly) && sigFile.write(signature) == signature.size()
            && sigFile.commit() && program.open(QIODevice::WriteOnly)
            && program.write(m_content) == m_content.size() && program.commit();
        if (!saved) {
            DeleteProgramFile(numbered);
            msgBox(QStringLiteral("Greide ikke lagre til: ") + programFolder
                   + QStringLiteral("\r\nSystemansvarlig må gi deg skriverettigheter!"));
            continue;
        }
        MakeProgramExecutable(numbered);
        Wait::Msg(QStringLiteral("Overfører ny programversjon til SQL server!"));
        const DbError e = ReplaceUpdateFiles(
            a.db(), {UpdateFile{l.name, l.type, l.hash.toUpper(), m_content.size(), l.version, m_content},
                     UpdateFile{l.name + QStringLiteral(".sig"), signatureUpdateType(), HashBytes(signature),
                                signature.size(), l.version, signature}});
        Wait::RemoveMessage();
        // Another workstation stored a newer version meanwhile: the store keeps it.
        if (e && StoredProgramVersion(a.db(), l.hash) >= l.version) {
            msgBox(refused + QStringLiteral("\r\n") + e.text);
            continue;
        }
        if (e)
            return fail(e.number, e.text);
        storedVersion = l.version;
    }
    if (!Silent && storedVersion >= 0)
        msgBox(QStringLiteral("Ny Programversjon: ") + VersionText(storedVersion)
                   + QStringLiteral("\r\nAvslutt VYRA og start på nytt!"),
               MsgButtons::Ok, MsgIcon::Information);
    end();
}

}  // namespace vyra
