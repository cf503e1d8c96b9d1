// Answers the modal message boxes a test provokes: every box that comes up is
// recorded (text, informative text, icon, title) and dismissed with its
// default button, so that code which runs boxes to completion goes on.
#pragma once

#include <QAbstractButton>
#include <QPushButton>
#include <QApplication>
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

    const QVector<SeenBox>& boxes() const { return m_boxes; }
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
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || box == m_handled)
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
    QTimer m_timer;
    QPointer<QMessageBox> m_handled;
    QVector<SeenBox> m_boxes;
};
