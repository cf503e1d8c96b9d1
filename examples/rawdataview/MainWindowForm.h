// The widgets of the raw-data viewer's window.
#pragma once

#include <QtGlobal>

QT_BEGIN_NAMESPACE
class QComboBox;
class QGridLayout;
class QHBoxLayout;
class QLabel;
class QMainWindow;
class QMenuBar;
class QPushButton;
class QStatusBar;
class QWidget;
QT_END_NAMESPACE

class MainWindowForm
{
public:
    QWidget* centralwidget = nullptr;
    QGridLayout* gridLayout = nullptr;
    QHBoxLayout* horizontalLayout = nullptr;
    QHBoxLayout* horizontalLayout_2 = nullptr;
    QGridLayout* gridLayout_2 = nullptr;
    QLabel* labelPorts = nullptr;
    QComboBox* comboBoxPorts = nullptr;
    QPushButton* pushButtonConnect = nullptr;
    QMenuBar* menubar = nullptr;
    QStatusBar* statusbar = nullptr;

    // Builds the widgets into `window` and connects its on_<object>_<signal>
    // slots by name.
    void setupForm(QMainWindow* window);
};
