// Import of a generated content folder of 10,000 songs (1–3 KB each, with header lines),
// 50 setlists and both MIDI mapping files, measured against `cat` of the same files in the
// same run. Both run on a warm page cache: the folder is read once before measuring.
//
// Read the result as the ratio of the two real times (ImportFolder / CatFolder), and on a
// machine shared with other work also as the ratio of the two cpu_ms counters (user and
// system time of the import, and of the cat process).

#include "core/library/content_import.h"
#include "core/library/memory_database.h"
#include "core/util/file_io.h"
#include "core/util/json.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <random>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <nlohmann/json.hpp>

// Generates a folder of songs, setlists and MIDI mapping files in a temporary directory and runs
// two benchmarks over it. One refreshes a song store from the folder; the other spawns a child
// process that reads the same files by path. Both use a single shared instance, which main builds
// before any benchmark starts, so generation stays out of the timings. Each benchmark makes one
// unmeasured pass, takes a CPU reading, loops, and reports the CPU difference per iteration.
extern char** environ;

namespace {

using namespace tavrine;

constexpr int kSongs = 10000;
constexpr int kSetlists = 50;

const char* const kWords[] = {"river", "light", "morning", "shadow", "road", "heart", "window", "train", "silver", "rain",
                              "home", "fire", "night", "ocean", "song", "dancing", "whisper", "golden", "falling", "sky",
                              "stone", "wind", "lonely", "city", "dream", "summer", "winter", "letter", "mountain", "bell"};
const char* const kChords[] = {"G", "C", "D", "Em", "Am", "F", "A7", "E", "Bm", "D/F#", "Cadd9", "Gsus4"};

// Writes the whole tree in its constructor. The temporary directory is removed with the instance,
// so the paths it hands out are good only while it lives.
class Folder {
public:
    Folder()
    {
        // The fixed seed gives the same sequence on each run, so runs of one build measure the
        // same content. Adding or moving a draw changes everything generated after it.
        std::mt19937 random(20261215);
        const auto pick = [&random](const auto& list) { return list[random() % std::size(list)]; };
        const auto words = [&](int count) {
            QByteArray text;
            for (int i = 0; i < count; ++i) {
                if (i)
                    text += ' ';
                text += pick(kWords);
            }
            return text;
        };

        m_content = m_dir.path() + QStringLiteral("/Band");
        QDir().mkpath(m_content + QStringLiteral("/Setlists"));
        QDir().mkpath(m_content + QStringLiteral("/MIDI"));
        QByteArray send, receive;
        QStringList baseNames;
        for (int n = 0; n < kSongs; ++n) {
            const QByteArray title = words(2 + int(random() % 3));
            // Titles can repeat, so the zero-padded number keeps file names unique: n = 42 gives
            // "00042 " and then the title.
            const QByteArray baseName = QByteArray::number(n).rightJustified(5, '0') + ' ' + title;
            // Minutes run from 2 to 5 and seconds from 10 to 59, so the seconds have two digits
            // without padding. Energy runs from 0 to 5.
            QByteArray song = "{title: " + title + "}\n{artist: " + words(2) + "}\n{key: " + pick(kChords) +
                              "}\n{duration: " + QByteArray::number(2 + random() % 4) + ":" +
                              QByteArray::number(10 + random() % 50) + "}\n{color: #" +
                              QByteArray::number(random() % 0xffffff, 16) + "}\n{energy: " +
                              QByteArray::number(random() % 6) + "}\n";
            // Every tenth song gets a book, spread over 20 books: n = 230 gives 230 % 200 / 10 =
            // 3, the same book as n = 30.
            if (n % 10 == 0)
                song += "{book: Book " + QByteArray::number(n % 200 / 10) + "}\n";
            song += "\n{c: Intro two bars}\n";
            const qsizetype target = 1000 + qsizetype(random() % 2000);
            int verse = 1;
            // The size is checked only between whole verses, so a song ends a little above its
            // target of 1000 to 2999 bytes and never in the middle of a chorus.
            while (song.size() < target) {
                song += "Verse " + QByteArray::number(verse++) + ":\n";
                for (int line = 0; line < 4; ++line)
                    song += '[' + QByteArray(pick(kChords)) + ']' + words(3) + " [" + pick(kChords) + ']' + words(3) + '\n';
                song += "\n{soc}\n[C]" + words(4) + " [G]" + words(3) + "\n{eoc}\n\n";
            }
            const QString path = m_content + QLatin1Char('/') + QString::fromUtf8(baseName) +
                                 (n % 3 == 0 ? QStringLiteral(".cho") : QStringLiteral(".txt"));
            writeFile(path, song);
            baseNames << QString::fromUtf8(baseName);
            // Numbers run from 1 to 128 and then start again, so many songs share one: n = 0 and n
            // = 128 both send 1.
            send += QByteArray::number(1 + n % 128) + ',' + baseName + '\n';
            // The part before the dot counts full rounds of 128, which makes each pair unique: n =
            // 300 gives "2.45".
            receive += QByteArray::number(n / 128) + '.' + QByteArray::number(1 + n % 128) + ',' + baseName + '\n';
        }
        // These entries name no generated song, since song names start with five digits. They
        // reuse the numbers 1 to 20.
        for (int m = 0; m < 20; ++m)
            send += QByteArray::number(m + 1) + ",Patch only " + QByteArray::number(m) + '\n';
        writeFile(m_content + QStringLiteral("/MIDI/MidiSend.txt"), send);
        writeFile(m_content + QStringLiteral("/MIDI/MidiReceive.txt"), receive);

        for (int s = 0; s < kSetlists; ++s) {
            QByteArray setlist = "--- Set 1 ---\n";
            for (int line = 0; line < 24; ++line) {
                if (line == 12)
                    setlist += "--- Set 2 ---\n";
                if (line % 8 == 5)
                    setlist += "- change guitars -\n";
                setlist += baseNames.at(int(random() % kSongs)).toUtf8() + '\n';
            }
            setlist += "Thank the audience\n";
            writeFile(m_content + QStringLiteral("/Setlists/Gig ") + QString::number(s) + QStringLiteral(".txt"), setlist);
        }

        // QDir::Files does not descend into subfolders, so each one is listed separately; the
        // empty string stands for the content folder itself. The store's home lies beside that
        // folder and stays out of the list.
        for (const QString& sub : {QString(), QStringLiteral("/Setlists"), QStringLiteral("/MIDI")}) {
            const QDir folder(m_content + sub);
            for (const QString& name : folder.entryList(QDir::Files))
                m_files.push_back(QFile::encodeName(folder.filePath(name)).toStdString());
        }
    }

