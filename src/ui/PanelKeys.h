#pragma once

#include <QKeyEvent>

// Enter and Return press a panel key or control at once, as they do on a
// default button; Space goes through QAbstractButton (press, then release).
inline bool isEnterKey(const QKeyEvent *event)
{
    return (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
           (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
}
