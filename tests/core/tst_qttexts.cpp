// Qt's standard buttons in Norwegian: the real message boxes and input boxes of the messages seam,
// answered from a timer as a user would, and Qt's own dialogs after the program loads Qt's translation.

#include "core/NorwegianLocale.h"
#include "core/ui/FileDialogs.h"
#include "core/ui/Messages.h"
#include "core/ui/QtTexts.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QHeaderView>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTimer>
#include <QTest>
#include <QTreeView>

using namespace vyra;

// Makes the two types known to Qt's metatype system, through which addColumn and QFETCH store the
// table's values and check their types.
Q_DECLARE_METATYPE(vyra::MsgButtons)
Q_DECLARE_METATYPE(vyra::MsgResult)

namespace {

// Runs `user` on the modal dialog once it is up.
template <typename Dialog>
void whenShown(std::function<void(Dialog&)> user)
{
    // The call that opens a dialog blocks, so this must be queued before it; the zero timer then
    // fires in the dialog's own event loop. `user` is copied into the timer's lambda, but what it
    // captures by reference must live until the dialog closes, which holds as the test function
    // waits there.
    QTimer::singleShot(0, [user] {
        auto* d = qobject_cast<Dialog*>(QApplication::activeModalWidget());
        QVERIFY(d);
        user(*d);
    });
}

QStringList buttonTexts(const QList<QAbstractButton*>& buttons)
{
    QStringList texts;
    for (QAbstractButton* b : buttons)
        texts << b->text();
    // Button order differs between platforms, so the texts are compared sorted. The ampersand of a
    // shortcut stays in the text and sorts before letters: Ja, Nei and Avbryt give "&Ja", "&Nei",
    // "Avbryt", and the expected lists must be written in that order.
    texts.sort();
    return texts;
}

// The match is exact, ampersand included, and the first hit wins. Callers must handle null, which
// they do by rejecting the dialog so that the blocked call returns.
QAbstractButton* buttonWithText(const QList<QAbstractButton*>& buttons, const QString& text)
{
    for (QAbstractButton* b : buttons)
        if (b->text() == text)
            return b;
    return nullptr;
}

}  // namespace

// Qt Test runs the slots in the order they are declared, and the tests here depend on it: the
// message and input boxes are checked before Qt's translation is installed, so their Norwegian
// texts cannot come from it. m_translated tells the file dialog test whether the installing has
// been done.
class TstQtTexts : public QObject {
    Q_OBJECT

    bool m_translated = false;

private slots:
    void messageBoxButtons_data()
    {
        QTest::addColumn<MsgButtons>("buttons");
        QTest::addColumn<QStringList>("texts");  // sorted
        QTest::addColumn<QString>("defaultText");
        QTest::addColumn<QString>("press");  // a button's text, or "Esc"
        QTest::addColumn<MsgResult>("result");
        QTest::newRow("ok") << MsgButtons::Ok << QStringList{"OK"} << "OK" << "OK" << MsgResult::Ok;
        QTest::newRow("ok cancel") << MsgButtons::OkCancel << QStringList{"Avbryt", "OK"} << "OK" << "Avbryt"
                                   << MsgResult::Cancel;
        QTest::newRow("yes no") << MsgButtons::YesNo << QStringList{"&Ja", "&Nei"} << "&Ja" << "&Nei"
                                << MsgResult::No;
        // This set has no cancel button, yet Escape must still close the box, and it counts as No.
        QTest::newRow("yes no, Esc") << MsgButtons::YesNo << QStringList{"&Ja", "&Nei"} << "&Ja" << "Esc"
                                     << MsgResult::No;
        QTest::newRow("yes no cancel") << MsgButtons::YesNoCancel << QStringList{"&Ja", "&Nei", "Avbryt"} << "&Ja"
                                       << "&Ja" << MsgResult::Yes;
        QTest::newRow("retry cancel") << MsgButtons::RetryCancel << QStringList{"&Prøv igjen", "Avbryt"}
                                      << "&Prøv igjen" << "&Prøv igjen" << MsgResult::Retry;
        // Abort and cancel share a word but not a text: abort carries a shortcut, "&Avbryt", while
        // cancel in the rows above is plain "Avbryt".
        QTest::newRow("abort retry ignore") << MsgButtons::AbortRetryIgnore
                                            << QStringList{"&Avbryt", "&Ignorer", "&Prøv igjen"} << "&Avbryt"
                                            << "&Ignorer" << MsgResult::Ignore;
    }

