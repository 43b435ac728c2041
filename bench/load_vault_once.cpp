// Not a benchmark of its own: the core's load of one vault folder, as the
// application starts it (on a thread of normal priority beside the main
// thread, with the application's heap settings), in a process of its own.
// Prints "load_ms=" and the load's wall time. scripts/time-real-program.py
// runs it beside the real program to tell what the program adds to the
// load of the same folder on the same machine at the same moment.
//
// Usage: load_vault_once FOLDER

#include "index/BackgroundRelease.h"
#include "index/VaultIndexLoading.h"
#include "platform/HeapTuning.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTextStream>

#include <thread>

using namespace sarvinel;

int main(int argc, char **argv)
{
    tuneHeapForParallelWork();
    QCoreApplication application(argc, argv);
    if (argc != 2 || argv[1][0] == '-') {
        QTextStream(stderr) << "usage: load_vault_once FOLDER\n";
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);
    QElapsedTimer clock;
    clock.start();
    qsizetype cards = 0;
    std::thread load([&] { cards = loadVaultIndex(folder, folder).cardDocumentURLs().size(); });
    load.join();
    const qint64 elapsed = clock.elapsed();
    QTextStream(stdout) << "load_ms=" << elapsed << "\ncards=" << cards << '\n';
    waitForBackgroundReleases();
    return 0;
}
