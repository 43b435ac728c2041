// Writes a generated vault to a folder, to try the application by hand on a
// vault of a real size: the same files the benchmarks load.
//
//   generate_vault FOLDER [CARDS] [SEED]
//
// FOLDER must not exist yet or be empty, so that no vault is written over.

#include "VaultGenerator.h"

#include <QCoreApplication>
#include <QDir>
#include <QTextStream>

#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    QTextStream err(stderr);
    // A first argument like "--help" is a question, not a folder to fill
    // with thousands of cards.
    if (arguments.size() < 2 || arguments.size() > 4 || arguments.at(1).startsWith(u'-')) {
        err << "usage: generate_vault FOLDER [CARDS] [SEED]\n";
        return 2;
    }
    const QString folder = arguments.at(1);
    bool ok = true;
    const int cards = arguments.size() > 2 ? arguments.at(2).toInt(&ok) : 30000;
    if (!ok || cards < 1) {
        err << "CARDS must be a positive number\n";
        return 2;
    }
    const quint64 seed = arguments.size() > 3 ? arguments.at(3).toULongLong(&ok) : 20261213;
    if (!ok) {
        err << "SEED must be a number\n";
        return 2;
    }
    const QDir dir(folder);
    if (dir.exists() && !dir.isEmpty()) {
        err << "the folder is not empty: " << folder << '\n';
        return 1;
    }
    if (!QDir().mkpath(folder) || !sarvinel::bench::generateVault(cards, seed).writeTo(folder)) {
        err << "could not write the vault to " << folder << '\n';
        return 1;
    }
    QTextStream(stdout) << "wrote " << cards << " cards to " << QDir(folder).absolutePath() << '\n';
    return 0;
}
