// The 15 engineering parameters as the tests write them: each with its id,
// its editor in the main window, its type, a value for the editor and that
// value as the fake library's call log shows it; and the calls that write,
// read and store them.
#pragma once

#include <QString>
#include <QStringList>
#include <QVector>
#include <QtTest>

namespace {

struct Row {
    int id;
    const char* editor;
    bool real;
    double value;
    const char* logged;
};

const QVector<Row> rows {
    {3, "sB_setDetLinBin", false, 5, "5"},
    {9, "dSB_setDetLinThresholdMin", true, 10.5, "10.5"},
    {10, "dSB_setDetLinThresholdMax", true, 20.25, "20.25"},
    {1, "sB_setFilteringNbrCycle", false, 4, "4"},
    {2, "sB_setFilteringNbrHoldCycle", false, 2, "2"},
    {11, "dSB_setFilteringNoiseSpeed", true, 1.25, "1.25"},
    {12, "dSB_setFilteringNoiseRange", true, 3.5, "3.5"},
    {13, "dSB_setIQImbaCorrVal_E_F1", true, 0.012345, "0.012345"},
    {14, "dSB_setIQImbaCorrVal_P_F1", true, -0.5, "-0.5"},
    {15, "dSB_setIQImbaCorrVal_E_F2", true, 0.25, "0.25"},
    {16, "dSB_setIQImbaCorrVal_P_F2", true, -0.125, "-0.125"},
    {4, "sB_setBlockageStaticRefI", false, -100, "65436"},
    {5, "sB_setBlockageStaticRefQ", false, 200, "200"},
    {6, "sB_setBlockageDetectionThreshold", false, 40000, "40000"},
    {7, "sB_setRangeOffset", true, -1.5, "-1.5"},
};

QStringList writeCalls()
{
    QStringList calls;
    for (const Row& r : rows)
        calls << QStringLiteral("setParameter%1(1,22,%2,%3,100)").arg(r.real ? "F32" : "UI16").arg(r.id).arg(r.logged);
    return calls;
}

QStringList readCalls()
{
    QStringList calls;
    for (const Row& r : rows)
        calls << QStringLiteral("getParameter%1(1,22,%2,100)").arg(r.real ? "F32" : "UI16").arg(r.id);
    return calls;
}

const QStringList storeCalls {"StopAcquisition(100)", "EEPROM_WriteBufferToFlash(100)", "resetSensor(100)",
                              "StartAcquisition(100)"};

// Column "k": the read that fails, counted from 1; 0 for none.
void addReadFailureRows()
{
    QTest::addColumn<int>("k");
    QTest::newRow("none fails") << 0;
    const QStringList reads = readCalls();
    for (int k = 1; k <= reads.size(); ++k)
        QTest::newRow(qPrintable(reads.at(k - 1))) << k;
}

// The checks before a write, each in its turn, the first failing one told:
// the values of the five parameters checked, and the text that is told
// (empty: the values pass).
void addValidationRows()
{
    QTest::addColumn<int>("bin");
    QTest::addColumn<double>("thresholdMin");
    QTest::addColumn<double>("thresholdMax");
    QTest::addColumn<int>("cycle");
    QTest::addColumn<int>("holdCycle");
    QTest::addColumn<QString>("text");
    QTest::newRow("bin 0") << 0 << 20.0 << 10.0 << 2 << 3 << "Error: detection linear bin value is not valid!";
    QTest::newRow("thresholds") << 1 << 20.0 << 10.0 << 2 << 3 << "Error: detection linear threshold values are not valid!";
    QTest::newRow("cycles") << 1 << 10.0 << 20.0 << 2 << 3 << "Error: detection filtering nbrCycle is not valid!";
}

} // namespace
