// The target table's own cell painting looks exactly like the style's, in
// every state the table shows: coloured rows, emptied rows, a column too
// narrow for its numbers, a disabled table, a selected and a focused cell;
// and its text lands where a painter's text, centred in the cell, lands at
// any font and row height.
#include "targettabledelegate.h"
#include "targettablemodel.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QStyle>
#include <QTableView>
#include <QtTest>

// Compares what TargetTableDelegate paints with a reference picture, pixel by pixel, in two
// data-driven tests. One shows a filled table in a view, grabs it with the view's default
// delegate, swaps in the delegate under test and grabs it again. The other calls paint() directly
// on an image, without a view, and compares the result with text a plain QPainter centres in the
// same rectangle. Qt Test runs each test once for every row its _data method adds.
class TestTargetTableDelegate : public QObject
{
    Q_OBJECT

private:
    // Rows from targets on get empty text and a transparent background. In the others the colour
    // follows value, even in column 0, which shows the row number instead. In column 1, row 4
    // gives about -1.83 and is black because 4 % 4 is 0, row 5 gives about -0.59 and is red, and
    // row 6 gives about 0.64 and is green.
    static void fill(QStandardItemModel& model, int targets)
    {
        for (int r = 0; r < model.rowCount(); ++r) {
            for (int c = 0; c < model.columnCount(); ++c) {
                const QModelIndex index = model.index(r, c);
                if (r < targets) {
                    const float value = float(r) * 1.2345f - 7.1f + float(c) * 0.333f;
                    model.setData(index, c == 0 ? QVariant(r) : QVariant(value), Qt::DisplayRole);
                    model.setData(index, value > 0 ? QColor(Qt::green) : r % 4 ? QColor(Qt::red) : QColor(Qt::black),
                                  Qt::ForegroundRole);
                } else {
                    model.setData(index, QString(), Qt::DisplayRole);
                    model.setData(index, QColor(Qt::transparent), Qt::BackgroundRole);
                }
            }
        }
    }

private slots:
    void looksLikeTheStyle_data()
    {
        // -1 in narrowColumn or selectedRow means none, since 0 is a valid column and row.
        QTest::addColumn<int>("targets");
        QTest::addColumn<int>("narrowColumn");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<int>("selectedRow");
        QTest::newRow("a full list") << 20 << -1 << true << -1;
        QTest::newRow("a short list after a long one") << 3 << -1 << true << -1;
        QTest::newRow("a column too narrow for its numbers") << 20 << 2 << true << -1;
        QTest::newRow("a disabled table") << 12 << -1 << false << -1;
        QTest::newRow("a selected row") << 12 << -1 << true << 4;
    }

    void looksLikeTheStyle()
    {
        QFETCH(int, targets);
        QFETCH(int, narrowColumn);
        QFETCH(bool, enabled);
        QFETCH(int, selectedRow);

        TargetTableModel model;
        fill(model, targets);
        QTableView view;
        view.setModel(&model);
        view.resize(700, 600);
        view.resizeColumnsToContents();
        view.resizeRowsToContents();
        // Narrowing has to follow resizeColumnsToContents(), which would widen the column again.
        if (narrowColumn >= 0)
            view.setColumnWidth(narrowColumn, 30);
        view.setEnabled(enabled);
        if (selectedRow >= 0)
            view.selectRow(selectedRow);
        view.setCurrentIndex(model.index(1, 1));
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));

        // Both grabs come from the same view, so sizes, contents and state are equal and only the
        // delegate differs.
        const QImage style = view.grab().toImage();
        // The view doesn't take ownership of a delegate; having the view as its parent is what
        // gets it deleted.
        view.setItemDelegate(new TargetTableDelegate(&view));
        const QImage own = view.grab().toImage();
        // Equal sizes must be established first, because the loop reads both images with own's
        // bounds.
        QCOMPARE(own.size(), style.size());
        int differing = 0;
        for (int y = 0; y < own.height(); ++y)
            for (int x = 0; x < own.width(); ++x)
                differing += own.pixel(x, y) != style.pixel(x, y);
        QCOMPARE(differing, 0);
    }

    void textLandsAsCentredText_data()
    {
        QTest::addColumn<int>("pixelSize");
        QTest::addColumn<int>("height");
        QTest::addColumn<qreal>("ratio");
        // Mixing font sizes with odd and even row heights makes the spare height around the text
        // odd in some cases, where centring has to round; at ratio 2 half a pixel is a whole
        // device pixel. This gives 2 x 8 x 6 = 96 rows.
        for (qreal ratio : {1.0, 2.0})
            for (int pixelSize : {9, 11, 12, 13, 15, 16, 17, 20})
                for (int height : {17, 18, 21, 24, 27, 30})
                    QTest::addRow("%d px font, %d px row, ratio %g", pixelSize, height, ratio)
                        << pixelSize << height << ratio;
    }
    void textLandsAsCentredText()
    {
        QFETCH(int, pixelSize);
        QFETCH(int, height);
        QFETCH(qreal, ratio);
        QFont font = QApplication::font();
        font.setPixelSize(pixelSize);
        QStandardItemModel model(1, 1);
        const QString text = QStringLiteral("-12.3457");
        model.setData(model.index(0, 0), text, Qt::DisplayRole);
        model.setData(model.index(0, 0), QColor(Qt::red), Qt::ForegroundRole);

        QStyleOptionViewItem option;
        option.rect = QRect(3, 2, 150, height);
        option.font = font;
        option.fontMetrics = QFontMetrics(font);
        option.state = QStyle::State_Enabled | QStyle::State_Active;
        option.palette = QApplication::palette();
        // Sizes are logical: at ratio 2 and height 17 the image has 320 x 46 device pixels, and
        // painters still use 160 x 23 coordinates.
        const auto canvas = [&] {
            QImage image(QSize(160, height + 6) * ratio, QImage::Format_ARGB32_Premultiplied);
            image.setDevicePixelRatio(ratio);
            image.fill(Qt::white);
            return image;
        };
        // The inner block ends the painter before the image is compared.
        QImage own = canvas();
        {
            QPainter painter(&own);
            TargetTableDelegate().paint(&painter, option, model.index(0, 0));
        }
        QImage centred = canvas();
        {
            QPainter painter(&centred);
            painter.setFont(font);
            painter.setPen(Qt::red);
            // The style's usual inset for item text; without it the reference would start further
            // left than text in a styled cell.
            const int margin = QApplication::style()->pixelMetric(QStyle::PM_FocusFrameHMargin) + 1;
            painter.drawText(option.rect.adjusted(margin, 0, -margin, 0),
                             int(Qt::AlignLeft | Qt::AlignVCenter) | Qt::TextSingleLine, text);
        }
        QCOMPARE(own, centred);
    }
};

// Supplies a main() with a QApplication, which the view, fonts and style need.
QTEST_MAIN(TestTargetTableDelegate)
#include "tst_targettabledelegate.moc"
