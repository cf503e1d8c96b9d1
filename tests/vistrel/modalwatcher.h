// Catches the modal windows a widget opens (message boxes, choosers) while the
// test waits in their exec(), records them and answers them.
#pragma once

#include <QApplication>
#include <QDialog>
#include <QMessageBox>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <functional>

struct SeenMessage
{
    QString title;
    QString text;
    QMessageBox::Icon icon;
    Qt::WindowFlags flags;
};

class ModalWatcher : public QObject
{
public:
    // Called for each modal dialog that is not a message box; the handler
    // must accept or reject it.
    using DialogHandler = std::function<void(QDialog*)>;

    ModalWatcher()
    {
        m_timer.setInterval(5);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { poll(); });
        m_timer.start();
    }

    void onDialog(DialogHandler handler) { m_dialogHandler = std::move(handler); }
    QList<SeenMessage> messages;
    int dialogsSeen = 0;

private:
    void poll()
    {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal)
            return;
        if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            messages.append({box->windowTitle(), box->text(), box->icon(), box->windowFlags()});
            box->done(QMessageBox::Ok);
            return;
        }
        if (auto* dialog = qobject_cast<QDialog*>(modal)) {
            ++dialogsSeen;
            if (m_dialogHandler)
                m_dialogHandler(dialog);
            else
                dialog->reject();
        }
    }

    QTimer m_timer;
    DialogHandler m_dialogHandler;
};
