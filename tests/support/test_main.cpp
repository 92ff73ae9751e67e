#include "support/test_main.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QTest>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace tavrine::test {

namespace {

struct TestClassEntry {
    std::string name;
    TestApplication application;
    TestFactory make;
};

// Filled while the program starts, before main() reads it.
std::vector<TestClassEntry>& testClasses()
{
    static std::vector<TestClassEntry> table;
    return table;
}

std::string nameOfSource(const char* sourceFile)
{
    std::string name(sourceFile);
    const std::size_t slash = name.find_last_of('/');
    if (slash != std::string::npos)
        name.erase(0, slash + 1);
    const std::size_t dot = name.find('.');
    if (dot != std::string::npos)
        name.erase(dot);
    return name;
}

const TestClassEntry* findTestClass(const char* name)
{
    const std::vector<TestClassEntry>& table = testClasses();
    const auto it = std::find_if(table.begin(), table.end(), [name](const TestClassEntry& entry) { return entry.name == name; });
    return it == table.end() ? nullptr : &*it;
}

int printUsage(const char* program)
{
    std::fprintf(stderr, "usage: %s TEST [Qt Test options and test functions]\ntests in this program:\n", program);
    for (const TestClassEntry& entry : testClasses())
        std::fprintf(stderr, "  %s\n", entry.name.c_str());
    return 2;
}

int runTestClass(const TestClassEntry& entry, int argc, char** argv)
{
    // The application objects keep a reference to the argument count.
    int count = argc;
    std::unique_ptr<QCoreApplication> application;
    if (entry.application == TestApplication::gui)
        application = std::make_unique<QGuiApplication>(count, argv);
    else
        application = std::make_unique<QCoreApplication>(count, argv);
    // As Qt Test's own main does: fonts and sizes do not depend on the screen the test runs on.
    QCoreApplication::setAttribute(Qt::AA_Use96Dpi, true);
    const std::unique_ptr<QObject> testObject = entry.make();
    return QTest::qExec(testObject.get(), count, argv);
}

} // namespace

bool registerTestClass(const char* sourceFile, TestApplication application, TestFactory make)
{
    testClasses().push_back({nameOfSource(sourceFile), application, make});
    return true;
}

} // namespace tavrine::test

int main(int argc, char** argv)
{
    using namespace tavrine::test;
    const TestClassEntry* entry = argc > 1 ? findTestClass(argv[1]) : nullptr;
    if (!entry) {
        // A program of one class runs it without its name.
        if (testClasses().size() != 1 || (argc > 1 && std::strncmp(argv[1], "tst_", 4) == 0))
            return printUsage(argv[0]);
        return runTestClass(testClasses().front(), argc, argv);
    }
    // Qt Test reads the arguments after the class's name.
    std::vector<char*> arguments{argv[0]};
    arguments.insert(arguments.end(), argv + 2, argv + argc);
    arguments.push_back(nullptr);
    return runTestClass(*entry, int(arguments.size()) - 1, arguments.data());
}
