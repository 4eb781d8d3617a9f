#pragma once
// Dial-up before connecting, through NetworkManager: its connections are the phonebook entries,
// bringing one up is dialling. nmcli always gets an argument list, never a shell line; the error
// code of a failed attempt is nmcli's exit code.

#include <QString>
#include <QStringList>

namespace vyra {

// The last failed dial: the dialler's error code and its text.
struct DialError {
    int number = 0;
    QString text;
};
DialError& dialError();

class FrmDialUp {
public:
    // Names of the connections NetworkManager knows (the phonebook), in its order.
    QStringList entries();
    // Names of the connections that are up now.
    QStringList activeEntries();
    bool isConnected(const QString& entry) { return activeEntries().contains(entry); }
    // Brings the entry up and waits for the attempt to end; false on failure, which is kept in
    // errorCode() and in dialError().
    bool dial(const QString& entry);
    void hangUp(const QString& entry);
    int errorCode() const { return m_errorCode; }

private:
    QStringList names(const QStringList& args);
    int m_errorCode = 0;
};

}  // namespace vyra
