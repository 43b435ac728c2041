/*
 * Checks how typed search text becomes a scope, folded text and two word lists, and how a single
 * word is classed as an address. Both tests are table-driven: Qt Test calls the slot ending in
 * _data first, then runs the slot of the same name once for each row. QFETCH finds a column by its
 * name at run time, so names and types must agree between the two slots.
 */
#include "search/CardFieldQuery.h"

#include <QtTest>

using namespace sarvinel;
using namespace sarvinel::CardFieldSearch;

// Scope travels through the table as a column value, which needs a type the meta-object system
// knows. The macro has to stand outside the namespace, hence the full name.
Q_DECLARE_METATYPE(sarvinel::CardFieldSearch::Scope)

class QueryTest : public QObject {
    Q_OBJECT

private slots:
    void parsing_data();
    void parsing();
    void preparingTerms_data();
    void preparingTerms();
};

void QueryTest::parsing_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<Scope>("scope");
    QTest::addColumn<QString>("normalizedTermText");
    QTest::addColumn<QStringList>("positive");
    QTest::addColumn<QStringList>("excluded");

    QTest::newRow("blank") << QStringLiteral(" \t\n") << Scope::main << QString() << QStringList() << QStringList();
    // A prefix with nothing behind it still picks the scope and leaves no words, so "hub:" is not
    // searched for as a word itself.
    QTest::newRow("hub prefix alone") << QStringLiteral("hub:") << Scope::hubs << QString() << QStringList()
                                      << QStringList();
    // Blanks before the prefix are skipped, the prefix matches in either case, and the rest is
    // trimmed and folded to "alpha".
    QTest::newRow("prefix in capitals") << QStringLiteral("  HUB: Alpha ") << Scope::hubs << QStringLiteral("alpha")
                                        << QStringList{QStringLiteral("alpha")} << QStringList();
    QTest::newRow("h:") << QStringLiteral("h:x") << Scope::hubs << QStringLiteral("x") << QStringList{QStringLiteral("x")}
                        << QStringList();
    QTest::newRow("index:") << QStringLiteral("index:term") << Scope::index << QStringLiteral("term")
                            << QStringList{QStringLiteral("term")} << QStringList();
    QTest::newRow("i:") << QStringLiteral("i:term") << Scope::index << QStringLiteral("term")
                        << QStringList{QStringLiteral("term")} << QStringList();
    QTest::newRow("pending:") << QStringLiteral("pending:x") << Scope::pending << QStringLiteral("x")
                              << QStringList{QStringLiteral("x")} << QStringList();
    QTest::newRow("p:") << QStringLiteral("P:x") << Scope::pending << QStringLiteral("x")
                        << QStringList{QStringLiteral("x")} << QStringList();
    QTest::newRow("lit: directly followed") << QStringLiteral("lit:word") << Scope::literature
                                            << QStringLiteral("word") << QStringList{QStringLiteral("word")}
                                            << QStringList();
    QTest::newRow("lit: with blanks") << QStringLiteral("lit:   word   ") << Scope::literature
                                      << QStringLiteral("word") << QStringList{QStringLiteral("word")}
                                      << QStringList();
    QTest::newRow("l:") << QStringLiteral("l:x") << Scope::literature << QStringLiteral("x")
                        << QStringList{QStringLiteral("x")} << QStringList();
    QTest::newRow("source:") << QStringLiteral("source:x") << Scope::pendingLiterature << QStringLiteral("x")
                             << QStringList{QStringLiteral("x")} << QStringList();
    QTest::newRow("s:") << QStringLiteral("s:x") << Scope::pendingLiterature << QStringLiteral("x")
                        << QStringList{QStringLiteral("x")} << QStringList();
    // A later "hub:" is an ordinary word that keeps its colon, and the scope stays main.
    QTest::newRow("prefix only at the start") << QStringLiteral("x hub:") << Scope::main << QStringLiteral("x hub:")
                                              << QStringList{QStringLiteral("x"), QStringLiteral("hub:")}
                                              << QStringList();
    QTest::newRow("word without colon") << QStringLiteral("hubs") << Scope::main << QStringLiteral("hubs")
                                        << QStringList{QStringLiteral("hubs")} << QStringList();
    // U+2028 parts words just as "\n" does, yet both separators stay in the normalized text.
    // Folding can lengthen a word: "ß" becomes "ss".
    QTest::newRow("folding and line breaks split words")
        << QStringLiteral("Café\nNOIR\u2028Straße") << Scope::main << QStringLiteral("cafe\nnoir\u2028strasse")
        << QStringList{QStringLiteral("cafe"), QStringLiteral("noir"), QStringLiteral("strasse")} << QStringList();
    // The marker is taken off the excluded word, while normalizedTermText keeps it: "!C" gives the
    // term "c" but the text "!c".
    QTest::newRow("exclusions") << QStringLiteral("a -b !C") << Scope::main << QStringLiteral("a -b !c")
                                << QStringList{QStringLiteral("a")}
                                << QStringList{QStringLiteral("b"), QStringLiteral("c")};
    // A marker with nothing behind it is a word to find. As an exclusion it would be an empty
    // string, which every text contains.
    QTest::newRow("lone hyphen and bang are positive")
        << QStringLiteral("- !") << Scope::main << QStringLiteral("- !")
        << QStringList{QStringLiteral("-"), QStringLiteral("!")} << QStringList();
    QTest::newRow("only the first hyphen goes") << QStringLiteral("--x") << Scope::main << QStringLiteral("--x")
                                                << QStringList() << QStringList{QStringLiteral("-x")};
    // U+0301 is a combining accent, so folding leaves nothing of it. No empty term may appear,
    // though both blanks around it remain in "a  b".
    QTest::newRow("word that folds to nothing is dropped")
        << QStringLiteral("a \u0301 b") << Scope::main << QStringLiteral("a  b")
        << QStringList{QStringLiteral("a"), QStringLiteral("b")} << QStringList();
}

