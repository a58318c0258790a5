// A button with a drop-down arrow: a click on its face does the usual thing
// ("Browse" for a file), the arrow opens a menu of the other ways. It looks
// and answers the keyboard like the window's other buttons.
#pragma once

#include <QToolButton>

class TSplitButton : public QToolButton {
    Q_OBJECT
public:
    TSplitButton(const QString& Caption, QWidget* Parent);

protected:
    // Enter presses the face, as on every button of the window; Alt+Down and
    // F4 open the menu, as they open a drop-down list, and so does Shift+F10.
    void keyPressEvent(QKeyEvent* Event) override;
    // A right click or the menu key opens the menu too, as on Windows.
    void contextMenuEvent(QContextMenuEvent* Event) override;
};