    void messageBoxButtons()
    {
        QFETCH(MsgButtons, buttons);
        QFETCH(QStringList, texts);
        QFETCH(QString, defaultText);
        QFETCH(QString, press);
        QFETCH(MsgResult, result);
        QStringList seen;
        QString seenDefault;
        QString seenText;
        QString seenTitle;
        // The lambda only records what it sees, and the comparisons wait until show() has
        // returned: a failed QCOMPARE in here would leave the lambda, not the test function, and
        // the box would stay open.
        whenShown<QMessageBox>([&](QMessageBox& box) {
            seen = buttonTexts(box.buttons());
            seenDefault = box.defaultButton() ? box.defaultButton()->text() : QString();
            seenText = box.text();
            seenTitle = box.windowTitle();
            if (press == "Esc")
                QTest::keyClick(&box, Qt::Key_Escape);
            else if (QAbstractButton* b = buttonWithText(box.buttons(), press))
                b->click();
            else
                box.reject();
        });
        WidgetMessages messages;
        const MsgResult answer = messages.show({"Vil du lagre endringene?", {}, buttons, MsgIcon::Question, {}});
        QCOMPARE(seen, texts);
        QCOMPARE(seenDefault, defaultText);
        QCOMPARE(seenText, "Vil du lagre endringene?");
        QCOMPARE(seenTitle, "VYRA");
        QCOMPARE(answer, result);
    }

    // A message with a long list in it: the box stays within the screen with its buttons in view,
    // and every line of it can still be read, the text scrolling in the room the screen has; a
    // message that fits shows whole, as it is.
    void tallMessageFitsTheScreen_data()
    {
        QTest::addColumn<int>("lines");
        QTest::addColumn<bool>("scrolls");
        QTest::newRow("a few lines") << 3 << false;
        QTest::newRow("twenty lines") << 20 << false;
        QTest::newRow("a list of 200") << 200 << true;
        QTest::newRow("a list of 5000") << 5000 << true;
    }
    void tallMessageFitsTheScreen()
    {
        QFETCH(int, lines);
        QFETCH(bool, scrolls);
        QStringList list;
        // Numbering from 10001 keeps five digits in every row, up to 15000 in the longest list, so
        // the lines differ in number but hardly in width.
        for (int i = 1; i <= lines; ++i)
            list << QStringLiteral("Oppdrag nr: %1 er ikke fakturert").arg(10000 + i);
        const QString text = QStringLiteral("Disse oppdragene ble ikke med:\r\n") + list.join(QStringLiteral("\r\n"));
        QRect available;
        QRect shown;
        QList<QRect> buttons;
        QString seenText;
        bool scrolled = false;
        // Both heights stay at -1 when the box has no scroll area; they are compared only in the
        // rows that expect one.
        int lastLine = -1;
        int scrollsTo = -1;
        whenShown<QMessageBox>([&](QMessageBox& box) {
            available = box.screen()->availableGeometry();
            shown = QRect(box.mapToGlobal(QPoint(0, 0)), box.size());
            for (QAbstractButton* b : box.buttons())
                buttons << QRect(b->mapToGlobal(QPoint(0, 0)), b->size());
            seenText = box.text();
            // The presence of a scroll area is itself the sign that the text was too tall to show
            // whole. box.text() must still return the full text, line ends included, in either
            // case.
            if (auto* area = box.findChild<QScrollArea*>()) {
                scrolled = true;
                auto* label = qobject_cast<QLabel*>(area->widget());
                // heightForWidth gives the height the wrapped text needs at the label's present
                // width. The scroll bar's maximum plus the viewport's height is the lowest pixel
                // that can be brought into view: with a maximum of 3400 and a viewport of 600, the
                // area reaches 4000, enough for a label needing 4000 or less.
                lastLine = label ? label->heightForWidth(label->width()) : -1;
                scrollsTo = area->verticalScrollBar()->maximum() + area->viewport()->height();
            }
            box.accept();
        });
        WidgetMessages messages;
        messages.show({text, {}, MsgButtons::Ok, MsgIcon::Warning, {}});
        QVERIFY(!available.isEmpty());
        QVERIFY2(shown.height() <= available.height(),
                 qPrintable(QStringLiteral("%1 px tall on a screen of %2").arg(shown.height()).arg(available.height())));
        QCOMPARE(buttons.size(), 1);
        // contains() asks for the whole button rectangle, so a button cut off by the screen's edge
        // fails as well.
        QVERIFY2(available.contains(buttons.first()), qPrintable(QStringLiteral("button at y %1").arg(buttons.first().y())));
        QCOMPARE(seenText, text);
        QCOMPARE(scrolled, scrolls);
        // The area scrolls down to the text's last line.
        if (scrolls)
            QVERIFY2(scrollsTo >= lastLine, qPrintable(QStringLiteral("scrolls to %1 px of %2").arg(scrollsTo).arg(lastLine)));
    }