void QueryTest::parsing()
{
    QFETCH(QString, text);
    QFETCH(Scope, scope);
    QFETCH(QString, normalizedTermText);
    QFETCH(QStringList, positive);
    QFETCH(QStringList, excluded);

    const Query query = parseQuery(text);
    QCOMPARE(query.scope, scope);
    QCOMPARE(query.normalizedTermText, normalizedTermText);
    QCOMPARE(query.positiveTerms, positive);
    QCOMPARE(query.excludedTerms, excluded);
}

void QueryTest::preparingTerms_data()
{
    QTest::addColumn<QString>("term");
    QTest::addColumn<bool>("numericAddress");
    QTest::addColumn<bool>("addressLike");

    // An empty term has no character that is not a digit, so a plain "all are digits" test would
    // accept it. Both flags must be false here.
    QTest::newRow("empty") << QString() << false << false;
    QTest::newRow("digits") << QStringLiteral("12") << true << true;
    // Digits and letters mixed are address-like if a digit comes first. The next row, "a4", starts
    // with a letter and is a plain word.
    QTest::newRow("address") << QStringLiteral("4a1") << false << true;
    QTest::newRow("word") << QStringLiteral("a4") << false << false;
    QTest::newRow("Arabic-Indic digits are numeric") << QStringLiteral("\u0661\u0662") << true << true;
    // U+4E00 is the Han character for one. Unicode classes it as a letter, so QChar::isDigit()
    // alone would not satisfy this row.
    QTest::newRow("Han numeral is numeric") << QStringLiteral("\u4E00") << true << true;
    QTest::newRow("punctuation") << QStringLiteral("4.1") << false << false;
}

void QueryTest::preparingTerms()
{
    QFETCH(QString, term);
    QFETCH(bool, numericAddress);
    QFETCH(bool, addressLike);

    const PreparedTerm prepared = prepareTerm(term);
    // The text must come back just as it was passed in, since it is what gets compared with the
    // folded fields later.
    QCOMPARE(prepared.text, term);
    QCOMPARE(prepared.isNumericAddress, numericAddress);
    QCOMPARE(prepared.isAddressLike, addressLike);
}

QTEST_GUILESS_MAIN(QueryTest)
#include "tst_query.moc"
