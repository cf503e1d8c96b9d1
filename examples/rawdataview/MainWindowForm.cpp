#include "MainWindowForm.h"

#include <QComboBox>
#include <QFont>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMainWindow>
#include <QMenuBar>
#include <QMetaObject>
#include <QPushButton>
#include <QSpacerItem>
#include <QStatusBar>
#include <QWidget>

void MainWindowForm::setupForm(QMainWindow* window)
{
    window->setObjectName(QStringLiteral("MainWindow"));
    window->resize(1047, 780);
    window->setWindowTitle(QStringLiteral("VRD5300 RawData Example"));

    centralwidget = new QWidget(window);
    centralwidget->setObjectName(QStringLiteral("centralwidget"));
    gridLayout = new QGridLayout(centralwidget);
    gridLayout->setObjectName(QStringLiteral("gridLayout"));

    horizontalLayout = new QHBoxLayout();
    horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
    horizontalLayout->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding));
    gridLayout->addLayout(horizontalLayout, 0, 0, 1, 2);

    horizontalLayout_2 = new QHBoxLayout();
    horizontalLayout_2->setObjectName(QStringLiteral("horizontalLayout_2"));
    horizontalLayout_2->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding));
    gridLayout->addLayout(horizontalLayout_2, 1, 0, 1, 2);

    gridLayout_2 = new QGridLayout();
    gridLayout_2->setObjectName(QStringLiteral("gridLayout_2"));
    QFont font;
    font.setPointSize(10);
    font.setBold(true);
    font.setWeight(75);

    labelPorts = new QLabel(centralwidget);
    labelPorts->setObjectName(QStringLiteral("labelPorts"));
    labelPorts->setFont(font);
    labelPorts->setText(QStringLiteral("Ports:"));
    gridLayout_2->addWidget(labelPorts, 0, 0, 1, 1);

    comboBoxPorts = new QComboBox(centralwidget);
    comboBoxPorts->setObjectName(QStringLiteral("comboBoxPorts"));
    comboBoxPorts->setFont(font);
#if !defined(_WIN32)
    // Pseudo-terminals and symbolic links to ports are not enumerated, so a
    // port can also be typed by name.
    comboBoxPorts->setEditable(true);
#endif
    gridLayout_2->addWidget(comboBoxPorts, 0, 1, 1, 1);

    pushButtonConnect = new QPushButton(centralwidget);
    pushButtonConnect->setObjectName(QStringLiteral("pushButtonConnect"));
    pushButtonConnect->setText(QStringLiteral("Connect"));
    gridLayout_2->addWidget(pushButtonConnect, 0, 2, 1, 1);

    gridLayout_2->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum), 0, 3, 1, 1);
    gridLayout->addLayout(gridLayout_2, 2, 0, 1, 2);

    window->setCentralWidget(centralwidget);

    menubar = new QMenuBar(window);
    menubar->setObjectName(QStringLiteral("menubar"));
    menubar->setGeometry(QRect(0, 0, 1046, 21));
    window->setMenuBar(menubar);

    statusbar = new QStatusBar(window);
    statusbar->setObjectName(QStringLiteral("statusbar"));
    window->setStatusBar(statusbar);

    QMetaObject::connectSlotsByName(window);
}
