/*
 * Makes a text-only tool button whose arrow part opens its menu, then routes Enter to a click and
 * the opening keys or a right click to showMenu, falling back to QToolButton when no menu is set.
 */
#include "ui/qt/QtSplitButton.h"

#include <QContextMenuEvent>
#include <QKeyEvent>

TSplitButton::TSplitButton(const QString& Caption, QWidget* Parent) : QToolButton(Parent) {
    setText(Caption);
    setToolButtonStyle(Qt::ToolButtonTextOnly);
    setPopupMode(QToolButton::MenuButtonPopup);
    // A tool button takes the focus from Tab only; a push button from a click too.
    setFocusPolicy(Qt::StrongFocus);
}

void TSplitButton::keyPressEvent(QKeyEvent* Event) {
    // The keypad flag is removed so that keypad Enter counts as plain Enter and the modifier tests
    // below compare exactly.
    const auto Modifiers = Event->modifiers() & ~Qt::KeypadModifier;
    const bool Enter = Event->key() == Qt::Key_Return || Event->key() == Qt::Key_Enter;
    const bool Open = (Event->key() == Qt::Key_Down && Modifiers == Qt::AltModifier) ||
                      (Event->key() == Qt::Key_F4 && Modifiers == Qt::NoModifier) ||
                      (Event->key() == Qt::Key_F10 && Modifiers == Qt::ShiftModifier);
    if (Enter && Modifiers == Qt::NoModifier) {
        click();
        return;
    }
    // When no menu is set, the opening keys fall through to QToolButton.
    if (Open && menu()) {
        showMenu();
        return;
    }
    QToolButton::keyPressEvent(Event);
}

void TSplitButton::contextMenuEvent(QContextMenuEvent* Event) {
    if (!menu()) {
        QToolButton::contextMenuEvent(Event);
        return;
    }
    // Accepted so the event goes no further up to the parent.
    Event->accept();
    showMenu();
}
