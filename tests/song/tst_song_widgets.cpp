/*
 * Drives the transpose dialog's text model, the dialog itself and the song view, checking visible
 * results such as slider values, labels and pixels. The model is tested alone, also with input
 * outside its ranges. The dialog tests start a coroutine with ask(), find the dialog as a child of
 * the parent, click its buttons by their text and then wait for the optional result. The song view
 * test grabs the widget before and after a song is set and compares pixels.
 */
#include "core/profile/settings.h"
#include "core/song/screen_data.h"
#include "core/song/transpose_dialog_logic.h"
#include "ui/song/song_view.h"
#include "ui/song/transpose_dialog.h"

#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QSlider>
#include <QtTest>

using namespace tavrine;

class TestSongWidgets : public QObject {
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
        // Fractions go to the nearest step, so 1.6 becomes 2 and 2.4 also becomes 2.
        QTest::newRow("rounded") << 1.6 << 2.4 << "+2" << "2" << 2 << 2;
        QTest::newRow("beyond the sliders") << 9.0 << 20.0 << "+6" << "12" << 6 << 12;
        QTest::newRow("below the sliders") << -9.0 << -3.0 << "-6" << "don't change" << -6 << -1;
        // NaN ends at the lower end of each range, -6 and -1, so the result is still a pair of
        // valid slider values.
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

    void resetThenOk()
    {
        QWidget parent;
        // The dialog exists as soon as ask() returns its unfinished task, so findChild works
        // without running the event loop.
        auto task = TransposeDialog::ask(&parent, 3, 4);
        auto* dialog = parent.findChild<TransposeDialog*>();
        QVERIFY(dialog);
        const QList<QSlider*> sliders = dialog->findChildren<QSlider*>();
        QCOMPARE(sliders.size(), 2);
        QCOMPARE(sliders.at(0)->value(), 3);
        QCOMPARE(sliders.at(1)->value(), 4);
        QCOMPARE(sliders.at(0)->minimum(), -6);
        QCOMPARE(sliders.at(1)->maximum(), 12);
        auto button = [&](const char* text) {
            for (QPushButton* b : dialog->findChildren<QPushButton*>())
                if (b->text() == QLatin1String(text))
                    return b;
            return static_cast<QPushButton*>(nullptr);
        };
        button("Reset")->click();
        QVERIFY(dialog->isVisible());
        QCOMPARE(sliders.at(1)->value(), -1);
        bool showsDontChange = false;
        for (QLabel* label : dialog->findChildren<QLabel*>())
            showsDontChange = showsDontChange || label->text() == QLatin1String("don't change");
        QVERIFY(showsDontChange);
        // Moves one slider after the reset: the result (-2, -1) shows that OK takes the new
        // transpose along with the capo that Reset left.
        sliders.at(0)->setValue(-2);
        button("OK")->click();
        const auto result = QCoro::waitFor(task);
        QVERIFY(result.has_value());
        QCOMPARE(*result, std::make_pair(-2, -1));
    }

    void cancelGivesNothing()
    {
        QWidget parent;
        auto task = TransposeDialog::ask(&parent, 1, 2);
        auto* dialog = parent.findChild<TransposeDialog*>();
        QVERIFY(dialog);
        for (QPushButton* b : dialog->findChildren<QPushButton*>())
            if (b->text() == QLatin1String("Cancel"))
                b->click();
        QVERIFY(!QCoro::waitFor(task).has_value());
    }

    void songViewWaitsThenShowsTheSong()
    {
        Settings settings;
        settings.backgroundColor = QStringLiteral("#000000");
        settings.textColor = QStringLiteral("#ffffff");
        SongView view;
        view.setSettings(settings);
        view.resize(300, 200);
        // The view is never shown, so its size is reported while grab() prepares it for drawing;
        // the spy must be connected before that.
        QSignalSpy sizes(&view, &SongView::viewSizeChanged);
        QVERIFY(view.isWaiting());
        const QImage waiting = view.grab().toImage();
        QCOMPARE(sizes.size(), 1);
        QCOMPARE(sizes.first().first().toSizeF(), QSizeF(300, 200));
        // "Please wait..." is drawn in the middle in the text colour.
        bool anyText = false;
        for (int x = 0; x < 300 && !anyText; ++x)
            anyText = qRed(waiting.pixel(x, 100)) > 128;
        QVERIFY(anyText);

        auto song = std::make_shared<PrompterSong>();
        QImage picture(20, 20, QImage::Format_ARGB32);
        picture.fill(0xFF00FF00u);
        PrompterLine line = PrompterLine::picture(picture);
        line.y = 50;
        song->lines.append(line);
        view.setSong(song);
        // The picture spans y 50 to 70 in the song, so an offset of 40 puts it at 10 to 30 on
        // screen: row 15 is green and row 5 above it is background.
        view.setScrollOffset(40);
        const QImage shown = view.grab().toImage();
        QVERIFY(!view.isWaiting());
        QCOMPARE(shown.pixel(5, 15), 0xFF00FF00u);
        QCOMPARE(shown.pixel(5, 5), 0xFF000000u);
        QCOMPARE(shown.pixel(150, 100), 0xFF000000u);
    }
};

// QTEST_MAIN creates the QApplication that widgets need; the moc include follows because the
// Q_OBJECT class is declared in this source file.
QTEST_MAIN(TestSongWidgets)
#include "tst_song_widgets.moc"
