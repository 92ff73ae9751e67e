// Song text as the song page reads it: the file's bytes decoded and split into lines, then
// translated with the pictures of the test songs' folder, in both themes and with a
// transposition and capo override taken from the text's length.
#include "core/profile/settings.h"
#include "core/song/picture_loader.h"
#include "core/song/translator.h"
#include "core/util/file_io.h"
#include "support/fuzz_support.h"

#include <QCoroTask>

using namespace tavrine;

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    fuzz::startApplication(argc, argv, fuzz::AppKind::gui);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const Settings settings;
    const QStringList lines = splitTextLines(fuzz::bytesOf(data, size));

    PrompterTranslator translator(settings);
    translator.setPictureLoader(makeFolderPictureLoader(QStringLiteral(TAVRINE_TEST_DATA "/song"), settings.pictureSize));
    translator.setDarkMode(size % 2 == 0);
    if (size % 3 == 0)
        translator.setOverrides(int(size % 23) - 11, int(size % 13) - 1);
    const Translation translation = QCoro::waitFor(translator.translate(lines, QStringLiteral("Fuzzed song")));
    // Every problem names a line of the text (or none, 0).
    for (const SongProblem& problem : translation.problems) {
        if (problem.line < 0 || problem.line > lines.size() + 1)
            __builtin_trap();
    }
    return 0;
}