    QString home() const { return m_dir.path() + QStringLiteral("/TavrineData"); }
    const QString& content() const { return m_content; }
    const std::vector<std::string>& files() const { return m_files; }

private:
    static void writeFile(const QString& path, const QByteArray& bytes)
    {
        QFile file(path);
        // A short write counts as a failure too, and qFatal ends the program rather than letting
        // it measure an incomplete folder.
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            qFatal("cannot write %s", qPrintable(path));
    }

    QTemporaryDir m_dir;
    QString m_content;
    std::vector<std::string> m_files;
};

// CPU seconds (user and system) used so far by this process, or by its finished children.
double cpuSeconds(int who)
{
    rusage usage{};
    getrusage(who, &usage);
    // A timeval splits whole seconds from microseconds: 1 s and 250000 µs become 1.25.
    const auto seconds = [](const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

Folder& folder()
{
    static Folder generated;
    return generated;
}

void prepareStore(const Folder& data)
{
    // The list holds one source, pointing at the generated folder. It is written before the store
    // is opened on the same Database directory.
    Json sources = Json::array();
    sources.push_back(Source{1, QStringLiteral("Band"), QStringLiteral("Band"), data.content()}.toMap());
    if (!writeFileAtomically(data.home() + QStringLiteral("/Database/sources.json"), dumpCompact(sources)))
        qFatal("cannot write the sources file");
}

void ImportFolder(benchmark::State& state)
{
    Folder& data = folder();
    prepareStore(data);
    MemoryDatabaseHelper store(data.home() + QStringLiteral("/Database"));
    if (!store.initDB())
        qFatal("cannot load the store");
    // This refresh must stay ahead of the CPU reading below, or its cost would be spread over the
    // measured iterations.
    refreshDatabase(store, data.home(), {}); // warm the page cache
    const double cpuBefore = cpuSeconds(RUSAGE_SELF);
    for (auto _ : state) {
        const ImportResult result = refreshDatabase(store, data.home(), {});
        if (!result.imported())
            state.SkipWithError("import failed");
    }
    // Shows how many songs the store ended up with, to compare with kSongs.
    state.counters["songs"] = double(store.content().songs.size());
    // User and system time together, comparable with CatFolder's on a busy machine.
    state.counters["cpu_ms"] = (cpuSeconds(RUSAGE_SELF) - cpuBefore) * 1000.0 / double(state.iterations());
}

// `cat` of every file the import reads, output to /dev/null.
void CatFolder(benchmark::State& state)
{
    const std::vector<std::string>& files = folder().files();
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>("cat"));
    // The pointers refer to strings owned by the shared folder, which outlives this function, so
    // nothing is copied.
    for (const std::string& file : files)
        argv.push_back(const_cast<char*>(file.c_str()));
    // posix_spawnp finds the end of the arguments by this null pointer.
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    const auto runCat = [&] {
        pid_t pid = 0;
        if (posix_spawnp(&pid, "cat", &actions, nullptr, argv.data(), environ) != 0)
            return false;
        int status = 0;
        // Waiting does more than fetch the exit status: a child's CPU time is added to
        // RUSAGE_CHILDREN only once it has been waited for.
        waitpid(pid, &status, 0);
        return WIFEXITED(status) && WEXITSTATUS(status) == 0;
    };
    runCat(); // warm the page cache
    const double cpuBefore = cpuSeconds(RUSAGE_CHILDREN);
    for (auto _ : state) {
        if (!runCat())
            state.SkipWithError("cat failed");
    }
    state.counters["cpu_ms"] = (cpuSeconds(RUSAGE_CHILDREN) - cpuBefore) * 1000.0 / double(state.iterations());
    posix_spawn_file_actions_destroy(&actions);
    state.counters["files"] = double(files.size());
}

// Real time decides how long to iterate, because the work of cat happens in a child process and
// hardly shows in this process's own CPU time.
BENCHMARK(CatFolder)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(ImportFolder)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    folder();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
