/*
 * Builds a real AboutDialog for each slot and reads its ui widgets directly, first the texts and
 * layout, then the turned logo pixel by pixel. main calls vistrelInitResources and creates the
 * QApplication before qExec runs the slots, because widgets and pixmaps need a running GUI
 * application. The slots share only the process-wide default locale, which content switches to
 * German before it builds the dialog and sets to C at its end.
 */
#include "aboutdialog.h"
#include "sensor/ui_aboutdialog.h"
#include "vistrelresources.h"

#include <QtTest>

class TestAboutDialog : public QObject
{
    Q_OBJECT

private slots:
    void content()
    {
        // The version must not follow the locale's decimal separator.
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        AboutDialog about;
        QCOMPARE(about.windowTitle(), QStringLiteral("GUI Information"));
        QVERIFY(!about.windowIcon().isNull());
        QCOMPARE(about.ui->closeButton->text(), QStringLiteral("Close"));
        const QString text = about.ui->text_label->text();
        QVERIFY(text.startsWith(QStringLiteral("<h2> Vistrel - VRD-5300 </h2><hr /><p>")));
        QVERIFY2(text.contains(QStringLiteral("<td>1.028</td>")), qPrintable(text));
        QVERIFY(!text.contains(QStringLiteral("1,028")));
        QCOMPARE(about.ui->text_label->textFormat(), Qt::RichText);
        QCOMPARE(about.layout()->sizeConstraint(), QLayout::SetFixedSize);
        QLocale::setDefault(QLocale::c());
    }

    void logoTurnedAndBounded()
    {
        AboutDialog about;
        const QPixmap logoPixmap = about.ui->Orvi_Label->pixmap(Qt::ReturnByValue);
        const QPixmap* logo = &logoPixmap;
        QVERIFY(!logo->isNull());
        const QImage source(QStringLiteral(":/icons/Logo Orvi cmyk__ohne_Schatten.png"));
        // The height check below proves a turn only if the source is wider than it is tall.
        QVERIFY(source.width() > source.height());
        // A quarter turn makes the wide logo tall, no larger than 200 x 200.
        QVERIFY(logo->height() > logo->width());
        QCOMPARE(logo->height(), 200);
        QVERIFY(logo->width() <= 200);
        // Counter-clockwise: the orange dot, near the top of the mark at the
        // logo's left end, ends up in the lower left of the turned picture.
        const QImage shown = logo->toImage().convertToFormat(QImage::Format_ARGB32);
        // The sums give the centre of all orange pixels, so a few stray matches hardly move it.
        double sumX = 0, sumY = 0;
        int n = 0;
        for (int y = 0; y < shown.height(); ++y) {
            for (int x = 0; x < shown.width(); ++x) {
                const QColor c = shown.pixelColor(x, y);
                // The alpha bound leaves out the half-transparent pixels that smooth the dot's
                // edge.
                if (c.alpha() > 200 && c.red() > 200 && c.green() > 90 && c.green() < 160 && c.blue() < 80) {
                    sumX += x;
                    sumY += y;
                    ++n;
                }
            }
        }
        // Without a match both averages would be 0/0, which says nothing about the position.
        QVERIFY(n > 0);
        QVERIFY(sumX / n < shown.width() / 2.0);
        QVERIFY(sumY / n > shown.height() / 2.0);
    }
};

int main(int argc, char** argv)
{
    vistrelInitResources();
    QApplication app(argc, argv);
    TestAboutDialog test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_aboutdialog.moc"
