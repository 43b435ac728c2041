/*
 * Builds a whole vault in memory and, when asked, puts it on disk. generateVault takes its random
 * choices from one Random stream in a fixed order: the word list, citation keys, the address tree,
 * then the cards, the index and the bibliography. The helpers that draw take that generator by
 * reference, so adding, dropping or moving a single draw changes what is generated after it. Keys
 * and addresses come before the texts because bodies cite and link to them. generatedVaultFolder
 * writes the result through writeTo once per size and hands out the same folder afterwards.
 */
#pragma once

// A deterministic generator of realistic vaults for benchmarks: mostly placed
// Zettels with Folgezettel addresses of varied depth, some inbox cards,
// literature and pending literature notes, bodies of a few hundred to a few
// thousand characters with card links, citations, images and web links, a
// BibTeX file and Index entries. The same size and seed always give the same
// files, so numbers from different runs and benchmarks compare.

#include <QDir>
#include <QFile>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <cstdint>
#include <map>
#include <memory>

namespace sarvinel::bench {

struct GeneratedFile {
    QString relativePath; // below the vault folder, "/"-separated
    QString text;
};

// cardFiles starts with the placed cards, so placedAddresses[i] is the address of cardFiles[i];
// inbox, literature and pending notes follow in that order.
struct GeneratedVault {
    QList<GeneratedFile> cardFiles;      // under "cards/"
    QList<GeneratedFile> indexFiles;     // under "index/"
    GeneratedFile bibliography;          // "bibliography/bibliography.bib"
    QStringList placedAddresses;         // in generation order
    // Each key gets a BibTeX entry, but only the leading ones get a literature note: 50 cards give
    // 6 keys and 4 notes.
    QStringList citekeys;

