#pragma once

#include "base/dialogs.h"

#include <QList>
#include <QQueue>

// A scripted stand-in for the real dialogs: records everything shown and
// answers from queues. An unanswered prompt or file dialog is a cancel.
class FakeDialogs : public Dialogs {
public:
    enum class Kind { Message, Input, Open, Save };

    struct Shown {
        Kind kind;
        QString title;
        QString text; // the message, the prompt; empty for file dialogs
        MessageIcon icon = MessageIcon::None;
        QString filter;
    };

    void messageBox(const QString& text, const QString& title, MessageIcon icon) override
    {
        shown.append({Kind::Message, title, text, icon, {}});
    }
    QString inputBox(const QString& prompt, const QString& title) override
    {
        return answer(m_inputs, {Kind::Input, title, prompt, MessageIcon::None, {}});
    }
    QStringList openFileNames(const QString& title, const QString& filter) override
    {
        return answer(m_opens, {Kind::Open, title, {}, MessageIcon::None, filter});
    }
    QString saveFileName(const QString& title, const QString& filter) override
    {
        return answer(m_saves, {Kind::Save, title, {}, MessageIcon::None, filter});
    }

    void answerInput(const QString& reply) { m_inputs.enqueue(reply); }
    void answerOpen(const QStringList& paths) { m_opens.enqueue(paths); }
    void answerSave(const QString& path) { m_saves.enqueue(path); }

    QList<Shown> shown;
    // The texts of the message boxes shown, in order.
    QStringList messages() const
    {
        QStringList texts;
        for (const Shown& s : shown)
            if (s.kind == Kind::Message)
                texts.append(s.text);
        return texts;
    }
    void clear() { shown.clear(); }

private:
    template <typename T>
    T answer(QQueue<T>& queue, const Shown& dialog)
    {
        shown.append(dialog);
        return queue.isEmpty() ? T() : queue.dequeue();
    }

    QQueue<QString> m_inputs;
    QQueue<QStringList> m_opens;
    QQueue<QString> m_saves;
};
