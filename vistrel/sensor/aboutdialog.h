// "GUI Information": the logo, the program's name and version, and a notice.
#pragma once

#include <QString>
#include <QWidget>

namespace Ui {
class AboutDialog;
}

class AboutDialog : public QWidget
{
    Q_OBJECT

public:
    explicit AboutDialog(QWidget* parent = nullptr);
    ~AboutDialog() override;

private slots:
    void on_closeButton_clicked();

private:
    friend class TestAboutDialog;
    Ui::AboutDialog* ui;
    QString headerText;
    QString infoText;
};
