// The target table's model: each list rewrites only the cells whose content
// changes and tells the view of exactly those, one cell at a time, so that
// the view repaints them alone; the window then shows what a table drawn
// from nothing shows.
#include "targettablemodel.h"

#include <QScreen>
#include <QSignalSpy>
#include <QTableView>
#include <QtTest>

#include <functional>
#include <limits>
#include <utility>

namespace {

VRD5300_TargetList_t listOf(std::initializer_list<VRD5300_Target_t> targets)
{
    VRD5300_TargetList_t list {};
    for (const auto& t : targets)
        list.targets[list.nrOfTargets++] = t;
    return list;
}

// Targets moving from step to step; every fourth keeps its place.
VRD5300_TargetList_t moving(int step, int count)
{
    VRD5300_TargetList_t list {};
    list.nrOfTargets = uint16_t(count);
    for (int i = 0; i < count; ++i) {
        const float s = i % 4 ? float(step) : 0.0f;
        list.targets[i] = {2.0f + 1.5f * i + 0.25f * s, (i % 3 - 1) * (0.5f + 0.1f * s), 10.0f + i + 0.5f * s,
                           0.1f * i};
    }
    return list;
}

// A cell's text and colours, as one string: a value that is no number then
// equals itself.
QString describe(const QModelIndex& cell)
{
    QStringList parts;
    for (int role : {int(Qt::DisplayRole), int(Qt::ForegroundRole), int(Qt::BackgroundRole)}) {
        const QVariant v = cell.data(role);
        parts << QString::fromLatin1(v.typeName()) + QLatin1Char('=')
                     + (v.userType() == QMetaType::QColor ? v.value<QColor>().name(QColor::HexArgb) : v.toString());
    }
    return parts.join(QLatin1Char(' '));
}

using Cells = QMap<QPair<int, int>, QString>;

Cells contents(const QStandardItemModel& model)
{
    Cells cells;
    for (int r = 0; r < model.rowCount(); ++r)
        for (int c = 0; c < model.columnCount(); ++c)
            cells[{r, c}] = describe(model.index(r, c));
    return cells;
}

} // namespace

class TestTargetTableModel : public QObject
{
    Q_OBJECT

private:
    using Step = std::pair<const char*, std::function<void(TargetTableModel&, QTableView&)>>;

    static QVector<Step> steps()
    {
        const float nan = std::numeric_limits<float>::quiet_NaN();
        return {
            {"five targets", [](TargetTableModel& m, QTableView&) { m.setTargetList(moving(0, 5)); }},
            {"the same list again", [](TargetTableModel& m, QTableView&) { m.setTargetList(moving(0, 5)); }},
            {"some targets move", [](TargetTableModel& m, QTableView&) { m.setTargetList(moving(1, 5)); }},
            {"three targets", [](TargetTableModel& m, QTableView&) { m.setTargetList(moving(2, 3)); }},
            {"stale", [](TargetTableModel& m, QTableView&) { m.setDataStale(true); }},
            {"current again", [](TargetTableModel& m, QTableView&) { m.setDataStale(false); }},
            {"twenty targets", [](TargetTableModel& m, QTableView&) { m.setTargetList(moving(3, 20)); }},
            {"sorted by signal, descending",
             [](TargetTableModel&, QTableView& v) { v.sortByColumn(3, Qt::DescendingOrder); }},
            {"next list, sorted", [](TargetTableModel& m, QTableView&) { m.setTargetList(moving(4, 20)); }},
            {"values that are no numbers", [nan](TargetTableModel& m, QTableView&) {
                 m.setTargetList(listOf({{nan, 1.0f, nan, 0.0f}, {3.0f, nan, 20.0f, nan}}));
             }},
            {"the same again", [nan](TargetTableModel& m, QTableView&) {
                 m.setTargetList(listOf({{nan, 1.0f, nan, 0.0f}, {3.0f, nan, 20.0f, nan}}));
             }},
            {"empty list", [](TargetTableModel& m, QTableView&) { m.setTargetList(VRD5300_TargetList_t {}); }},
        };
    }

private slots:
    void everyChangeIsAnnouncedAndNothingElse()
    {
        TargetTableModel model;
        QTableView view;
        model.showIn(&view);
        QSignalSpy changes(&model, &QAbstractItemModel::dataChanged);
        for (const Step& step : steps()) {
            const Cells before = contents(model);
            changes.clear();
            step.second(model, view);
            const Cells after = contents(model);
            QSet<QPair<int, int>> changed, announced;
            for (auto it = after.cbegin(); it != after.cend(); ++it)
                if (it.value() != before.value(it.key()))
                    changed.insert(it.key());
            for (const QList<QVariant>& change : qAsConst(changes)) {
                const auto from = change.at(0).value<QModelIndex>();
                const auto to = change.at(1).value<QModelIndex>();
                QVERIFY2(from == to, step.first); // a wider one repaints the whole view
                announced.insert({from.row(), from.column()});
            }
            QSet<QPair<int, int>> unannounced = changed;
            QVERIFY2(unannounced.subtract(announced).isEmpty(), step.first);
            if (QByteArray(step.first).startsWith("the same"))
                QVERIFY2(changed.isEmpty(), step.first);
            // Cells that kept their content are not announced, apart from
            // those that hold a value that is no number.
            for (const auto& cell : qAsConst(announced))
                QVERIFY2(before.value(cell) != after.value(cell) || after.value(cell).contains(QLatin1String("nan")),
                         step.first);
        }
    }

    // Repainting only the announced cells leaves the window showing the
    // table as it is.
    void theWindowShowsTheTable()
    {
        TargetTableModel model;
        QTableView view;
        model.showIn(&view);
        view.resize(700, 500);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        const auto onScreen = [&view] {
            return view.screen()->grabWindow(view.winId()).toImage().convertToFormat(QImage::Format_RGB32);
        };
        const auto drawnAfresh = [&view] { return view.grab().toImage().convertToFormat(QImage::Format_RGB32); };
        for (const Step& step : steps()) {
            step.second(model, view);
            QTRY_VERIFY2_WITH_TIMEOUT(onScreen() == drawnAfresh(), step.first, 10000);
        }
    }
};

QTEST_MAIN(TestTargetTableModel)
#include "tst_targettablemodel.moc"