    void inputBox_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("press");
        QTest::addColumn<QString>("result");
        QTest::addColumn<bool>("ok");
        QTest::newRow("OK") << "kunder_2026" << "OK" << "kunder_2026" << true;
        // An emptied field accepted with OK returns the same empty string as Avbryt; only the flag
        // tells the two apart.
        QTest::newRow("OK, emptied") << "" << "OK" << "" << true;
        QTest::newRow("Avbryt") << "kunder_2026" << "Avbryt" << "" << false;
    }

    void inputBox()
    {
        QFETCH(QString, typed);
        QFETCH(QString, press);
        QFETCH(QString, result);
        QFETCH(bool, ok);
        QStringList seen;
        QString prompt;
        QString shownValue;
        whenShown<QInputDialog>([&](QInputDialog& d) {
            auto* box = d.findChild<QDialogButtonBox*>();
            QVERIFY(box);
            seen = buttonTexts(box->buttons());
            prompt = d.findChild<QLabel*>()->text();
            auto* edit = d.findChild<QLineEdit*>();
            shownValue = edit->text();
            edit->setText(typed);
            if (QAbstractButton* b = buttonWithText(box->buttons(), press))
                b->click();
            else
                d.reject();
        });
        WidgetMessages messages;
        // Starts as the opposite of the expected value, so the test passes only if input() writes
        // the flag. In the Avbryt row it starts true and must come back false.
        bool answered = !ok;
        const QString answer = messages.input("Vennlig oppgi databasenavn:", "VYRA", "vyra", &answered);
        QCOMPARE(seen, (QStringList{"Avbryt", "OK"}));
        QCOMPARE(prompt, "Vennlig oppgi databasenavn:");
        QCOMPARE(shownValue, "vyra");
        QCOMPARE(answer, result);
        QCOMPARE(answered, ok);
    }

    // Last: the translation stays installed for the rest of the run.
    void qtsOwnDialogsAfterLoadingQtsTranslation()
    {
        QFileDialog before;
        // Qt's own dialog is built from widgets, where findChild can reach the buttons; a native
        // one would offer none. The English "Cancel" shows that no translation was active before
        // the load.
        before.setOption(QFileDialog::DontUseNativeDialog);
        before.setAcceptMode(QFileDialog::AcceptSave);
        QCOMPARE(before.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Cancel)->text(), "Cancel");

        const QString loaded = loadQtTranslation();
        m_translated = true;
        QVERIFY2(loaded == "qtbase_nb" || loaded == "qtbase_nn", qPrintable(loaded));
        // A new dialog is made because the texts are fetched as its widgets are built, after the
        // translator is in place.
        QFileDialog d;
        d.setOption(QFileDialog::DontUseNativeDialog);
        d.setAcceptMode(QFileDialog::AcceptSave);
        auto* box = d.findChild<QDialogButtonBox*>();
        QCOMPARE(box->button(QDialogButtonBox::Cancel)->text(), "Avbryt");
        QCOMPARE(box->button(QDialogButtonBox::Save)->text(), "&Lagre");
    }

    // The program's file dialogs as a user sees them, after the translation is loaded: labels,
    // buttons and headings in bokmål, a file's size and date as the program writes them, and the
    // columns after the name as wide as their values.
    void fileDialogsSpeakBokmal_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("nameLabel");
        QTest::addColumn<QStringList>("buttons");
        QTest::newRow("open") << "open" << "Fil&navn:" << QStringList{"&Åpne", "Avbryt"};
        QTest::newRow("save") << "save" << "Fil&navn:" << QStringList{"&Lagre", "Avbryt"};
        QTest::newRow("folder") << "folder" << "Mappe:" << QStringList{"&Velg", "Avbryt"};
    }

    void fileDialogsSpeakBokmal()
    {
        QFETCH(QString, kind);
        QFETCH(QString, nameLabel);
        QFETCH(QStringList, buttons);
        // True only when the previous test has run. When this one is chosen alone on the command
        // line, the translation is loaded here.
        if (!m_translated) {
            loadQtTranslation();
            m_translated = true;
        }
        useNorwegianLocale();
        QTemporaryDir dir;
        QFile file(dir.filePath("rapport.pdf"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        // 998 bytes stays below both 1000 and 1024, so the size is shown in bytes whichever step
        // the larger units use.
        file.write(QByteArray(998, 'x'));
        // The buffered bytes must reach the file before its time is set, since a later write would
        // move the modification time to now. After this flush, close() has nothing left to write.
        QVERIFY(file.flush());
        const QDateTime written(QDate(2026, 12, 16), QTime(10, 36, 42));
        QVERIFY(file.setFileTime(written, QFileDevice::FileModificationTime));
        file.close();
        QVERIFY(QDir(dir.path()).mkdir("Fakturaer"));

        QStringList labels, seenButtons, headings, fileValues;
        QString folderType;
        QList<QPair<int, int>> widths;  // column width, width its values need
        whenShown<QFileDialog>([&](QFileDialog& d) {
            // These are the object names Qt gives the labels in its own file dialog. A label not
            // found is skipped, and the list then comes out too short for the comparison.
            for (const char* name : {"lookInLabel", "fileNameLabel", "fileTypeLabel"})
                if (auto* l = d.findChild<QLabel*>(name))
                    labels << l->text();
            seenButtons = buttonTexts(d.findChild<QDialogButtonBox*>()->buttons());
            auto* list = d.findChild<QTreeView*>();
            QVERIFY(list);
            QAbstractItemModel* m = list->model();
            // The folder is read in the background.
            QTRY_VERIFY(m->rowCount(list->rootIndex()) >= (kind == "folder" ? 1 : 2));
            QTest::qWait(50);
            for (int c = 0; c < 4; ++c)
                headings << m->headerData(c, Qt::Horizontal).toString();
            for (int r = 0; r < m->rowCount(list->rootIndex()); ++r) {
                const QModelIndex i = m->index(r, 0, list->rootIndex());
                // Rows are found by name, as their order is not given. Column 1 holds the size and
                // column 3 the time of change; for the folder kind no row matches and the list
                // stays empty.
                if (i.data().toString() == "rapport.pdf")
                    fileValues << m->index(r, 1, list->rootIndex()).data().toString()
                               << m->index(r, 3, list->rootIndex()).data().toString();
                if (i.data().toString() == "Fakturaer")
                    folderType = m->index(r, 2, list->rootIndex()).data().toString();
            }
            // Starts at 1 to leave out the name column. Each width is held against the header's
            // own size hint for that section.
            for (int c = 1; c < 4; ++c)
                widths << qMakePair(list->columnWidth(c), list->header()->sectionSizeHint(c));
            d.reject();
        });
        WidgetFileDialogs dialogs;
        // Each call blocks until the lambda above rejects the dialog, so all three kinds must
        // return an empty string. Any kind but "open" and "save" goes to the folder dialog.
        const QString chosen = kind == "open"   ? dialogs.openFile("Åpne fil", dir.path(), "Alle filer (*)")
                             : kind == "save" ? dialogs.saveFile("Lagre som PDF", dir.path(), "PDF (*.pdf)")
                                              : dialogs.folder("Mappe for FaktureringsFil", dir.path());
        QCOMPARE(chosen, QString());
        QCOMPARE(labels, (QStringList{"Søk i:", nameLabel, "Filer av typen:"}));
        QCOMPARE(seenButtons, buttons);
        QCOMPARE(headings, (QStringList{"Navn", "Størrelse", "Type", "Endret"}));
        QCOMPARE(fileValues, (kind == "folder" ? QStringList{} : QStringList{"998 byte", "16.12.2026 10:36:42"}));
        QCOMPARE(folderType, "Mappe");
        for (const auto& [has, needs] : widths)
            QVERIFY2(has >= needs, qPrintable(QStringLiteral("%1 px for %2").arg(has).arg(needs)));
    }
};

QTEST_MAIN(TstQtTexts)
#include "tst_qttexts.moc"
