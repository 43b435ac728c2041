#include "app/ApplicationCommands.h"
#include "app/HelpBook.h"

#include <QtTest>

using namespace sarvinel;

namespace {

// One row of a table on the keyboard page: the keys its first cell names and
// its text.
struct PageRow {
    QStringList keys;
    QString text;
};

QString pageText()
{
    QFile page(helpPagePath(helpPageName(HelpTopic::keyboardShortcuts)));
    if (!page.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(page.readAll());
}

QString plainText(QString html)
{
    html.remove(QRegularExpression(QStringLiteral("<[^>]*>")));
    return html.simplified();
}

// The page spells out two keys the toolkit abbreviates ("Escape" is "Esc").
QString keyOnThePage(QString key)
{
    key.replace(QRegularExpression(QStringLiteral("\\bEscape$")), QStringLiteral("Esc"));
    key.replace(QRegularExpression(QStringLiteral("\\bDelete$")), QStringLiteral("Del"));
    return key;
}

// The keys of a cell; "<kbd>Ctrl+1</kbd> to <kbd>Ctrl+5</kbd>" names the five.
QStringList keysOfCell(const QString &cell)
{
    static const QRegularExpression kbd(QStringLiteral("<kbd>(.*?)</kbd>"));
    static const QRegularExpression range(QStringLiteral("<kbd>(.*?)(\\d)</kbd> to <kbd>\\1(\\d)</kbd>"));
    QStringList keys;
    const QRegularExpressionMatch ranged = range.match(cell);
    if (ranged.hasMatch()) {
        for (int digit = ranged.captured(2).toInt(); digit <= ranged.captured(3).toInt(); ++digit)
            keys.append(keyOnThePage(ranged.captured(1) + QString::number(digit)));
        return keys;
    }
    for (const QRegularExpressionMatch &match : kbd.globalMatch(cell))
        keys.append(keyOnThePage(match.captured(1)));
    return keys;
}

QList<PageRow> pageRows(const QString &html)
{
    static const QRegularExpression row(QStringLiteral("<tr><td>(.*?)</td><td>(.*?)</td></tr>"),
        QRegularExpression::DotMatchesEverythingOption);
    QList<PageRow> rows;
    for (const QRegularExpressionMatch &match : row.globalMatch(html))
        rows.append({keysOfCell(match.captured(1)), plainText(match.captured(2))});
    return rows;
}

QString keyText(const QKeySequence &key)
{
    return key.toString(QKeySequence::PortableText);
}

QStringList keysOf(const ApplicationCommand &command)
{
    QStringList keys;
    if (!command.key.isEmpty())
        keys.append(keyText(command.key));
    for (const QKeySequence &key : command.moreKeys)
        keys.append(keyText(key));
    return keys;
}

// Keys the page names that belong to controls rather than to commands: the
// pool, the canvas and the Vault Map decode them themselves, and the focus
// chain and the menus are the toolkit's.
const QStringList keysOfControls = {
    QStringLiteral("Ctrl+Tab"), QStringLiteral("Ctrl+Shift+Tab"), QStringLiteral("Space"), QStringLiteral("Alt"),
    QStringLiteral("Alt+F"), QStringLiteral("Shift"), QStringLiteral("Left"), QStringLiteral("Right"),
    QStringLiteral("Ctrl+Up"), QStringLiteral("Ctrl+Down"), QStringLiteral("Ctrl+Left"), QStringLiteral("Ctrl+Right"),
    QStringLiteral("Del"), QStringLiteral("Backspace"),
};

} // namespace

// The keyboard page is written by hand; these checks hold it to the command
// table the menus and the key decoding are made from.
class HelpKeyboardPageTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY(!pageRows(pageText()).isEmpty()); }

    void namesEveryKeyOfTheCommandTable()
    {
        QSet<QString> onThePage;
        for (const PageRow &row : pageRows(pageText()))
            for (const QString &key : row.keys)
                onThePage.insert(key);
        for (const ApplicationCommand &command : applicationCommands())
            for (const QString &key : keysOf(command))
                QVERIFY2(onThePage.contains(key), qPrintable(QStringLiteral("%1 (%2) is not on the keyboard page")
                                                                 .arg(key, QLatin1String(command.id))));
    }

    void namesNoCommandKeyTheTableLacks()
    {
        QSet<QString> inTheTable;
        for (const ApplicationCommand &command : applicationCommands())
            for (const QString &key : keysOf(command))
                inTheTable.insert(key);
        for (const PageRow &row : pageRows(pageText()))
            for (const QString &key : row.keys)
                QVERIFY2(inTheTable.contains(key) || keysOfControls.contains(key),
                    qPrintable(QStringLiteral("the page names %1 (\"%2\"), which no command has").arg(key, row.text)));
    }

    // A row that names a menu item gives that item's own keys.
    void aMenuItemsRowGivesItsKeys()
    {
        bool anyRowNamesAnItem = false;
        for (const PageRow &row : pageRows(pageText())) {
            for (const ApplicationCommand &command : applicationCommands()) {
                if (!command.title || shownMenuText(applicationMenuText(command.title)) != row.text)
                    continue;
                anyRowNamesAnItem = true;
                QCOMPARE(row.keys, keysOf(command));
            }
        }
        QVERIFY(anyRowNamesAnItem);
    }
};

QTEST_MAIN(HelpKeyboardPageTest)
#include "tst_help_keyboard_page.moc"
