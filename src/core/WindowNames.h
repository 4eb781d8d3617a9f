#pragma once
// The names the window registry knows the windows by. Only the list below makes a WindowName, and
// the registry takes nothing else: a misspelt window name in a factory, an opener or a test fails
// to build instead of quietly opening nothing.

#include <QString>

#include <cstring>

namespace vyra {

class WindowName {
public:
    constexpr WindowName() = default;
    QString text() const { return QString::fromUtf8(m_utf8); }
    friend bool operator==(const WindowName& a, const WindowName& b) { return std::strcmp(a.m_utf8, b.m_utf8) == 0; }

private:
    constexpr explicit WindowName(const char* utf8) : m_utf8(utf8) {}
    const char* m_utf8 = "";
    friend struct WindowNames;
};

struct WindowNames {
    static constexpr WindowName Wait{"Wait"};
    static constexpr WindowName frmVisSide{"frmVisSide"};
    static constexpr WindowName frmKunde{"frmKunde"};
    static constexpr WindowName frmPerson{"frmPerson"};
    static constexpr WindowName frmInstallatør{"frmInstallatør"};
    static constexpr WindowName FrmMelding{"FrmMelding"};
    static constexpr WindowName frmAnlegg{"frmAnlegg"};
    static constexpr WindowName FrmLeveranse{"FrmLeveranse"};
    static constexpr WindowName frmAdgangsKort{"frmAdgangsKort"};
    static constexpr WindowName frmAlarmOverføring{"frmAlarmOverføring"};
    static constexpr WindowName frmOppdrag{"frmOppdrag"};
    static constexpr WindowName frmAxaptaCust{"frmAxaptaCust"};
    static constexpr WindowName NyttOppdrag{"NyttOppdrag"};
    static constexpr WindowName frmTeknikker{"frmTeknikker"};
    static constexpr WindowName frmKostnader{"frmKostnader"};
    static constexpr WindowName frmFakturering{"frmFakturering"};
    static constexpr WindowName frmStatusService{"frmStatusService"};
    static constexpr WindowName Rettigheter{"Rettigheter"};
    static constexpr WindowName frmVaktListe{"frmVaktListe"};
    static constexpr WindowName LiveUpdate{"LiveUpdate"};
    static constexpr WindowName frmImport{"frmImport"};
};

}  // namespace vyra
