#pragma once

// The helpers that take a window or a control: placing a window and keeping a text box
// to five lines, over the core's pure rules.

class QWidget;
class QPlainTextEdit;
class QTextEdit;
class QComboBox;

void CenterForm(QWidget *form);
void LimitTextLines(QPlainTextEdit *textbox);
