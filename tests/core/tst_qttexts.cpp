// Qt's standard buttons in Norwegian: the real message boxes and input boxes of the messages seam,
// answered from a timer as a user would, and Qt's own dialogs after the program loads Qt's translation.

#include "core/ui/Messages.h"
#include "core/ui/QtTexts.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QTest>

using namespace vyra;

Q_DECLARE_METATYPE(vyra::MsgButtons)
Q_DECLARE_METATYPE(vyra::MsgResult)

namespace {

// Runs `user` on the modal dialog once it is up.
template <typename Dialog>
void whenShown(std::function<void(Dialog&)> user)
{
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
    texts.sort();
    return texts;
}

QAbstractButton* buttonWithText(const QList<QAbstractButton*>& buttons, const QString& text)
{
    for (QAbstractButton* b : buttons)
        if (b->text() == text)
            return b;
    return nullptr;
}

}  // namespace

class TstQtTexts : public QObject {
    Q_OBJECT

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
        QTest::newRow("yes no, Esc") << MsgButtons::YesNo << QStringList{"&Ja", "&Nei"} << "&Ja" << "Esc"
                                     << MsgResult::No;
        QTest::newRow("yes no cancel") << MsgButtons::YesNoCancel << QStringList{"&Ja", "&Nei", "Avbryt"} << "&Ja"
                                       << "&Ja" << MsgResult::Yes;
        QTest::newRow("retry cancel") << MsgButtons::RetryCancel << QStringList{"&Prøv igjen", "Avbryt"}
                                      << "&Prøv igjen" << "&Prøv igjen" << MsgResult::Retry;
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

    void inputBox_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("press");
        QTest::addColumn<QString>("result");
        QTest::addColumn<bool>("ok");
        QTest::newRow("OK") << "kunder_2026" << "OK" << "kunder_2026" << true;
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
        before.setOption(QFileDialog::DontUseNativeDialog);
        before.setAcceptMode(QFileDialog::AcceptSave);
        QCOMPARE(before.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Cancel)->text(), "Cancel");

        const QString loaded = loadQtTranslation();
        QVERIFY2(loaded == "qtbase_nb" || loaded == "qtbase_nn", qPrintable(loaded));
        QFileDialog d;
        d.setOption(QFileDialog::DontUseNativeDialog);
        d.setAcceptMode(QFileDialog::AcceptSave);
        auto* box = d.findChild<QDialogButtonBox*>();
        QCOMPARE(box->button(QDialogButtonBox::Cancel)->text(), "Avbryt");
        QCOMPARE(box->button(QDialogButtonBox::Save)->text(), loaded == "qtbase_nb" ? "&Lagre" : "&Lagra");
    }
};

QTEST_MAIN(TstQtTexts)
#include "tst_qttexts.moc"
