// The local camera's three classes with synthetic video frames (no camera is
// attached to these machines), and the no-camera path for real.
#include "CameraFrameGrabber.h"
#include "camera.h"
#include "videolabelclass.h"

#include "PictureCode.h"
#include "TestThread.h"
#include "VideoFileProbe.h"

#include <QAbstractVideoBuffer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThread>
#include <QVideoSurfaceFormat>
#include <QtTest>

#include <atomic>

namespace {

// A frame held in a texture, as a hardware decoder would hand it over.
class TextureBuffer : public QAbstractVideoBuffer
{
public:
    TextureBuffer() : QAbstractVideoBuffer(GLTextureHandle) {}
    MapMode mapMode() const override { return NotMapped; }
    uchar* map(MapMode, int*, int*) override { return nullptr; }
    void unmap() override {}
    QVariant handle() const override { return 1; }
};

// A picture with red top rows on grey, as an RGB32 frame.
QImage redTopRow(int width = 64, int height = 48, int rows = 1)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(qRgb(128, 128, 128));
    for (int y = 0; y < rows; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, qRgb(255, 0, 0));
    return image;
}

// Receivers copy what they keep: the image shares the frame's memory.
struct Received {
    QImage last;
    int count = 0;
    explicit Received(CameraFrameGrabber& grabber)
    {
        QObject::connect(&grabber, &CameraFrameGrabber::frameAvailable, [this](const QImage& image) {
            last = image.copy();
            ++count;
        });
    }
};

bool redAt(const QImage& image, int row)
{
    const QRgb px = image.convertToFormat(QImage::Format_RGB32).pixel(image.width() / 2, row);
    return qRed(px) > 200 && qGreen(px) < 60 && qBlue(px) < 60;
}


}  // namespace

class tst_localcamera : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir work;

