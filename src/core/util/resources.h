#pragma once

namespace tavrine {

// Registers the files compiled into the program (resources/resources.qrc): the fonts under
// ":/fonts/" and the application icon ":/icons/tavrine.svg". The core is made of static
// libraries, where a linker keeps the resource data only when something calls this; every
// reader of ":/" calls it first. Cheap to call again.
void initResources();

} // namespace tavrine
