#pragma once
// What the window's clickable labels share: Tab reaches them, Space or Enter activates them as
// a click does, and they draw a focus frame while they have the keyboard.

class QKeyEvent;
class QLabel;

// Lets `label` take the focus by Tab or a click and shows a link's hand cursor over it.
void makeActivatable(QLabel& label);

// Space, Return or the keypad's Enter.
bool isActivationKey(const QKeyEvent& event);

// Draws the style's focus frame inside `label` when it has the focus; called after its own
// painting.
void paintFocusFrame(QLabel& label);
