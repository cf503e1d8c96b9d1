// The target table's own cell painting looks exactly like the style's, in
// every state the table shows: coloured rows, emptied rows, a column too
// narrow for its numbers, a disabled table, a selected and a focused cell.
#include "live/targettabledelegate.h"
#include "live/targettablemodel.h"

#include <QApplication>
#include <QImage>
#include <QTableView>
#include <QtTest>

class TestTargetTableDelegate : public QObject
{
    Q_OBJECT

private:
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
        if (narrowColumn >= 0)
            view.setColumnWidth(narrowColumn, 30);
        view.setEnabled(enabled);
        if (selectedRow >= 0)
            view.selectRow(selectedRow);
        view.setCurrentIndex(model.index(1, 1));
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));

        const QImage style = view.grab().toImage();
        view.setItemDelegate(new TargetTableDelegate(&view));
        const QImage own = view.grab().toImage();
        QCOMPARE(own.size(), style.size());
        int differing = 0;
        for (int y = 0; y < own.height(); ++y)
            for (int x = 0; x < own.width(); ++x)
                differing += own.pixel(x, y) != style.pixel(x, y);
        QCOMPARE(differing, 0);
    }
};

QTEST_MAIN(TestTargetTableDelegate)
#include "tst_targettabledelegate.moc"
