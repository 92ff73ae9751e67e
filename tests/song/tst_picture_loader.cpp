#include "core/song/picture_loader.h"
#include "support/test_main.h"

#include <QImage>
#include <QTemporaryDir>
#include <QTest>

#include <limits>

using namespace tavrine;

// Pictures are scaled to the size a song asks for, but never beyond a bound fixed before
// anything is allocated, so a hostile {picturesize} cannot take all memory.
class TestPictureLoader : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void scaledSizeIsBounded_data();
    void scaledSizeIsBounded();
};

void TestPictureLoader::scaledSizeIsBounded_data()
{
    QTest::addColumn<QSize>("picture");
    QTest::addColumn<double>("percent");
    QTest::addColumn<QSize>("expected"); // empty: no picture
    QTest::newRow("half of 1000") << QSize(1000, 20) << 50.0 << QSize(500, 10);
    QTest::newRow("3 pixels at 50%") << QSize(3, 20) << 50.0 << QSize(1, 7);
    QTest::newRow("wide picture keeps a pixel of height") << QSize(1000, 1) << 10.0 << QSize(100, 1);
    QTest::newRow("twice, under the bound") << QSize(200, 100) << 200.0 << QSize(400, 200);
    // 10000 × 5000 pixels asked for: shrunk in proportion to 16 million pixels.
    QTest::newRow("picturesize 5000") << QSize(200, 100) << 5000.0 << QSize(5792, 2896);
    QTest::newRow("picturesize 2^31-1") << QSize(200, 100) << double(std::numeric_limits<int>::max()) << QSize(5792, 2896);
    // A tall strip reaches the side bound first.
    QTest::newRow("tall strip") << QSize(10, 1000) << 10000.0 << QSize(163, 16384);
    QTest::newRow("too small to show") << QSize(3, 20) << 10.0 << QSize();
    QTest::newRow("zero percent") << QSize(200, 100) << 0.0 << QSize();
    QTest::newRow("negative percent") << QSize(200, 100) << -100.0 << QSize();
    QTest::newRow("not a number") << QSize(200, 100) << std::numeric_limits<double>::quiet_NaN() << QSize();
}

void TestPictureLoader::scaledSizeIsBounded()
{
    QFETCH(QSize, picture);
    QFETCH(double, percent);
    QFETCH(QSize, expected);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("picture.png"));
    QImage image(picture, QImage::Format_RGB32);
    image.fill(Qt::blue);
    QVERIFY(image.save(path, "PNG"));

    const QByteArray png = decodeAndScalePicture(path, percent);
    if (expected.isEmpty()) {
        QVERIFY(png.isEmpty());
        return;
    }
    const QImage scaled = QImage::fromData(png, "PNG");
    QCOMPARE(scaled.size(), expected);
    QVERIFY(qint64(scaled.width()) * scaled.height() <= qint64(kMaxPicturePixels));
    QVERIFY(scaled.width() <= kMaxPictureSide && scaled.height() <= kMaxPictureSide);
}

TAVRINE_TEST_GUILESS_MAIN(TestPictureLoader)
#include "tst_picture_loader.moc"