private slots:
    void formats()
    {
        CameraFrameGrabber grabber;
        const QList<QVideoFrame::PixelFormat> memory {QVideoFrame::Format_RGB32, QVideoFrame::Format_ARGB32,
                                                      QVideoFrame::Format_ARGB32_Premultiplied,
                                                      QVideoFrame::Format_RGB565, QVideoFrame::Format_RGB555};
        QCOMPARE(grabber.supportedPixelFormats(QAbstractVideoBuffer::NoHandle), memory);
        QVERIFY(grabber.supportedPixelFormats(QAbstractVideoBuffer::GLTextureHandle).isEmpty());
        QVERIFY(!grabber.isFormatSupported(QVideoSurfaceFormat(QSize(64, 48), QVideoFrame::Format_YUV420P)));
        QVERIFY(grabber.isFormatSupported(QVideoSurfaceFormat(QSize(64, 48), QVideoFrame::Format_RGB565)));
    }

    void framesRefused()
    {
        CameraFrameGrabber grabber;
        Received images(grabber);
        QVERIFY(!grabber.present(QVideoFrame()));
        QByteArray yuv(64 * 48 * 3 / 2, '\x40');
        QVideoFrame planar(yuv.size(), QSize(64, 48), 64, QVideoFrame::Format_YUV420P);
        QVERIFY(planar.map(QAbstractVideoBuffer::WriteOnly));
        memcpy(planar.bits(), yuv.constData(), size_t(yuv.size()));
        planar.unmap();
        QVERIFY(!grabber.present(planar));
        QVERIFY(!grabber.present(QVideoFrame(new TextureBuffer, QSize(64, 48), QVideoFrame::Format_RGB32)));
        QCOMPARE(images.count, 0);
    }

    void framesHandedOn_data()
    {
        QTest::addColumn<int>("imageFormat");
        QTest::newRow("RGB32") << int(QImage::Format_RGB32);
        QTest::newRow("ARGB32") << int(QImage::Format_ARGB32);
        QTest::newRow("RGB16") << int(QImage::Format_RGB16);
        QTest::newRow("RGB555") << int(QImage::Format_RGB555);
    }
    void framesHandedOn()
    {
        QFETCH(int, imageFormat);
        CameraFrameGrabber grabber;
        Received images(grabber);
        const QImage picture = picturecode::make(1234, 320, 240, QImage::Format(imageFormat));
        QVERIFY(grabber.present(QVideoFrame(picture)));
        QCOMPARE(images.count, 1);
        QCOMPARE(images.last.size(), QSize(320, 240));
        QCOMPARE(picturecode::read(images.last), 1234);
    }

    // Rows longer than the pixels they hold are read with the frame's own
    // stride: no shear.
    void paddedRows()
    {
        const int width = 90, height = 60, stride = width * 4 + 24;
        QImage source = picturecode::make(2001, width, height, QImage::Format_RGB32);
        QVideoFrame frame(stride * height, QSize(width, height), stride, QVideoFrame::Format_RGB32);
        QVERIFY(frame.map(QAbstractVideoBuffer::WriteOnly));
        for (int y = 0; y < height; ++y)
            memcpy(frame.bits() + y * stride, source.constScanLine(y), size_t(width * 4));
        frame.unmap();
        CameraFrameGrabber grabber;
        Received images(grabber);
        QVERIFY(grabber.present(frame));
        QCOMPARE(picturecode::read(images.last, 0.05), 2001);
        QCOMPARE(picturecode::read(images.last, 0.95), 2001);
    }

    // A source that stores its bottom row first (the surface format says so)
    // is turned upright; one that stores the top row first is left as it is.
    void scanLineOrder()
    {
        for (auto direction : {QVideoSurfaceFormat::TopToBottom, QVideoSurfaceFormat::BottomToTop}) {
            CameraFrameGrabber grabber;
            QVideoSurfaceFormat format(QSize(64, 48), QVideoFrame::Format_RGB32);
            format.setScanLineDirection(direction);
            QVERIFY(grabber.start(format));
            Received images(grabber);
            QVERIFY(grabber.present(QVideoFrame(redTopRow())));
            const bool bottomFirst = direction == QVideoSurfaceFormat::BottomToTop;
            QCOMPARE(redAt(images.last, 0), !bottomFirst);
            QCOMPARE(redAt(images.last, 47), bottomFirst);
        }
    }

    // The camera shows a bottom-first source's first row at the bottom, and
    // the recording video has it there too.
    void cameraShowsAndRecordsUpright()
    {
        camera cam;
        cam.activateCamera(QVariant());
        QVERIFY(cam.isActive());
        QVideoSurfaceFormat format(QSize(640, 480), QVideoFrame::Format_RGB32);
        format.setScanLineDirection(QVideoSurfaceFormat::BottomToTop);
        QVERIFY(cam.viewfinder()->start(format));
        QVERIFY(cam.viewfinder()->present(QVideoFrame(redTopRow(640, 480, 60))));
        videolabelclass* display = cam.display();
        QCOMPARE(display->image.format(), QImage::Format_RGB888);
        QCOMPARE(display->pixmap.size(), QSize(640, 480));
        QVERIFY(redAt(display->image, 479));
        QVERIFY(!redAt(display->image, 0));

        cam.slotEncode();
        const QString video = work.filePath(QStringLiteral("upright.avi"));
        QVERIFY(cam.slotStopEncoding(video).keptVideo.isEmpty());
        const VideoFileProbe probe(video);
        QCOMPARE(probe.pictures.size(), 1);
        QVERIFY(redAt(probe.pictures[0], 350));
        QVERIFY(!redAt(probe.pictures[0], 10));
    }

    // Every resize starts from the unscaled picture.
    void displayResizes()
    {
        videolabelclass label;
        label.resize(640, 480);
        label.pixmap = QPixmap::fromImage(picturecode::make(77, 640, 480));
        label.showPicture();
        for (const QSize& size : {QSize(40, 30), QSize(20, 100), QSize(500, 300), QSize(640, 480)}) {
            label.resize(size);
            QResizeEvent event(size, label.size());
            QCoreApplication::sendEvent(&label, &event);
            const QPixmap shown = label.QLabel::pixmap(Qt::ReturnByValue);
            QCOMPARE(shown.size(), label.pixmap.scaled(size, Qt::KeepAspectRatio).size());
        }
        QCOMPARE(label.QLabel::pixmap(Qt::ReturnByValue).toImage().convertToFormat(QImage::Format_RGB888),
                 label.pixmap.toImage().convertToFormat(QImage::Format_RGB888));
        label.clearPicture();
        QVERIFY(label.QLabel::pixmap(Qt::ReturnByValue).isNull());
    }

    // No camera here: the framework says the service is missing; the error
    // is written to the debug stream and signalled.
    void noCameraReportsAnError()
    {
        camera cam;
        QSignalSpy errors(&cam, &camera::signalCameraError);
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression(QStringLiteral("^camera start error ")));
        cam.activateCamera(QVariant(QByteArray("/dev/no-such-camera")));
        QTRY_VERIFY(errors.count() > 0);
        QVERIFY(cam.isActive());
    }

    // A name no available camera has: the current camera stays, and nothing
    // is encoded.
    void unknownCameraNameEncodesNothing()
    {
        camera cam;
        cam.slotCamTimeout(picturecode::make(5, 640, 480));
        cam.activateCamera(QStringLiteral("no camera of this name"));
        QVERIFY(!cam.isActive());
        cam.slotEncode();
        const QString video = work.filePath(QStringLiteral("unknown.avi"));
        cam.slotStopEncoding(video);
        QVERIFY(!QFile::exists(video));
    }

    void nothingBeforeTheFirstPicture()
    {
        camera cam;
        cam.activateCamera(QVariant());
        cam.slotEncode();
        const QString video = work.filePath(QStringLiteral("empty.avi"));
        cam.slotStopEncoding(video);
        QVERIFY(!QFile::exists(video));
    }

    // The video repeats the last picture when the camera is slower than the
    // sensor; a discarded video leaves the encoder ready for the next one.
    void recordingAfterRecording()
    {
        camera cam;
        cam.activateCamera(QVariant());
        cam.slotCamTimeout(picturecode::make(1, 640, 480));
        cam.slotEncode();
        cam.slotEncode();
        cam.slotCamTimeout(picturecode::make(2, 640, 480));
        cam.slotEncode();
        QVERIFY(cam.slotStopEncoding(QString()).keptVideo.isEmpty());
        cam.slotEncode();
        const QString video = work.filePath(QStringLiteral("second.avi"));
        cam.slotStopEncoding(video);
        QVector<int> codes;
        for (const QImage& p : VideoFileProbe(video).pictures)
            codes << picturecode::read(p);
        QCOMPARE(codes, QVector<int> {2});
    }

    // The acquisition thread encodes while the GUI thread replaces the picture.
    void encodeWhilePicturesArrive()
    {
        camera cam;
        cam.activateCamera(QVariant());
        cam.slotCamTimeout(picturecode::make(0, 640, 480));
        std::atomic<bool> running {true};
        std::atomic<int> encoded {0};
        TestThread acquisition([&] {
            while (running) {
                cam.slotEncode();
                ++encoded;
            }
        });
        for (int i = 1; i < 60 || encoded < 5; ++i) {
            cam.slotCamTimeout(picturecode::make(i, 640, 480));
            QCoreApplication::processEvents();
        }
        running = false;
        acquisition.wait();
        const QString video = work.filePath(QStringLiteral("threads.avi"));
        cam.slotStopEncoding(video);
        const VideoFileProbe probe(video);
        QCOMPARE(probe.pictures.size(), encoded.load());
        for (const QImage& p : probe.pictures)
            QVERIFY(picturecode::read(p) >= 0);
    }
};

QTEST_MAIN(tst_localcamera)
#include "tst_localcamera.moc"
