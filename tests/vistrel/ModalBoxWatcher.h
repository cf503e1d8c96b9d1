// Answers the modal message boxes a test provokes: every box that comes up is
// recorded (text, informative text, icon, title) and dismissed with its
// default button, so that code which runs boxes to completion goes on.
// Other modal dialogs (port choosers) go to the dialog handler, if one is set.
#pragma once

#include <QAbstractButton>
#include <QPushButton>
#include <QApplication>
#include <QDialog>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>
#include <QVector>

#include <functional>

struct SeenBox {
    QString title;
    QString text;
    QString informativeText;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    Qt::WindowFlags flags;
};

class ModalBoxWatcher
{
public:
    // `onBox` runs while the box is still on screen (e.g. to look at other widgets).
    explicit ModalBoxWatcher(std::function<void(QMessageBox*)> onBox = {})
        : m_onBox(std::move(onBox))
    {
        m_timer.setInterval(10);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { poll(); });
        m_timer.start();
    }

    // Gets every other modal dialog once; it answers it (accept or reject).
    void setDialogHandler(std::function<void(QDialog*)> handler) { m_onDialog = std::move(handler); }

    const QVector<SeenBox>& boxes() const { return m_boxes; }
    int dialogsSeen() const { return m_dialogsSeen; }
    int count() const { return m_boxes.size(); }
    SeenBox last() const { return m_boxes.isEmpty() ? SeenBox() : m_boxes.constLast(); }
    QStringList texts() const
    {
        QStringList list;
        for (const SeenBox& b : m_boxes)
            list << b.text;
        return list;
    }
    void clear() { m_boxes.clear(); }

private:
    void poll()
    {
        QWidget* modal = QApplication::activeModalWidget();
        auto* box = qobject_cast<QMessageBox*>(modal);
        if (!box) {
            auto* dialog = qobject_cast<QDialog*>(modal);
            if (dialog && m_onDialog && dialog != m_handledDialog) {
                m_handledDialog = dialog;
                ++m_dialogsSeen;
                m_onDialog(dialog);
            }
            return;
        }
        if (box == m_handled)
            return;
        m_handled = box;
        m_boxes.append({box->windowTitle(), box->text(), box->informativeText(), box->icon(), box->windowFlags()});
        if (m_onBox)
            m_onBox(box);
        QAbstractButton* button = box->defaultButton();
        if (!button && !box->buttons().isEmpty())
            button = box->buttons().constFirst();
        if (button)
            button->click();
        else
            box->accept();
    }

    std::function<void(QMessageBox*)> m_onBox;
    std::function<void(QDialog*)> m_onDialog;
    QPointer<QDialog> m_handledDialog;
    QTimer m_timer;
    QPointer<QMessageBox> m_handled;
    QVector<SeenBox> m_boxes;
    int m_dialogsSeen = 0;
};
