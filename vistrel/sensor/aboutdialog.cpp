/*
 * Builds the rotated logo and the version text once, in the constructor; after that the window
 * only waits to be closed.
 */
#include "aboutdialog.h"
#include "ui_aboutdialog.h"

#include "vistrelversion.h"

#include "VRD5300.h"

#include <QIcon>
#include <QPixmap>
#include <QTransform>

AboutDialog::AboutDialog(QWidget* parent)
    : QWidget(parent)
    , ui(new Ui::AboutDialog)
{
    ui->setupUi(this);
    setWindowIcon(QIcon(QStringLiteral(":/icons/tracker.ico")));

    // Turned before it is scaled, so the limit of 200 by 200 applies to the turned shape: a
    // picture of 400 by 100 becomes 100 by 400 and then 50 by 200.
    const QPixmap logo = QPixmap(QStringLiteral(":/icons/Logo Orvi cmyk__ohne_Schatten.png"))
                             .transformed(QTransform().rotate(-90), Qt::SmoothTransformation)
                             .scaled(200, 200, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    ui->Orvi_Label->setPixmap(logo);

    // The paragraph opened at the end of this string is closed inside infoText, so the two belong
    // together in this order.
    headerText = QStringLiteral("<h2> Vistrel - VRD-5300 </h2><hr /><p>");
    infoText = QStringLiteral(
                   "Target viewer for the VRD-5300 radar module.</p>"
                   "<table cellspacing=\"4\">"
                   "<tr><td>GUI version:</td><td>%1</td></tr>"
                   "<tr><td>Built-in SDK version:</td><td>%2</td></tr>"
                   "</table><hr />"
                   "<p><small>This program is provided for evaluating the VRD-5300 module. It is "
                   "supplied as it is, without any warranty, express or implied, including fitness "
                   "for a particular purpose. Detections shown here must not be relied upon for "
                   "safety-related decisions.</small></p>")
                   .arg(vistrelVersionText(), QString::number(double(VRD5300_API_VERSION), 'f', 3));
    ui->text_label->setText(headerText + infoText);
    // The layout now holds the window at its size hint, so the user cannot resize it.
    layout()->setSizeConstraint(QLayout::SetFixedSize);
    // Takes its final size now, so that whoever places it sees that size.
    adjustSize();
}

AboutDialog::~AboutDialog()
{
    delete ui;
}

void AboutDialog::on_closeButton_clicked()
{
    close();
}
