#pragma once
// Random input for the parser tests: the same rounds from the same seed, so a failure names the
// round that repeats it. VYRA_FUZZ_ROUNDS scales the number of rounds.

#include <QByteArray>
#include <QRandomGenerator>
#include <QString>

namespace vyra::test {

inline int fuzzRounds(int normal)
{
    bool ok = false;
    const int factor = qEnvironmentVariableIntValue("VYRA_FUZZ_ROUNDS", &ok);
    return ok && factor > 0 ? normal * factor : normal;
}

class FuzzInput {
public:
    explicit FuzzInput(quint32 seed) : m_rng(seed) {}

    int below(int n) { return n <= 0 ? 0 : int(m_rng.bounded(quint32(n))); }
    bool chance(int percent) { return below(100) < percent; }

    // Bytes weighted toward what parsers split on: separators, quotes, line ends, digits, high bytes.
    QByteArray bytes(int maxLength)
    {
        static const QByteArray special = QByteArrayLiteral(";\"\r\n0123456789 .,-\t\\\x80\x81\x9d\xe6\xf8\xe5\xff");
        QByteArray b;
        const int n = below(maxLength + 1);
        for (int i = 0; i < n; ++i)
            b += chance(60) ? special.at(below(int(special.size()))) : char(below(256));
        return b;
    }

    // Text of any kind: control characters, Nordic letters, lone and paired surrogates, separators.
    // The rest is drawn from the Latin scripts: a page of every script in the world would measure
    // the installed fonts, not the parser.
    QString text(int maxLength)
    {
        // 0xD83D and 0xDE00: the halves of a surrogate pair, alone or together.
        static const char16_t special[] = {u';', u'"', u'\r', u'\n', u'\t', u' ', u'æ', u'Ø', u'å', u'€',
                                           u'\u2019', u'\u0000', u'\ufffd', char16_t(0xD83D), char16_t(0xDE00), u'W'};
        QString s;
        const int n = below(maxLength + 1);
        for (int i = 0; i < n; ++i)
            s += chance(50) ? QChar(special[below(int(std::size(special)))]) : QChar(char16_t(below(0x250)));
        return s;
    }

    // A valid input with a few bytes changed, inserted, cut or repeated.
    QByteArray mutate(QByteArray b)
    {
        const int edits = 1 + below(4);
        for (int e = 0; e < edits; ++e) {
            const int at = below(int(b.size()) + 1);
            switch (below(4)) {
            case 0:
                if (at < b.size())
                    b[at] = char(below(256));
                break;
            case 1: b.insert(at, bytes(6)); break;
            case 2: b.remove(at, below(8)); break;
            default: b.insert(at, b.mid(below(int(b.size()) + 1), below(40))); break;
            }
        }
        return b;
    }

private:
    QRandomGenerator m_rng;
};

}  // namespace vyra::test
