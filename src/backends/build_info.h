#pragma once

namespace tavrine {

// Fixed when the build is configured; kept in one generated file so that a new build
// number recompiles that file alone.
const char* buildVersionName();
const char* buildNumber();

} // namespace tavrine
