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
# Undefined behaviour stops the program like a memory fault does, so a test or a fuzzer
# reports it as a failure instead of a line in its output.
if(TAVRINE_SANITIZE OR TAVRINE_BUILD_FUZZERS)
  target_compile_options(tavrine_options INTERFACE -fsanitize=address,undefined -fno-sanitize-recover=all
                         -fno-omit-frame-pointer)
  target_link_options(tavrine_options INTERFACE -fsanitize=address,undefined -fno-sanitize-recover=all)
  # Clang before 15 cannot emit the function-type check's prologue for a coroutine ("Cannot
  # represent a difference across sections"), and nearly every link and page waits in one.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 15)
    target_compile_options(tavrine_options INTERFACE -fno-sanitize=function)
  endif()
endif()
if(TAVRINE_BUILD_FUZZERS)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "TAVRINE_BUILD_FUZZERS needs clang (libFuzzer), not ${CMAKE_CXX_COMPILER_ID}")
  endif()
  if(NOT TAVRINE_BUILD_TESTS)
    message(FATAL_ERROR "TAVRINE_BUILD_FUZZERS needs TAVRINE_BUILD_TESTS: the targets use the tests' stand-ins")
  endif()
  # The code under test carries the fuzzer's coverage counters; the targets link its runtime.
  target_compile_options(tavrine_options INTERFACE -fsanitize=fuzzer-no-link)
endif()