    // Writes every file below `folder` (which must exist); false on failure.
    bool writeTo(const QString &folder) const
    {
        QList<GeneratedFile> all = cardFiles + indexFiles;
        all.append(bibliography);
        for (const GeneratedFile &file : all) {
            const QString path = folder + u'/' + file.relativePath;
            // mkpath creates the missing parent folders and also succeeds when they already exist,
            // as they do from the second card on.
            if (!QDir().mkpath(path.left(path.lastIndexOf(u'/'))))
                return false;
            QFile out(path);
            if (!out.open(QIODevice::WriteOnly))
                return false;
            // The size check below counts bytes, not characters: "é" is one QChar but two bytes in
            // UTF-8.
            const QByteArray bytes = file.text.toUtf8();
            if (out.write(bytes) != bytes.size())
                return false;
        }
        return true;
    }
};

namespace detail {

// splitmix64: tiny, fast and the same everywhere (std distributions are not).
class Random {
public:
    explicit Random(std::uint64_t seed)
        : m_state(seed)
    {
    }
    std::uint64_t next()
    {
        // The arithmetic relies on unsigned 64-bit wrap-around. The step is odd, so the state runs
        // through all 2^64 values before it repeats.
        std::uint64_t z = (m_state += 0x9e3779b97f4a7c15ULL);
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
        return z ^ (z >> 31);
    }
    // Uniform in [0, bound).
    int below(int bound) { return bound <= 0 ? 0 : int(next() % std::uint64_t(bound)); }
    // Keeps the top 53 bits, as many as a double holds exactly, so the result lies in [0, 1) and
    // never reaches 1. One draw is used per call, also by chance() whatever the probability.
    double unit() { return double(next() >> 11) / double(1ULL << 53); }
    bool chance(double probability) { return unit() < probability; }
    // Skewed towards small indices, as word frequencies are.
    int skewed(int bound)
    {
        // Cubing pulls the value towards 0: with bound 50, u = 0.5 gives index 6, so half of the
        // draws land in the first eighth of the range. The bound must be at least 1, since 0 would
        // give -1.
        const double u = unit();
        return std::min(bound - 1, int(bound * u * u * u));
    }

private:
    std::uint64_t m_state;
};

inline const QStringList &commonWords()
{
    // The order matters, because skewed picks favour the front of the list. The accented words put
    // multi-byte text into titles, bodies, keys and file names. Splitting at spaces makes "São"
    // and "Paulo" two separate words.
    static const QStringList words = QStringLiteral(
        "the of and to in is that it as for was with on by be this are from at or an which have not "
        "memory theory system network learning note card idea thought argument question answer concept "
        "structure method practice writing reading research knowledge language history science culture "
        "society economy nature evidence model process change development analysis context example "
        "problem solution value meaning function form pattern relation difference identity time space "
        "mind body world person community power knowledge communication information archive index box "
        "Architecture Folgezettel branch hub sequence link reference citation source draft outline essay "
        "café naïve Müller Straße Übersicht élan Éducation façade coöperation résumé Ångström Øresund "
        "Dvořák Łódź Kraków São Paulo Zürich Genève Málaga Ærø déjà vu smörgåsbord crème brûlée")
        .split(u' ', Qt::SkipEmptyParts);
    return words;
}

inline QString syllableWord(Random &random)
{
    static const char *const syllables[] = {"ka", "lo", "mi", "ren", "sto", "va", "the", "ori", "gen", "pla",
        "tru", "con", "dis", "ver", "sal", "mon", "tek", "ul", "ar", "bis", "qua", "zet", "fol", "nex"};
    constexpr int count = int(sizeof syllables / sizeof *syllables);
    QString word;
    // Two to four syllables; indexes 0 and 1, for instance, give "kalo". The same word may come up
    // more than once in the list.
    const int parts = 2 + random.below(3);
    for (int i = 0; i < parts; ++i)
        word += QLatin1String(syllables[random.below(count)]);
    return word;
}

class Words {
public:
    explicit Words(Random &random)
    {
        // The 121 common words go first and 6000 invented ones after them. With the cubed skew,
        // about 27 % of the picks fall on the common words. Filling the list consumes draws, so a
        // Words object has to be built at a fixed point of the stream.
        m_words = commonWords();
        for (int i = 0; i < 6000; ++i)
            m_words.append(syllableWord(random));
    }
    const QString &pick(Random &random) const { return m_words.at(random.skewed(int(m_words.size()))); }

private:
    QStringList m_words;
};

inline QString capitalized(const QString &word)
{
    return word.isEmpty() ? word : word.left(1).toUpper() + word.mid(1);
}

inline QString uuid(Random &random)
{
    // Two draws supply all 128 bits: the first fills the groups of 8, 4 and 4 digits, the second
    // those of 4 and 12. Separate statements fix their order.
    const std::uint64_t a = random.next();
    const std::uint64_t b = random.next();
    return QStringLiteral("%1-%2-%3-%4-%5")
        .arg(a >> 32, 8, 16, QLatin1Char('0'))
        .arg((a >> 16) & 0xffff, 4, 16, QLatin1Char('0'))
        .arg(a & 0xffff, 4, 16, QLatin1Char('0'))
        .arg(b >> 48, 4, 16, QLatin1Char('0'))
        .arg(b & 0xffffffffffffULL, 12, 16, QLatin1Char('0'))
        .toUpper();
}

inline QString stamp(int dayOffset, int secondOffset)
{
    // Months have 28 days here, so each date exists in every month, February included. A year is
    // then 336 days, and dates start over at 2018 after 2688 days. Day offset 100 gives
    // 2018-04-17, and second offset 3700 gives 01:01:40. Offsets must not be negative.
    const int day = 1 + dayOffset % 28;
    const int month = 1 + (dayOffset / 28) % 12;
    const int year = 2018 + (dayOffset / 336) % 8;
    const int second = secondOffset % 86400;
    return QStringLiteral("%1-%2-%3T%4:%5:%6Z")
        .arg(year)
        .arg(month, 2, 10, QLatin1Char('0'))
        .arg(day, 2, 10, QLatin1Char('0'))
        .arg(second / 3600, 2, 10, QLatin1Char('0'))
        .arg(second / 60 % 60, 2, 10, QLatin1Char('0'))
        .arg(second % 60, 2, 10, QLatin1Char('0'));
}

inline QString compactStamp(const QString &isoStamp)
{
    // Turns 2018-04-17T01:01:40Z into 20180417010140, which has no colons and so suits a file
    // name.
    QString compact = isoStamp;
    compact.remove(u'-').remove(u':').remove(u'T').remove(u'Z');
    return compact;
}

inline QString slug(const QString &title)
{
    QString result;
    for (const QChar c : title.toLower()) {
        // Letters are judged by Unicode, so accents stay: "Müller the Box" becomes
        // "müller-the-box". A run of other characters leaves one hyphen, because a second is not
        // added after the first.
        if (c.isLetterOrNumber())
            result += c;
        else if (!result.endsWith(u'-'))
            result += u'-';
    }
    while (result.endsWith(u'-'))
        result.chop(1);
    return result.isEmpty() ? QStringLiteral("untitled") : result;
}

inline QString title(Random &random, const Words &words)
{
    QStringList parts;
    // Two to six words, so the first element capitalized below always exists.
    const int count = 2 + random.below(5);
    for (int i = 0; i < count; ++i)
        parts.append(words.pick(random));
    parts[0] = capitalized(parts[0]);
    return parts.join(u' ');
}

// A few hundred to a few thousand characters of Markdown with the kinds of
// reference a real card holds.
// Links go to the first `linkableAddresses` addresses (all when negative).
inline QString body(Random &random, const Words &words, const QStringList &addresses, const QStringList &citekeys,
    int linkableAddresses = -1)
{
    // Zero is not the same as negative: it allows no links at all.
    const int linkable = linkableAddresses < 0 ? int(addresses.size()) : linkableAddresses;
    QString text;
    // Between 300 and 2999 characters, with half of the bodies aiming at 637 or fewer. The length
    // is checked only between paragraphs, so a text can run past its target by most of a
    // paragraph.
    const int targetLength = 300 + random.skewed(2700);
    int paragraph = 0;
    while (text.size() < targetLength) {
        // The first paragraph never gets a subheading, as it follows the card's own heading; the
        // short-circuit also skips the draw there.
        if (paragraph > 0 && random.chance(0.15)) {
            text += QStringLiteral("## ") + capitalized(words.pick(random));
            text += u' ' + words.pick(random) + QStringLiteral("\n\n");
        }
        const int sentences = 1 + random.below(5);
        for (int s = 0; s < sentences; ++s) {
            const int length = 6 + random.below(14);
            for (int w = 0; w < length; ++w) {
                QString word = words.pick(random);
                if (w == 0)
                    word = capitalized(word);
                else if (random.chance(0.02))
                    word = u'*' + word + u'*';
                text += word;
                // No space after the last word, so that a link, a citation or the full stop can
                // bring its own spacing.
                text += w + 1 < length ? QStringLiteral(" ") : QString();
            }
            // About every fourth sentence ends in a link. The test on linkable comes first because
            // below(0) returns 0, and at(0) on an empty list is out of range.
            if (linkable > 0 && random.chance(0.25))
                text += QStringLiteral(" [[") + addresses.at(random.below(linkable)) + QStringLiteral("]]");
            if (!citekeys.isEmpty() && random.chance(0.12)) {
                // The key and the page are drawn in two statements to keep their order fixed. The
                // result reads like "[@key, p. 12]", with pages 1 to 400.
                text += QStringLiteral(" [@") + citekeys.at(random.below(int(citekeys.size())));
                text += QStringLiteral(", p. ") + QString::number(1 + random.below(400)) + u']';
            }
            text += QStringLiteral(". ");
        }
        // Drops the space that the last sentence left behind its full stop.
        text.chop(1);
        text += QStringLiteral("\n\n");
        ++paragraph;
    }
    if (random.chance(0.1))
        text += QStringLiteral("![Figure](../images/figure-%1.png)\n\n").arg(random.below(500));
    if (random.chance(0.1))
        text += QStringLiteral("[Source](https://example.org/notes/%1)\n\n").arg(random.below(10000));
    // Removes the closing blank lines; callers add the single final newline themselves.
    return text.trimmed();
}

// The next letter run after `run` in bijective base 26 (z → aa).
inline QString nextLetters(const QString &run)
{
    QString result = run;
    // Carries from the right: "az" turns its z into a and raises the a, giving "ba". When each
    // letter is z the loop runs out and one more letter is put in front, so "zz" becomes "aaa". An
    // empty run gives "a".
    for (qsizetype i = result.size() - 1; i >= 0; --i) {
        if (result[i] != u'z') {
            result[i] = QChar(result[i].unicode() + 1);
            return result;
        }
        result[i] = u'a';
    }
    return u'a' + result;
}

} // namespace detail

// About 80 % placed cards, 8 % inbox cards, 8 % literature notes and 4 %
// pending literature notes; one Index term per 60 placed cards.
inline GeneratedVault generateVault(int cardCount, std::uint64_t seed = 20261213)
{
    using namespace detail;
    Random random(seed);
    const Words words(random);
    GeneratedVault vault;

    // Shares round down and the placed cards take the rest: 50 cards split into 4 literature, 2
    // pending, 4 inbox and 40 placed. The minimum of one per kind means that sizes below four
    // still yield four cards.
    const int literatureCount = std::max(1, cardCount * 8 / 100);
    const int pendingCount = std::max(1, cardCount * 4 / 100);
    const int inboxCount = std::max(1, cardCount * 8 / 100);
    const int placedCount = std::max(1, cardCount - literatureCount - pendingCount - inboxCount);

    // Citation keys first, so that bodies can cite them.
    for (int i = 0; i < literatureCount + literatureCount / 2; ++i) {
        const QString word = words.pick(random).toLower().remove(u' ');
        // A key is a lowercase word, a year from 1950 to 2024 and a letter that cycles with i, so
        // keys less than 26 places apart always differ.
        vault.citekeys.append(word + QString::number(1950 + random.below(75)) + QChar(u'a' + i % 26));
    }

    // Addresses grow as a tree: a new root now and then, else a child of a
    // card already there, continuing its last run with the other kind.
    struct Node {
        QString address;
        // Decides which counter applies: below a number children take letters, below a letter they
        // take numbers. "1" gets 1a and 1b, while "1a" gets 1a1 and 1a2.
        bool endsWithNumber;
        QString nextLetters = QStringLiteral("a");
        int nextNumber = 1;
    };
    QList<Node> nodes;
    int nextRoot = 1;
    for (int i = 0; i < placedCount; ++i) {
        // The first card is always a root, since there is nothing yet to hang it on.
        if (nodes.isEmpty() || random.chance(0.03)) {
            nodes.append(Node{QString::number(nextRoot++), true});
        } else {
            // Recent cards get children more often, which makes deep branches.
            const int size = int(nodes.size());
            // Half of the time the parent comes from the newest 50 nodes, weighted towards the
            // latest, otherwise from all of them evenly. The reference points into the list, so
            // parent must not be used after the append below, which may move the elements.
            Node &parent = nodes[random.chance(0.5) ? size - 1 - random.skewed(std::min(size, 50))
                                                    : random.below(size)];
            QString address;
            if (parent.endsWithNumber) {
                address = parent.address + parent.nextLetters;
                parent.nextLetters = nextLetters(parent.nextLetters);
            } else {
                address = parent.address + QString::number(parent.nextNumber++);
            }
            // Read from the parent before the append for that reason.
            const bool endsWithNumber = !parent.endsWithNumber;
            nodes.append(Node{address, endsWithNumber});
        }
        vault.placedAddresses.append(nodes.last().address);
    }

    for (int i = 0; i < placedCount; ++i) {
        const QString address = vault.placedAddresses.at(i);
        // Every draw from `random` is its own statement: the order in which
        // function arguments are evaluated is unspecified.
        const QString cardTitle = title(random, words);
        // Eight cards share each creation day.
        const QString created = stamp(i / 8, i * 37);
        const QString id = uuid(random);
        const QString updated = stamp(i / 8 + random.below(30), i * 53);
        // The drawer stays open here so that the hub line can still go in before :END:.
        QString drawer = QStringLiteral(":ZETTEL:\n:id: %1\n:type: zettel\n:zettel-id: %2\n:title: %3\n:created: %4\n"
                                        ":updated: %5\n")
                             .arg(id, address, cardTitle, created, updated);
        if (random.chance(0.02))
            drawer += QStringLiteral(":hub: yes\n");
        // Passing i + 1 limits links to this card and those generated before it, although all
        // addresses are already known.
        const QString text = drawer + QStringLiteral(":END:\n\n# ") + cardTitle + QStringLiteral("\n\n")
            + body(random, words, vault.placedAddresses, vault.citekeys, i + 1) + u'\n';
        vault.cardFiles.append({QStringLiteral("cards/%1--%2.md").arg(address, slug(cardTitle)), text});
    }

    for (int i = 0; i < inboxCount; ++i) {
        const QString cardTitle = title(random, words);
        const QString created = stamp(i, i * 7919);
        const QString id = uuid(random);
        // The title and the stamp each appear twice; arg fills all places that carry the same
        // marker.
        const QString text = QStringLiteral(":ZETTEL:\n:id: %1\n:title: %2\n:type: inbox\n:created: %3\n:updated: %3\n"
                                            ":END:\n\n# %2\n\n")
                                 .arg(id, cardTitle, created)
            + body(random, words, vault.placedAddresses, vault.citekeys) + u'\n';
        vault.cardFiles.append(
            {QStringLiteral("cards/inbox/%1--%2.md").arg(compactStamp(created), slug(cardTitle)), text});
    }

    for (int i = 0; i < literatureCount; ++i) {
        // Note i describes key i, and its body is handed only that key, so it cites no other
        // source.
        const QString key = vault.citekeys.at(i);
        const QString cardTitle = title(random, words);
        const QString id = uuid(random);
        const QString text = QStringLiteral(":ZETTEL:\n:id: %1\n:type: lit\n:citekey: %2\n:title: %3\n:created: %4\n"
                                            ":updated: %4\n:END:\n\n# %3\n\n")
                                 .arg(id, key, cardTitle, stamp(i, i * 13))
            + body(random, words, vault.placedAddresses, {key}) + u'\n';
        vault.cardFiles.append({QStringLiteral("cards/literature/%1--%2.md").arg(key, slug(cardTitle)), text});
    }

    for (int i = 0; i < pendingCount; ++i) {
        const QString cardTitle = title(random, words);
        // Drawn before the card's own id. Its first eight digits, in lower case, also name the
        // file below.
        const QString sourceID = uuid(random);
        const QString id = uuid(random);
        const QString text = QStringLiteral(":ZETTEL:\n:id: %1\n:type: lit-pending\n:pending-source-id: %2\n"
                                            ":title: %3\n:created: %4\n:updated: %4\n:source-status: "
                                            "pending-bibliography\n:END:\n\n# %3\n\n")
                                 .arg(id, sourceID, cardTitle, stamp(i * 3, i * 17))
            + body(random, words, vault.placedAddresses, {}) + u'\n';
        vault.cardFiles.append(
            {QStringLiteral("cards/literature/pending-%1--%2.md").arg(sourceID.left(8).toLower(), slug(cardTitle)),
                text});
    }

    // Rounds down, but at least one term remains: 40 placed cards give one.
    const int termCount = std::max(1, placedCount / 60);
    for (int i = 0; i < termCount; ++i) {
        QString term = capitalized(words.pick(random));
        if (random.chance(0.3))
            term += u' ' + words.pick(random);
        const QString id = uuid(random);
        QString text = QStringLiteral(":INDEX:\n:id: %1\n:created: %2\n:updated: %2\n:END:\n\n# %3\n\n")
                           .arg(id, stamp(i, i), term);
        const int links = 1 + random.below(8);
        for (int l = 0; l < links; ++l) {
            const QString address = vault.placedAddresses.at(random.below(placedCount));
            const QString linkTitle = title(random, words);
            // indexEntryFrom in GeneratedVaultIndex.h cuts this line by position and splits it at
            // " | ", so the two must change together. The link title is drawn afresh and is not
            // the title of the linked card.
            text += QStringLiteral("- [[%1 | %2]]\n").arg(address, linkTitle);
        }
        // The number keeps files apart when the same term is drawn twice.
        vault.indexFiles.append({QStringLiteral("index/%1-%2.md").arg(slug(term)).arg(i), text});
    }

    QString bib;
    for (const QString &key : std::as_const(vault.citekeys)) {
        // Filled in a loop, one draw per statement, and used as surname and first name of two
        // authors.
        QStringList fields;
        for (int f = 0; f < 4; ++f)
            fields.append(capitalized(words.pick(random)));
        const QString entryTitle = title(random, words);
        const QString journal = capitalized(words.pick(random)) + QStringLiteral(" Review");
        // Drawn separately from the year inside the key, so the two usually differ.
        const int year = 1950 + random.below(75);
        const int volume = 1 + random.below(60);
        bib += QStringLiteral("@article{%1,\n  author = {%2, %3 and %4, %5},\n  title = {%6},\n  journal = {%7},\n")
                   .arg(key, fields[0], fields[1], fields[2], fields[3], entryTitle, journal)
            + QStringLiteral("  year = {%1},\n  volume = {%2},\n  pages = {1--20}\n}\n\n").arg(year).arg(volume);
    }
    vault.bibliography = {QStringLiteral("bibliography/bibliography.bib"), bib};
    return vault;
}

// A temporary folder holding the generated vault of this size, written once
// per run and shared by every benchmark of the run.
inline const QTemporaryDir &generatedVaultFolder(int cardCount)
{
    // Lives until the process ends, when each QTemporaryDir removes its folder.
    static std::map<int, std::unique_ptr<QTemporaryDir>> vaults;
    auto &slot = vaults[cardCount];
    if (!slot) {
        slot = std::make_unique<QTemporaryDir>();
        // qFatal ends the process, so a caller never receives a half-written vault.
        if (!generateVault(cardCount).writeTo(slot->path()))
            qFatal("could not write the generated vault");
    }
    return *slot;
}

} // namespace sarvinel::bench
