/*
 * Checks how the transpose dialog's model turns raw slider numbers into its two label texts and
 * the integer pair it returns. Qt Test runs dialogTexts once for each row of dialogTexts_data,
 * with a fresh model per row, so no value carries over from one row to the next.
 */
#include "core/song/transpose_dialog_logic.h"
#include "support/test_main.h"

#include <QtTest>

using namespace tavrine;

class TestTransposeDialogLogic : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void dialogTexts_data()
    {
        QTest::addColumn<double>("transpose");
        QTest::addColumn<double>("capo");
        QTest::addColumn<QString>("transposeText");
        QTest::addColumn<QString>("capoText");
        QTest::addColumn<int>("transposeValue");
        QTest::addColumn<int>("capoValue");
        QTest::newRow("zero, keep capo") << 0.0 << -1.0 << "0" << "don't change" << 0 << -1;
        QTest::newRow("up") << 2.0 << 0.0 << "+2" << "0" << 2 << 0;
        QTest::newRow("down") << -2.0 << 5.0 << "-2" << "5" << -2 << 5;
        // Values go to the nearest whole number: 1.6 becomes 2 and 2.4 becomes 2 as well.
        QTest::newRow("rounded") << 1.6 << 2.4 << "+2" << "2" << 2 << 2;
        // Out-of-range input is clamped, transpose to -6..6 and capo to -1..12.
        QTest::newRow("beyond the sliders") << 9.0 << 20.0 << "+6" << "12" << 6 << 12;
        QTest::newRow("below the sliders") << -9.0 << -3.0 << "-6" << "don't change" << -6 << -1;
        // NaN is expected to end at the lower bound of each range.
        QTest::newRow("not a number") << qQNaN() << qQNaN() << "-6" << "don't change" << -6 << -1;
    }
    void dialogTexts()
    {
        QFETCH(double, transpose);
        QFETCH(double, capo);
        QFETCH(QString, transposeText);
        QFETCH(QString, capoText);
        QFETCH(int, transposeValue);
        QFETCH(int, capoValue);
        TransposeDialogModel model(0, -1);
        model.setTranspose(transpose);
        model.setCapo(capo);
        QCOMPARE(model.transposeText(), transposeText);
        QCOMPARE(model.capoText(), capoText);
        QCOMPARE(model.result(), std::make_pair(transposeValue, capoValue));
    }
};

TAVRINE_TEST_MAIN(TestTransposeDialogLogic)
#include "tst_transpose_dialog_logic.moc"
