#pragma once

// A test program holds the Qt Test classes of one area of the code; CTest starts it once per
// class, naming the class by its file ("tst_translator"). Each file ends with one of these in
// place of Qt Test's own main macros:
//   TAVRINE_TEST_MAIN(TestTranslator)          the class runs under a QGuiApplication
//   TAVRINE_TEST_GUILESS_MAIN(TestTranslator)  the class runs under a QCoreApplication
// Fewer, larger programs build much faster than one program per file: each program costs a
// meta-object scan and a link of its own.

#include <QObject>

#include <memory>

namespace tavrine::test {

enum class TestApplication { core, gui };

using TestFactory = std::unique_ptr<QObject> (*)();

// Adds a class to the program's table under the name of `sourceFile` without folder and
// extension. Returns true, so that it can initialise a constant at namespace scope.
bool registerTestClass(const char* sourceFile, TestApplication application, TestFactory make);

} // namespace tavrine::test

// The constant is named after the class: a unity build compiles several test files as one.
#define TAVRINE_TEST_REGISTER(TestClass, application)                                                               \
    namespace {                                                                                                     \
    const bool tavrineTestClassRegistered##TestClass = ::tavrine::test::registerTestClass(                          \
        __FILE__, application, [] { return std::unique_ptr<QObject>(new TestClass); });                            \
    }

#define TAVRINE_TEST_MAIN(TestClass) TAVRINE_TEST_REGISTER(TestClass, ::tavrine::test::TestApplication::gui)
#define TAVRINE_TEST_GUILESS_MAIN(TestClass) TAVRINE_TEST_REGISTER(TestClass, ::tavrine::test::TestApplication::core)
