# One interface target carries every compile option, so all targets build alike.
add_library(tavrine_options INTERFACE)
target_compile_features(tavrine_options INTERFACE cxx_std_20)
# Besides -Wall -Wextra, the warnings Qt's own code follows: no C casts, no cast that drops
# const, no hidden overloads of a virtual function, no virtual functions without a virtual
# destructor. Qt and the other libraries come in as system headers, which these skip.
target_compile_options(tavrine_options INTERFACE -Wall -Wextra -Wno-missing-field-initializers
  -Wold-style-cast -Woverloaded-virtual -Wnon-virtual-dtor -Wcast-qual)
target_compile_definitions(tavrine_options INTERFACE
  QT_NO_KEYWORDS
  QT_USE_QSTRINGBUILDER
  QT_DISABLE_DEPRECATED_UP_TO=0x060400)

# Product code spells out every string conversion; tests may use plain literals.
add_library(tavrine_strict_strings INTERFACE)
target_compile_definitions(tavrine_strict_strings INTERFACE
  QT_NO_CAST_FROM_ASCII
  QT_NO_CAST_TO_ASCII
  QT_NO_CAST_FROM_BYTEARRAY
  QT_NO_URL_CAST_FROM_STRING
  QT_NO_NARROWING_CONVERSIONS_IN_CONNECT)
if(TAVRINE_WERROR)
  target_compile_options(tavrine_options INTERFACE -Werror)
endif()
if(TAVRINE_SANITIZE)
  target_compile_options(tavrine_options INTERFACE -fsanitize=address,undefined -fno-omit-frame-pointer)
  target_link_options(tavrine_options INTERFACE -fsanitize=address,undefined)
endif()
