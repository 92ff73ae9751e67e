// How a song line's directive is read: the spellings of this program's songs and of songs
// written for other ChordPro programs.
#include "core/song/directive.h"
#include "core/song/directive_vocabulary.h"
#include "support/test_main.h"

#include <QtTest>

using namespace tavrine;

// Four table-driven tests: findDirective() splits a line into name, value and selector;
// selectorApplies() decides whether the directive counts for a profile; environmentEdge() and the
// vocabulary functions then classify a bare name.
class TestDirective : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void spellings_data();
    void spellings();
    void selectors_data();
    void selectors();
    void environments_data();
    void environments();
    void vocabulary_data();
    void vocabulary();
};

void TestDirective::spellings_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<bool>("found");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("selector");
    // What label() makes of the value: a label attribute if there is one, otherwise the plain
    // text.
    QTest::addColumn<QString>("label");

    QTest::newRow("colon") << "{title:Bramble}" << true << "title" << "Bramble" << "" << "Bramble";
    QTest::newRow("blank after the colon is trimmed") << "{title: Bramble - Ready }" << true << "title"
                                                      << "Bramble - Ready" << "" << "Bramble - Ready";
    // The name is trimmed and put into lower case; the value keeps its case.
    QTest::newRow("blanks around the name") << "{ TITLE :X}" << true << "title" << "X" << "" << "X";
    QTest::newRow("blank instead of the colon") << "{c Intro}" << true << "c" << "Intro" << "" << "Intro";
    QTest::newRow("several blanks, tab") << "{c \t  Intro  }" << true << "c" << "Intro" << "" << "Intro";
    // The first blank has already ended the name here, so the colon is part of the value.
    QTest::newRow("blank form keeps a later colon") << "{c Intro: slow}" << true << "c" << "Intro: slow" << ""
                                                    << "Intro: slow";
    // Only the first colon separates; later ones stay in the value.
    QTest::newRow("colon inside the value") << "{cc1:Guitar: capo 3}" << true << "cc1" << "Guitar: capo 3" << ""
                                            << "Guitar: capo 3";
    QTest::newRow("no value") << "{soc}" << true << "soc" << "" << "" << "";
    QTest::newRow("environment with a value label") << "{start_of_verse: Verse 1}" << true << "start_of_verse"
                                                    << "Verse 1" << "" << "Verse 1";
    // The value keeps the attribute as written, quotes included; only label() takes it apart.
    QTest::newRow("label attribute") << "{start_of_bridge label=\"Middle Eight\"}" << true << "start_of_bridge"
                                     << "label=\"Middle Eight\"" << "" << "Middle Eight";
    QTest::newRow("label after the colon") << "{sov: label=\"Verse 2\"}" << true << "sov" << "label=\"Verse 2\""
                                           << "" << "Verse 2";
    // The value consists of attributes only and none is a label, so the label is empty rather than
    // the raw text.
    QTest::newRow("other attributes, no label") << "{start_of_grid shape=\"1+4x2+4\"}" << true << "start_of_grid"
                                                << "shape=\"1+4x2+4\"" << "" << "";
    QTest::newRow("single quotes") << "{sov label='Verse 3' x=\"y\"}" << true << "sov" << "label='Verse 3' x=\"y\"" << ""
                                   << "Verse 3";
    // The words after a="b" make the whole value plain text, so all of it is the label.
    QTest::newRow("text that only looks like an attribute") << "{soc: a=\"b\" and more}" << true << "soc"
                                                             << "a=\"b\" and more" << "" << "a=\"b\" and more";
    // The part after the dash is the selector and no longer belongs to the name. It is put into
    // lower case as well, as the next row shows.
    QTest::newRow("selector") << "{textsize-piano: 120}" << true << "textsize" << "120" << "piano" << "120";
    QTest::newRow("selector on an environment") << "{start_of_chorus-Guitar}" << true << "start_of_chorus" << ""
                                                << "guitar" << "";
    QTest::newRow("selector with a blank value") << "{c-bass Play on}" << true << "c" << "Play on" << "bass"
                                                 << "Play on";
    QTest::newRow("text around the braces") << "x {c: Hi} y" << true << "c" << "Hi" << "" << "Hi";
    // Any word in braces is found as a directive, known or not, even in the middle of a lyric.
    QTest::newRow("braces inside a lyric line") << "Hello {world}" << true << "world" << "" << "" << "";
    // A colon with nothing after it is refused, while "{soc}", without a colon, is accepted.
    QTest::newRow("{c:} is no directive") << "{c:}" << false << "" << "" << "" << "";
    QTest::newRow("plain lyric") << "[G]Hello world" << false << "" << "" << "" << "";
    QTest::newRow("empty braces") << "{}" << false << "" << "" << "" << "";
}

void TestDirective::spellings()
{
    QFETCH(QString, line);
    QFETCH(bool, found);
    QFETCH(QString, name);
    QFETCH(QString, value);
    QFETCH(QString, selector);
    QFETCH(QString, label);
    const std::optional<Directive> directive = findDirective(line);
    QCOMPARE(directive.has_value(), found);
    // The other columns are empty in these rows, and an empty optional must not be dereferenced.
    if (!found)
        return;
    QCOMPARE(directive->name, name);
    QCOMPARE(directive->value, value);
    QCOMPARE(directive->selector, selector);
    QCOMPARE(directive->label(), label);
}

