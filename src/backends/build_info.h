#pragma once

namespace tavrine {

// Fixed when the build is configured; kept in one generated file so that a new build
// number recompiles that file alone.
const char* buildVersionName();
const char* buildNumber();
// The desktop entry's name without ".desktop": the application id the desktop uses to
// match the window with its menu entry and icon.
const char* desktopFileName();

} // namespace tavrine
