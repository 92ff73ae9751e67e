/*
 * Checks how chord names are turned into semitone steps, transposed and spelled again.
 * findChordStep() maps a note name to 0 to 11 counted from C, or to -1 when the text is not
 * exactly one note. cTranspose() moves the chords in a text by a number of steps, and the key
 * picks the spelling of the result. The last test ties the two directions together by reading
 * every note of the spelling tables back into its step.
 */
#include "core/song/chords.h"
#include "support/test_main.h"

#include <QtTest>

using namespace tavrine;

class TestChords : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void findChordStep_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("step");
        QTest::newRow("C") << "C" << 0;
        QTest::newRow("C#") << "C#" << 1;
        QTest::newRow("Db") << "Db" << 1;
        // A sharp adds one and a flat takes one off: E is 4, so E# is 5, the step of F.
        QTest::newRow("E#") << "E#" << 5;
        QTest::newRow("Fb") << "Fb" << 4;
        QTest::newRow("Bb") << "Bb" << 10;
        QTest::newRow("B") << "B" << 11;
        // The steps wrap at the octave: 11 + 1 gives 0 here, and Cb, 0 - 1, gives 11.
        QTest::newRow("B#") << "B#" << 0;
        QTest::newRow("Cb") << "Cb" << 11;
        // The German name of B is read without any setting.
        QTest::newRow("H") << "H" << 11;
        QTest::newRow("H#") << "H#" << 0;
        QTest::newRow("lower case") << "c" << -1;
        // The text is not trimmed, and it has to be a note as a whole, so "Am" below is refused
        // too.
        QTest::newRow("blank around") << " C" << -1;
        QTest::newRow("chord, not a note") << "Am" << -1;
        QTest::newRow("empty") << "" << -1;
    }
    void findChordStep()
    {
        QFETCH(QString, name);
        QFETCH(int, step);
        // Qualified, because this test function has the same name and would hide the one under
        // test.
        QCOMPARE(tavrine::findChordStep(name), step);
    }

    void cTranspose_data()
    {
        QTest::addColumn<QString>("chord");
        QTest::addColumn<int>("steps");
        QTest::addColumn<QString>("key");
        QTest::addColumn<bool>("german");
        QTest::addColumn<QString>("expected");
        // A is step 9, 9 + 2 = 11 is B, and the "m7" after the root is kept.
        QTest::newRow("Am7 up 2 in C") << "Am7" << 2 << "C" << false << "Bm7";
        QTest::newRow("slash chord") << "C/G" << 2 << "C" << false << "D/A";
        QTest::newRow("sharp dim") << "F#dim" << 2 << "C" << false << "G#dim";
        QTest::newRow("Bb up 1 in F") << "Bb" << 1 << "F" << false << "B";
        // The same step 11 as in the row above; only the German flag makes it H.
        QTest::newRow("Bb up 1 in F, German") << "Bb" << 1 << "F" << true << "H";
        QTest::newRow("minor key table") << "G" << 1 << "Am" << false << "Ab";
        QTest::newRow("minor key with dash") << "G" << 1 << "A-" << false << "Ab";
        // G up 1 is step 8 in this row and the next. C major spells it Ab, C minor G#.
        QTest::newRow("major table spells flat") << "G" << 1 << "C" << false << "Ab";
        QTest::newRow("minor table spells sharp") << "G" << 1 << "Cm" << false << "G#";
        // With 0 steps the note names are still converted. Only a plain B becomes H; Bb is left as
        // it is.
        QTest::newRow("steps 0, German, Bb stays") << "Bb" << 0 << "C" << true << "Bb";
        QTest::newRow("steps 0, German, B7/B") << "B7/B" << 0 << "C" << true << "H7/H";
        QTest::newRow("steps 0, English, H7") << "H7" << 0 << "C" << false << "B7";
        QTest::newRow("steps 0, English, A/H") << "A/H" << 0 << "C" << false << "A/B";
        QTest::newRow("steps 0 keeps other chords") << "F#m7" << 0 << "C" << false << "F#m7";
        QTest::newRow("parentheses") << "(Am)" << 2 << "C" << false << "(Bm)";
        QTest::newRow("two chords keep the blank") << "Am G" << 2 << "C" << false << "Bm A";
        QTest::newRow("spacing kept exactly") << "Am   G " << 2 << "C" << false << "Bm   A ";
        // The leading star marks text to be shown as written: the star goes and the steps have no
        // effect.
        QTest::newRow("literal") << "*N.C." << 5 << "C" << false << "N.C.";
        QTest::newRow("literal trimmed") << " *N.C. " << 5 << "C" << false << "N.C.";
        QTest::newRow("no chord is never transposed") << "N.C." << 2 << "C" << false << "N.C.";
        QTest::newRow("no chord, short and lower case") << "nc" << 5 << "G" << true << "nc";
        QTest::newRow("no chord in parentheses") << "(N.C.)" << 3 << "C" << false << "(N.C.)";
        // Not a "no chord" as a whole, so the C inside it is transposed: the N before it is
        // dropped and the x after it stays.
        QTest::newRow("only the whole text is a no chord") << "NCx" << 2 << "C" << false << "Dx";
        QTest::newRow("annotation is shown as written") << "*Coda" << 4 << "C" << false << "Coda";
        QTest::newRow("roman degree") << "vi" << 3 << "C" << false << "vi";
        QTest::newRow("flat roman degree") << "bVII" << 3 << "C" << false << "bVII";
        QTest::newRow("number degree") << "4" << 3 << "C" << false << "4";
        // Brackets after a chord go with their contents, while those around a whole chord, as in
        // "(Am)", are kept.
        QTest::newRow("parenthesised part dropped") << "Am7(b5)" << 2 << "C" << false << "Bm7";
        QTest::newRow("empty key is C") << "C" << 1 << "" << false << "Db";
        QTest::newRow("unknown key is C major") << "C" << 1 << "X" << false << "Db";
        QTest::newRow("unknown minor key is A minor") << "C" << 1 << "Xm" << false << "Db";
        QTest::newRow("steps 13 is steps 1") << "C" << 13 << "C" << false << "Db";
        QTest::newRow("negative steps") << "D" << -2 << "C" << false << "C";
        // 2 - 14 = -12, a whole octave below step 0, so the result is C again.
        QTest::newRow("steps -14") << "D" << -14 << "C" << false << "C";
        QTest::newRow("no chord in text") << "xyz" << 2 << "C" << false << "xyz";
        QTest::newRow("text around the chord dropped") << "xG7y" << 2 << "C" << false << "A7y";
        QTest::newRow("capo down 2 in D") << "D" << -2 << "D" << false << "C";
        // E is 4 and 4 + 7 = 11, H in German. The bass G# is 8, and 8 + 7 = 15 wraps to 3, D#.
        QTest::newRow("German transposed bass") << "E/G#" << 7 << "E" << true << "H/D#";
        QTest::newRow("empty chord") << "" << 2 << "C" << false << "";
    }
    void cTranspose()
    {
        QFETCH(QString, chord);
        QFETCH(int, steps);
        QFETCH(QString, key);
        QFETCH(bool, german);
        QFETCH(QString, expected);
        QCOMPARE(tavrine::cTranspose(chord, steps, key, german), expected);
    }

    // Every key's row starts with the key's own root and walks up in semitones.
    void spellingTablesRoundTrip()
    {
        // Two tables of 12 keys with 12 intervals each, 288 notes. A name that cannot be read
        // gives -1 and fails as well.
        for (int minor = 0; minor < 2; ++minor) {
            for (int key = 0; key < 12; ++key) {
                for (int interval = 0; interval < 12; ++interval) {
                    const QString note = spellNote(key, interval, minor);
                    // Key 9 with interval 4 has to read back as 13 % 12 = 1, whether the table
                    // spells it with a sharp or a flat.
                    QCOMPARE(tavrine::findChordStep(note), (key + interval) % 12);
                }
            }
        }
    }
};

TAVRINE_TEST_GUILESS_MAIN(TestChords)
#include "tst_chords.moc"