void TestDirective::selectors_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("chosen"); // the profile's `selectors`
    QTest::addColumn<bool>("applies");
    QTest::newRow("no selector applies") << "{c: x}" << "" << true;
    // An empty choice does not mean "all": a directive with a selector needs that selector to be
    // chosen.
    QTest::newRow("not chosen") << "{c-piano: x}" << "" << false;
    // The choice is split at the commas, trimmed and compared without regard to letter case; the
    // empty parts at the end are ignored.
    QTest::newRow("chosen, any case, blanks") << "{c-Piano: x}" << " guitar , PIANO ,," << true;
    QTest::newRow("another one chosen") << "{c-piano: x}" << "guitar" << false;
    QTest::newRow("whole names only") << "{c-pian: x}" << "piano" << false;
    // A "!" after the selector turns it round: the directive applies unless bass is chosen.
    QTest::newRow("negated, not chosen") << "{c-bass!: x}" << "piano" << true;
    QTest::newRow("negated, chosen") << "{c-bass!: x}" << "bass" << false;
}

void TestDirective::selectors()
{
    QFETCH(QString, line);
    QFETCH(QString, chosen);
    QFETCH(bool, applies);
    const std::optional<Directive> directive = findDirective(line);
    // Every row holds a directive; this stops the test before an empty optional is dereferenced.
    QVERIFY(directive);
    QCOMPARE(selectorApplies(*directive, parseSelectors(chosen)), applies);
}

void TestDirective::environments_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("edge"); // 1 start, 0 end, -1 none
    QTest::addColumn<QString>("environment");
    // The short forms stand for the long ones: "soc" and "eoc" give the environment "chorus", with
    // the start flag telling them apart.
    QTest::newRow("soc") << "soc" << 1 << "chorus";
    QTest::newRow("eoc") << "eoc" << 0 << "chorus";
    QTest::newRow("sov") << "sov" << 1 << "verse";
    QTest::newRow("eob") << "eob" << 0 << "bridge";
    QTest::newRow("sot") << "sot" << 1 << "tab";
    QTest::newRow("sog") << "sog" << 1 << "grid";
    QTest::newRow("eog") << "eog" << 0 << "grid";
    QTest::newRow("start_of_abc") << "start_of_abc" << 1 << "abc";
    QTest::newRow("end_of_ly") << "end_of_ly" << 0 << "ly";
    // Whatever follows "start_of_" is taken as the environment's name, without a list of known
    // ones; it just must not be empty, as the next row shows.
    QTest::newRow("any other name") << "start_of_coda" << 1 << "coda";
    QTest::newRow("no name after the prefix") << "start_of_" << -1 << "";
    QTest::newRow("soh is this program's highlight") << "soh" << -1 << "";
    QTest::newRow("chorus recall is no edge") << "chorus" << -1 << "";
}

void TestDirective::environments()
{
    QFETCH(QString, name);
    QFETCH(int, edge);
    QFETCH(QString, environment);
    const std::optional<EnvironmentEdge> found = environmentEdge(name);
    // The -1 of the table stands for an empty optional, so the fields are compared only when an
    // edge was found.
    QCOMPARE(found.has_value(), edge != -1);
    if (found) {
        QCOMPARE(found->start, edge == 1);
        QCOMPARE(found->environment, environment);
    }
}

void TestDirective::vocabulary_data()
{
    QTest::addColumn<QString>("name");
    // The two flags are separate questions. No row sets both, and a name like "comment" has
    // neither.
    QTest::addColumn<bool>("ignoredOnStage");
    QTest::addColumn<bool>("meta");
    QTest::newRow("define") << "define" << true << false;
    QTest::newRow("new_physical_page") << "new_physical_page" << true << false;
    // Both spellings, "colour" here and "color" in the next row, are recognised.
    QTest::newRow("chordcolour") << "chordcolour" << true << false;
    QTest::newRow("titlecolor") << "titlecolor" << true << false;
    QTest::newRow("tocfont") << "tocfont" << true << false;
    // The "x_" prefix is enough; what follows it need not be a known name.
    QTest::newRow("private x_ name") << "x_tool_width" << true << false;
    QTest::newRow("composer") << "composer" << false << true;
    QTest::newRow("sorttitle") << "sorttitle" << false << true;
    QTest::newRow("comment is shown") << "comment" << false << false;
    QTest::newRow("unknown") << "colours" << false << false;
}

void TestDirective::vocabulary()
{
    QFETCH(QString, name);
    QFETCH(bool, ignoredOnStage);
    QFETCH(bool, meta);
    QCOMPARE(isIgnoredOnStage(name), ignoredOnStage);
    QCOMPARE(isMetaName(name), meta);
}

TAVRINE_TEST_GUILESS_MAIN(TestDirective)
#include "tst_directive.moc"
