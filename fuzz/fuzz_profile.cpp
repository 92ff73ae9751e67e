// Profile files as the profile list reads them, and the same text as it is shared on the
// clipboard. A profile that is read saves and reads back as itself, and its clipboard
// form reads as a profile too.
#include "core/profile/profile_directory.h"
#include "core/profile/settings.h"
#include "core/util/json.h"
#include "support/fuzz_support.h"

#include <nlohmann/json.hpp>

#include <cstdio>
#include <cstdlib>

using namespace tavrine;

namespace {

void fail(const char* what, const QString& detail)
{
    std::fprintf(stderr, "fuzz_profile: %s: %s\n", what, qPrintable(detail));
    std::abort();
}

Settings readBack(const QByteArray& text, const char* form)
{
    QString error;
    const Json json = parseJson(text, &error);
    if (json.is_discarded())
        fail(form, error);
    Result<Settings> settings = Settings::fromMapFile(json);
    if (!settings)
        fail(form, settings.error());
    return std::move(settings).value();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    fuzz::startApplication(argc, argv, fuzz::AppKind::core);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString folder = fuzz::scratchFolder() + QStringLiteral("/Profiles");
    const ProfileDirectory profiles(folder);
    fuzz::writeFile(profiles.filePath(QStringLiteral("Fuzzed")), fuzz::bytesOf(data, size));

    const Result<Settings> settings = profiles.fromFile(QStringLiteral("Fuzzed"));
    if (!settings) {
        if (settings.error().isEmpty())
            fail("refused without a message", QString());
        return 0;
    }
    if (!(readBack(settings->toJson(), "saved form") == settings.value()))
        fail("saved form", QStringLiteral("reads back as another profile"));
    readBack(settings->toClipboard(QStringLiteral("Band")), "clipboard form");
    return 0;
}
